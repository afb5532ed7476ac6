// Cells of every depth that go out through pixspill (P6, P3, -t) and come back through
// pixfold -d of their depth and -o: the same bytes, offsets included, for cells whose edge rows
// and columns show something; a cell with a transparent edge comes back smaller with its
// visible pixels where they were. And netpbm reads what pixspill makes of each depth.
#include <gtest/gtest.h>

#include <filesystem>

#include "pixfold_fixtures.h"

using namespace fold;

namespace {

const std::string spill_path = PIXSPILL_PATH;
const std::string fold_path = PIXFOLD_PATH;

// 20 colours, all different, entry 0 first as pixspill's hints give it.
std::vector<Color> set_colors()
{
    std::vector<Color> colors;
    for (int i = 0; i < 20; ++i)
        colors.push_back({i * 12, 255 - i * 7, (i * 53) % 256});
    return colors;
}

std::string cel4_rows(unsigned width, unsigned x, unsigned y, const std::vector<std::vector<int>>& rows)
{
    std::string cell = cel_header(4, width, static_cast<unsigned>(rows.size()), x, y);
    for (const std::vector<int>& row : rows)
        cell += indices4(row);
    return cell;
}

// Renders cell.cel with pixspill's output option and folds the picture back with the options
// given; the cell that comes back.
std::string out_and_back(const TempFolder& folder, const std::string& spill_option,
                         const std::string& fold_options)
{
    const RunResult run = run_shell("'" + spill_path + "' " + spill_option +
                                        " cell.cel | '" + fold_path + "' " + fold_options +
                                        " > back.cel",
                                    folder.path);
    expect_run(run, "", "", 0);
    return folder.read("back.cel");
}

struct RoundTrip {
    const char* what;
    std::string cell;
    std::string fold_options;
    std::vector<std::string> spill_options;
    std::string colors = kcf24(set_colors());
};

TEST(PixfoldDepthRoundtrip, CellsComeBackByteIdentical)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::filesystem::path examples = std::filesystem::path(SOURCE_DIR) / "examples";
    std::string translucent = cel_header(32, 3, 2, 5, 7, 33);
    for (const int alpha : {1, 255, 128, 40, 255, 3})
        translucent += bgra({alpha, 2 * alpha % 256, 9}, alpha);
    std::string opaque32 = cel_header(32, 3, 1, 0, 0, 32 + 1);
    for (const int v : {0, 90, 255})
        opaque32 += bgra({v, 255 - v, 7}, 255);
    const std::vector<RoundTrip> trips = {
        {"examples/sun.cel", read_file(examples / "sun.cel"), "-d 4 -o", {"-b", "-a", "-t"},
         read_file(examples / "col.kcf")},
        {"4-bit, odd width, at (3, 2)",
         cel4_rows(5, 3, 2, {{1, 2, 3, 4, 5}, {6, 0, 0, 0, 15}, {7, 8, 9, 10, 11}}), "-d 4 -o",
         {"-b", "-a", "-t"}},
        {"4-bit, odd width, at (0, 0)", cel4_rows(3, 0, 0, {{1, 0, 2}, {3, 4, 5}}), "-d 4 -o",
         {"-b", "-a", "-t"}},
        {"8-bit at (4, 1)", cel_header(8, 3, 2, 4, 1) + indices8({19, 0, 17, 1, 16, 2}), "-d 8 -o",
         {"-b", "-a", "-t"}},
        {"32-bit, translucent, at (5, 7)", translucent, "-d 32 -o", {"-t"}},
        {"32-bit, opaque, at (0, 0)", opaque32, "-d 32 -o", {"-b", "-a", "-t"}},
    };
    for (const RoundTrip& trip : trips) {
        for (const std::string& option : trip.spill_options) {
            SCOPED_TRACE(std::string(trip.what) + ", pixspill " + option);
            TempFolder folder;
            folder.write("col.kcf", trip.colors);
            folder.write("cell.cel", trip.cell);
            EXPECT_EQ(out_and_back(folder, option, trip.fold_options), trip.cell);
        }
    }
}

// Column 0 and the last row of the cell are all pixel value 0: they are cut as margin is, so
// the cell comes back a column and a row smaller, one column further right: each visible
// pixel at the place it had.
TEST(PixfoldDepthRoundtrip, ATransparentEdgeComesBackSmaller)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string cell = cel4_rows(4, 1, 1, {{0, 1, 2, 3}, {0, 0, 4, 5}, {0, 0, 0, 0}});
    const std::string smaller = cel4_rows(3, 2, 1, {{1, 2, 3}, {0, 4, 5}});
    for (const std::string option : {"-b", "-a", "-t"}) {
        SCOPED_TRACE(option);
        TempFolder folder;
        folder.write("col.kcf", kcf24(set_colors()));
        folder.write("cell.cel", cell);
        EXPECT_EQ(out_and_back(folder, option, "-d 4 -o"), smaller);
    }
}

// Cells of each depth made by pixfold, rendered by pixspill, read by netpbm: the pixels of the
// picture pixfold started from.
TEST(PixfoldDepthRoundtrip, NetpbmReadsWhatPixspillMakesOfEachDepth)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    for (const char* tool : {"ppmtoppm", "pamtopam"})
        if (!have_tool(tool))
            GTEST_SKIP() << "netpbm is not installed";
    // A margin of the first colour on the left and top, which -o turns into offsets.
    const Color m{0, 0, 0};
    const Color a{200, 10, 10};
    const Color b{10, 200, 10};
    const std::string picture = ppm6(4, 3, {m, m, m, m, m, a, b, a, m, b, b, a});
    for (const std::string options : {"-d 4", "-d 4 -o", "-d 8 -o", "-d 32", "-d 32 -o"}) {
        SCOPED_TRACE(options);
        TempFolder folder;
        folder.write("in.ppm", picture);
        const bool palette = options.find("32") == std::string::npos;
        const std::string keep = palette ? " -k col.kcf" : "";
        const RunResult run = run_shell(
            "'" + fold_path + "' " + options + keep + " in.ppm > out.cel && '" + spill_path +
                "' out.cel | ppmtoppm > got.ppm && ppmtoppm < in.ppm > want.ppm && cmp got.ppm want.ppm",
            folder.path);
        expect_run(run, "", "", 0);
    }
    // A translucent PAM as a 32-bit cell and back through pixspill -t: netpbm sees the same.
    const std::string pam = pam_header(2, 1, 4, 255, "RGB_ALPHA") + rgba_bytes({{a, 77}, {b, 255}});
    TempFolder folder;
    folder.write("in.pam", pam);
    expect_run(run_shell("'" + fold_path + "' -d 32 -o in.pam > out.cel && '" + spill_path +
                             "' -t out.cel | pamtopam > got.pam && pamtopam < in.pam > want.pam && "
                             "cmp got.pam want.pam",
                         folder.path),
               "", "", 0);
}

}  // namespace
