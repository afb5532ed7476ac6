// The README's round trip, run as written on a fresh copy of examples/, and the pictures that
// the README shows, which must stay those of the example.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kiss_bytes.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// The indented (code) lines of the README section that starts with heading, up to the next
// section, without their indent: the commands a reader types.
std::string readme_commands(const std::string& heading)
{
    const std::string readme = read_file(fs::path(SOURCE_DIR) / "README.md");
    const size_t start = readme.find("\n" + heading + "\n");
    if (start == std::string::npos)
        return {};
    const size_t end = readme.find("\n## ", start + 1);
    std::istringstream section(readme.substr(start, end - start));
    std::string commands;
    for (std::string line; std::getline(section, line);)
        if (line.rfind("    ", 0) == 0)
            commands += line.substr(4) + "\n";
    return commands;
}

// Where two files' bytes first differ, for a short failure message; empty when they are equal.
std::string difference(const std::string& got, const std::string& want)
{
    if (got == want)
        return {};
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    return "differs at byte " + std::to_string(at) + " (sizes " + std::to_string(got.size()) +
           " and " + std::to_string(want.size()) + ")";
}

bool have_netpbm()
{
    for (const char* tool : {"pnmtopng", "pngtopnm", "ppmmake", "pnmpaste", "ppmtoppm", "pamscale"})
        if (!have_tool(tool))
            return false;
    return true;
}

// A folder laid out like a fresh clone after the quick start's build: examples/ with the
// project's files only, and build/ holding the programs.
void lay_out_clone(const TempFolder& clone)
{
    fs::create_directory(clone.path / "examples");
    for (const char* name : {"col.kcf", "sun.cel", "sun24.kcf", "make_examples.py"})
        fs::copy_file(fs::path(SOURCE_DIR) / "examples" / name, clone.path / "examples" / name);
    const fs::path programs = fs::path(PIXSPILL_PATH).parent_path();
    ASSERT_EQ(programs, fs::path(PIXFOLD_PATH).parent_path());
    fs::create_directory_symlink(programs, clone.path / "build");
}

// The cell's indices on the 40 x 36 picture: colour 0 in the margin, the 4-bit pixels of
// sun.cel at (8, 4).
std::string sun_picture_indices()
{
    const std::string cel = read_file(fs::path(SOURCE_DIR) / "examples" / "sun.cel");
    std::string indices(40 * 36, '\0');
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const unsigned char packed = static_cast<unsigned char>(cel[32 + y * 16 + x / 2]);
            indices[(y + 4) * 40 + x + 8] = static_cast<char>(x % 2 ? packed & 0x0F : packed >> 4);
        }
    return indices;
}

TEST(PixfoldWalkthrough, ReadmeRoundTripRunsAsWritten)
{
    if (!have_netpbm())
        GTEST_SKIP() << "netpbm is not installed";
    const std::string commands = readme_commands("## A round trip");
    ASSERT_NE(commands.find("pixfold -c col.kcf"), std::string::npos) << commands;

    TempFolder clone;
    lay_out_clone(clone);
    const RunResult run = run_shell("set -e\n" + commands, clone.path);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "same picture\nsame bytes\n");
    ASSERT_EQ(run.status, 0);

    // The folded cell: 8 bits, the whole picture at offset (0, 0), every old pixel with the
    // index it had, the painted 3 x 3 square at (33, 6) with the first index after col.kcf.
    std::string indices = sun_picture_indices();
    for (int y = 6; y < 9; ++y)
        for (int x = 33; x < 36; ++x)
            indices[y * 40 + x] = static_cast<char>(160);
    const std::string header = cel_header(8, 40, 36, 0, 0);
    EXPECT_EQ(difference(clone.read("examples/sun-edited.cel"), header + indices), "");
    EXPECT_EQ(difference(clone.read("examples/sun-again.cel"), header + sun_picture_indices()), "");

    // The colour file written: one group of the 160 colours of col.kcf and the new red.
    std::string colors;
    const std::string set = read_file(fs::path(SOURCE_DIR) / "examples" / "col.kcf");
    for (int i = 0; i < 160; ++i) {
        const int red_blue = static_cast<unsigned char>(set[2 * i]);
        const int green = static_cast<unsigned char>(set[2 * i + 1]) & 0x0F;
        colors += bytes({(red_blue >> 4) * 17, green * 17, (red_blue & 0x0F) * 17});
    }
    colors += bytes({0xCC, 0x22, 0x33});
    EXPECT_EQ(difference(clone.read("examples/sun-edited.kcf"),
                         kcf_header(24, 161, 1) + colors),
              "");
}

TEST(PixspillWalkthrough, ReadmeTransparentRoundTripRunsAsWritten)
{
    if (!have_tool("pamtopng") || !have_tool("pngtopam") || !have_tool("pamtopam"))
        GTEST_SKIP() << "netpbm is not installed";
    const std::string commands = readme_commands("## Transparency through PNG");
    ASSERT_NE(commands.find("pixspill -t sun.cel | pamtopng"), std::string::npos) << commands;

    TempFolder clone;
    lay_out_clone(clone);
    const RunResult run = run_shell("set -e\n" + commands, clone.path);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "same picture\n");
    ASSERT_EQ(run.status, 0);

    // The PAM back from the PNG: colour 0 and the margin transparent, the rest opaque.
    const std::string indices = sun_picture_indices();
    const std::string set = read_file(fs::path(SOURCE_DIR) / "examples" / "col.kcf");
    std::string pixels;
    for (const char index : indices) {
        const int k = static_cast<unsigned char>(index);
        const int red_blue = static_cast<unsigned char>(set[2 * k]);
        const int green = static_cast<unsigned char>(set[2 * k + 1]) & 0x0F;
        pixels += bytes({(red_blue >> 4) * 17, green * 17, (red_blue & 0x0F) * 17, k ? 255 : 0});
    }
    EXPECT_EQ(difference(clone.read("examples/sun-clear.pam"),
                         "P7\nWIDTH 40\nHEIGHT 36\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" +
                             pixels),
              "");
}

TEST(PixfoldWalkthrough, ReadmePicturesShowTheExample)
{
    if (!have_netpbm())
        GTEST_SKIP() << "netpbm is not installed";
    TempFolder clone;
    lay_out_clone(clone);
    const fs::path doc = fs::path(SOURCE_DIR) / "doc";
    for (const auto& [colors, picture] : {std::pair{"col.kcf", "sun.png"},
                                          std::pair{"sun24.kcf", "sun24.png"}}) {
        SCOPED_TRACE(picture);
        const RunResult shown = run_shell("pngtopnm '" + (doc / picture).string() + "'",
                                          clone.path);
        const RunResult made = run_shell(
            std::string("cd examples && ../build/pixspill -c ") + colors +
                " sun.cel | pamscale 8 -nomix",
            clone.path);
        ASSERT_EQ(made.status, 0) << made.err;
        ASSERT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(difference(shown.out, made.out), "") << "doc/" << picture;
    }
}

}  // namespace
