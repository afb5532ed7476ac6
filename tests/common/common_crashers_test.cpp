// Every input kept in fuzz/crashers/<target>/ (each showed a fault once, and is named after it)
// replayed through the program that reads it: the run ends as the mended program ends it,
// promptly and in fixed memory, and every kept input has its case here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "hostile_support.h"
#include "kiss_bytes.h"
#include "pixspill_fixtures.h"
#include "program_cases.h"

namespace fs = std::filesystem;

namespace {

// Runs pixspill and pixfold on inputs stored in the source tree and compares output, messages and
// exit status with fixed expectations. Two tables of cases, one for each target folder, feed
// replay, which copies an input into a temporary folder and runs the program there. The last test
// walks the folders on disk and looks up each file name in the same tables, so a new input fails
// until it has a case.
const fs::path crashers = fs::path(SOURCE_DIR) / "fuzz" / "crashers";

// One kept input, run with args and its name last, and all the run should show.
struct Replay {
    // A bare name inside the target's folder. The copy keeps it, so error messages quote it and
    // the expected texts must spell it the same.
    const char* file;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

// The extra files are written once and all cases share one folder, so whatever a run leaves there
// is present for the next.
void replay(const std::string& program, const std::string& target, const std::vector<Replay>& cases,
            const Files& files = {})
{
    TempFolder folder;
    for (const auto& file : files)
        folder.write(file.first, file.second);
    for (const Replay& c : cases) {
        SCOPED_TRACE(target + "/" + c.file + " " + (c.args.empty() ? "" : c.args[0]));
        const std::string kept = read_file(crashers / target / c.file);
        // An empty read ends replay at once, so the cases after it do not run.
        ASSERT_FALSE(kept.empty()) << "not kept";
        folder.write(c.file, kept);
        std::vector<std::string> args = c.args;
        args.push_back(c.file);
        expect_run(hostile::run_bounded(program, args, folder.path), c.out, c.err, c.status);
    }
}

// The names of the cases' files.
std::set<std::string> names_of(const std::vector<Replay>& cases)
{
    // Two cases may share a file, as the -b and -t runs of the widest row do; the set keeps the
    // name once.
    std::set<std::string> names;
    for (const Replay& c : cases)
        names.insert(c.file);
    return names;
}

std::string fold_message(const std::string& text)
{
    return framed("pixfold", text);
}

std::vector<Replay> cel_to_ppm_cases()
{
    using spill::four_colors;
    using spill::message;
    const std::string wide_name = "widest-32-bit-row-read-past.cel";
    // Skips 32 bytes to reach the pixels; substr throws if the file is shorter than that.
    const std::string wide = read_file(crashers / "cel_to_ppm" / wide_name).substr(32);
    std::string wide_rgb;
    std::string wide_rgba;
    // Four bytes a pixel, blue first: 10 20 30 40 becomes 30 20 10 for P6 and 30 20 10 40 for PAM.
    for (size_t i = 0; i + 4 <= wide.size(); i += 4) {
        wide_rgb += {wide[i + 2], wide[i + 1], wide[i]};
        wide_rgba += {wide[i + 2], wide[i + 1], wide[i], wide[i + 3]};
    }
    // Five pixels of three samples. Eight such lines make 40 pixels, one short of the 41 in a row,
    // and are expected on standard output although the run fails.
    const std::string five_white = "255 255 255 255 255 255 255 255 255 255 255 255 255 255 255\n";
    return {
        {"offsets-over-missing-rows.cel", {}, spill::ppm_head("P6", four_colors, 131070, 131070),
         message("pixel read error!") + message("``offsets-over-missing-rows.cel'' convert error!"), 255},
        {"text-lines-lost-on-a-short-cell.cel", {"-a"},
         spill::ppm_head("P3", four_colors, 41, 2) + repeat(five_white, 8),
         message("pixel read error!") + message("``text-lines-lost-on-a-short-cell.cel'' convert error!"), 255},
        {"widest-32-bit-row-read-past.cel", {"-b"}, "P6\n65535 1\n255\n" + wide_rgb, "", 0},
        {"widest-32-bit-row-read-past.cel", {"-t"}, spill::pam_head({}, 65535, 1) + wide_rgba, "", 0},
    };
}

std::vector<Replay> ppm_to_cel_cases()
{
    auto header_error = [](const char* name) {
        return fold_message("``" + std::string(name) + "'' ppm header read error!");
    };
    // A header error leaves standard output empty, while a sample cut off later fails after the
    // cell header has gone out. With "-k -" the colours follow the cell on standard output.
    return {
        {"tuple-type-split-by-blank.pam", {}, "", header_error("tuple-type-split-by-blank.pam"), 255},
        {"junk-after-pam-number.pam", {}, "", header_error("junk-after-pam-number.pam"), 255},
        {"hex-digit-in-decimal-number.ppm", {}, "", header_error("hex-digit-in-decimal-number.ppm"), 255},
        {"text-sample-cut-at-the-end.ppm", {}, cel_header(8, 2, 1, 0, 0),
         fold_message("``text-sample-cut-at-the-end.ppm'' convert error!"), 255},
        {"run-differs-only-in-blue.ppm", {"-k", "-"},
         cel_header(8, 40, 1, 0, 0) + std::string(20, '\0') + std::string(20, '\1') +
             kcf24({{1, 2, 3}, {1, 2, 4}}),
         "", 0},
        {"widest-text-row-overrun.ppm", {}, cel_header(8, 65535, 1, 0, 0) + zeros(65535), "", 0},
        {"nul-in-a-pam-number-word.pam", {}, "", header_error("nul-in-a-pam-number-word.pam"), 255},
        {"nul-in-the-pam-tuple-type.pam", {}, "", header_error("nul-in-the-pam-tuple-type.pam"), 255},
        {"nul-in-the-pam-endhdr-line.pam", {}, "", header_error("nul-in-the-pam-endhdr-line.pam"), 255},
        {"pam-without-maxval-after-p1.pam", {}, "", header_error("pam-without-maxval-after-p1.pam"), 255},
        {"pam-without-maxval-after-p4.pam", {}, "", header_error("pam-without-maxval-after-p4.pam"), 255},
        {"numbers-glued-to-the-format-line.ppm", {"-k", "-"}, cel_header(8, 1, 1, 0, 0) + zeros(1) + kcf24({{5, 5, 5}}), "", 0},
    };
}

TEST(CommonCrashers, CellsOfPixspill)
{
    // No case gives -c, so pixspill's default colour file, col.kcf, has to be in the folder.
    replay(PIXSPILL_PATH, "cel_to_ppm", cel_to_ppm_cases(), {{"col.kcf", kcf24(spill::four_colors)}});
}

TEST(CommonCrashers, PicturesOfPixfold)
{
    replay(PIXFOLD_PATH, "ppm_to_cel", ppm_to_cel_cases());
}

// A kept input without a case would never be replayed; the folders hold only the targets'.
TEST(CommonCrashers, EveryKeptInputHasItsCase)
{
    // Kept in the order of targets, since a position found there is the index here.
    const std::set<std::string> replayed[] = {names_of(cel_to_ppm_cases()), names_of(ppm_to_cel_cases())};
    const std::string targets[] = {"cel_to_ppm", "ppm_to_cel"};
    for (const auto& entry : fs::directory_iterator(crashers)) {
        const std::string target = entry.path().filename().string();
        const auto* found = std::find(std::begin(targets), std::end(targets), target);
        // Has to end the test: the end pointer would give index 2, past both sets.
        ASSERT_NE(found, std::end(targets)) << "no replay of the inputs in " << target;
        const std::set<std::string>& names = replayed[found - std::begin(targets)];
        for (const auto& file : fs::directory_iterator(entry.path()))
            EXPECT_EQ(names.count(file.path().filename().string()), 1u)
                << target << "/" << file.path().filename().string() << " is not replayed";
    }
}

}  // namespace
