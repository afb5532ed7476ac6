// The walk-throughs of the README and the guide (doc/guide.md), each section run as written on
// a fresh copy of examples/, and the pictures that the README shows, which must stay those of
// the example.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "doc_walkthrough.h"
#include "kiss_bytes.h"
#include "png_support.h"
#include "program_cases.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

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

// Colour k of examples/col.kcf as the 3 bytes of a 24-bit colour: each 4-bit sample times 17.
std::string set_color(int k)
{
    const std::string set = read_file(fs::path(SOURCE_DIR) / "examples" / "col.kcf");
    const int red_blue = static_cast<unsigned char>(set[2 * k]);
    const int green = static_cast<unsigned char>(set[2 * k + 1]) & 0x0F;
    return bytes({(red_blue >> 4) * 17, green * 17, (red_blue & 0x0F) * 17});
}

TEST(PixfoldWalkthrough, GuideRoundTripRunsAsWritten)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_netpbm())
        GTEST_SKIP() << "netpbm is not installed";
    const std::string commands = doc_commands(guide, "## A round trip through an edit");
    ASSERT_NE(commands.find("pixfold -c col.kcf"), std::string::npos) << commands;

    TempFolder clone;
    lay_out_clone(clone);
    const RunResult run = run_shell("set -e\n" + commands, clone.path);
    EXPECT_EQ(run.err, "");
    EXPECT_SAME_BYTES(run.out, "same picture\nsame bytes\nsame cell\n");
    ASSERT_EQ(run.status, 0);

    // The folded cell: 8 bits, the whole picture at offset (0, 0), every old pixel with the
    // index it had, the painted 3 x 3 square at (33, 6) with the first index after group 0's.
    std::string indices = sun_picture_indices();
    for (int y = 6; y < 9; ++y)
        for (int x = 33; x < 36; ++x)
            indices[y * 40 + x] = static_cast<char>(16);
    const std::string header = cel_header(8, 40, 36, 0, 0);
    EXPECT_SAME_BYTES(clone.read("examples/sun-edited.cel"), header + indices);
    EXPECT_SAME_BYTES(clone.read("examples/sun-again.cel"), header + sun_picture_indices());
    // -u: back onto sun.cel, whole; with -m the kite's 9 pixels (33..35, 6..8 of the picture,
    // 25..27, 2..4 of the cell) take one index of the group and nothing else changes.
    const std::string sun = read_file(fs::path(SOURCE_DIR) / "examples" / "sun.cel");
    EXPECT_SAME_BYTES(clone.read("examples/sun-back.cel"), sun);
    const std::string touched = clone.read("examples/sun-touched.cel");
    ASSERT_EQ(touched.size(), sun.size());
    const auto pixel = [](const std::string& cel, int x, int y) {
        const unsigned char packed = static_cast<unsigned char>(cel[32 + y * 16 + x / 2]);
        return x % 2 ? packed & 0x0F : packed >> 4;
    };
    EXPECT_EQ(touched.substr(0, 32), sun.substr(0, 32));
    const int kite = pixel(touched, 25, 2);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool in_kite = x >= 25 && x <= 27 && y >= 2 && y <= 4;
            EXPECT_EQ(pixel(touched, x, y), in_kite ? kite : pixel(sun, x, y)) << x << ", " << y;
        }
    EXPECT_NE(kite, 0);
    EXPECT_NE(kite, pixel(sun, 25, 2));

    // The colour file written: the 10 groups of col.kcf at 24 bits, each with the new red after
    // its 16 colours.
    std::string colors;
    for (int g = 0; g < 10; ++g) {
        for (int i = 0; i < 16; ++i)
            colors += set_color(16 * g + i);
        colors += bytes({0xCC, 0x22, 0x33});
    }
    EXPECT_SAME_BYTES(clone.read("examples/sun-edited.kcf"), kcf_header(24, 17, 10) + colors);
}

// The guide's one line that brings sun.cel back as it was, 4 bits and offset included.
TEST(PixfoldWalkthrough, GuideSameCellBackRunsAsWritten)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string commands = doc_commands(guide, "## The same cell back: depth and offset");
    ASSERT_NE(commands.find("pixfold -d 4 -o > again.cel && cmp again.cel sun.cel"), std::string::npos)
        << commands;
    TempFolder clone;
    lay_out_clone(clone);
    expect_run(run_shell("set -e\n" + commands, clone.path), "same cell\n", "", 0);
    EXPECT_SAME_BYTES(clone.read("examples/again.cel"),
                      read_file(fs::path(SOURCE_DIR) / "examples" / "sun.cel"));
}

// The guide's batch conversions in a fresh copy of examples/ that also holds a cell cut off
// after its header and a few rows. The first block copies the cells into examples/batch/ and
// leaves the shell there; each later block is run on its own in that folder, and then the whole
// section as one session, as typed in order. In each the whole cell becomes its picture, the
// cut one fails with its messages, and only the plain loop keeps a partial picture of it;
// examples/ gets no picture and no .part file is left.
TEST(PixfoldWalkthrough, GuideBatchConversionsKeepOnlyWholePictures)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::vector<std::string> blocks = doc_blocks(guide, "## Batch conversion");
    struct Expected {
        const char* command;  // a word of the block, so the case tests the block it says
        std::string err;
        int status;
        bool keeps_partial;
    };
    const std::string failed = framed("pixspill", "pixel read error!") +
                               framed("pixspill", "``torn.cel'' convert error!");
    const Expected expected[] = {
        {"for cel in", failed + "torn.cel: not converted\n", 0, true},
        {"mv \"$ppm.part\"", failed + "torn.cel: not converted\n", 0, false},
        {"xargs -0", failed, 123, false},
    };
    ASSERT_EQ(blocks.size(), std::size(expected));
    ASSERT_EQ(blocks[0].rfind("cd examples\n", 0), 0u) << blocks[0];
    const std::string cel = read_file(fs::path(SOURCE_DIR) / "examples" / "sun.cel");
    const std::string torn = cel.substr(0, 32 + 16 * 5 + 3);
    const auto check_batch = [](const TempFolder& clone, const std::string& whole, bool keeps_partial) {
        EXPECT_SAME_BYTES(clone.read("examples/batch/sun.ppm"), whole);
        EXPECT_EQ(clone.exists("examples/batch/torn.ppm"), keeps_partial);
        EXPECT_FALSE(clone.exists("examples/sun.ppm"));
        for (const auto& entry : fs::directory_iterator(clone.path / "examples" / "batch"))
            EXPECT_NE(entry.path().extension(), ".part") << entry.path().filename() << " left behind";
    };
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(blocks[i]);
        ASSERT_NE(blocks[i].find(expected[i].command), std::string::npos);
        TempFolder clone;
        lay_out_clone(clone);
        clone.write("examples/torn.cel", torn);
        const RunResult whole =
            run_program(PIXSPILL_PATH, {"sun.cel"}, clone.path / "examples");
        ASSERT_EQ(whole.status, 0);
        const fs::path batch = clone.path / "examples" / "batch";
        if (i > 0) {
            fs::create_directory(batch);
            for (const char* name : {"sun.cel", "torn.cel", "col.kcf"})
                fs::copy_file(clone.path / "examples" / name, batch / name);
        }

        const RunResult run = run_shell(blocks[i], i == 0 ? clone.path : batch);
        EXPECT_EQ(run.err, expected[i].err);
        EXPECT_SAME_BYTES(run.out, "");
        EXPECT_EQ(run.status, expected[i].status);
        check_batch(clone, whole.out, expected[i].keeps_partial);
    }

    // Typed in order: the later loops replace what they convert, and the plain loop's partial
    // picture of the cut cell stays.
    TempFolder clone;
    lay_out_clone(clone);
    clone.write("examples/torn.cel", torn);
    const RunResult whole = run_program(PIXSPILL_PATH, {"sun.cel"}, clone.path / "examples");
    ASSERT_EQ(whole.status, 0);
    const RunResult run = run_shell(doc_commands(guide, "## Batch conversion"), clone.path);
    EXPECT_EQ(run.err, expected[0].err + expected[1].err + expected[2].err);
    EXPECT_SAME_BYTES(run.out, "");
    EXPECT_EQ(run.status, 123);
    check_batch(clone, whole.out, true);
}

// The guide's pixspill section: a word after the cell's name is named as ignored, the status
// and the picture unchanged (the margin kept); then from the top folder, the loop over the
// cells of examples/ finds their col.kcf beside them.
TEST(PixfoldWalkthrough, GuidePixspillSectionRunsAsWritten)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::vector<std::string> blocks = doc_blocks(guide, "## pixspill");
    ASSERT_EQ(blocks.size(), 2u);
    ASSERT_NE(blocks[0].find("pixspill sun.cel -i > sun.ppm"), std::string::npos) << blocks[0];
    ASSERT_NE(blocks[1].find("for c in set/*.cel"), std::string::npos) << blocks[1];
    TempFolder clone;
    lay_out_clone(clone);
    const RunResult drawn = run_program(PIXSPILL_PATH, {"sun.cel"}, clone.path / "examples");
    ASSERT_EQ(drawn.status, 0);

    expect_run(run_shell(blocks[0], clone.path),
               "", framed("pixspill", "``-i'' after the input name ignored!"), 0);
    EXPECT_SAME_BYTES(clone.read("examples/sun.ppm"), drawn.out);
    // The loop draws the copies in set/ and leaves the pictures of examples/ as they were.
    clone.write("examples/sun.ppm", "an earlier section's picture");
    expect_run(run_shell(blocks[1], clone.path / "examples"), "", "", 0);
    EXPECT_SAME_BYTES(clone.read("set/sun.ppm"), drawn.out);
    EXPECT_SAME_BYTES(clone.read("examples/sun.ppm"), "an earlier section's picture");
    // Typed in order, the second block starts where the first left the shell.
    expect_run(run_shell(doc_commands(guide, "## pixspill"), clone.path),
               "", framed("pixspill", "``-i'' after the input name ignored!"), 0);
}

TEST(PixfoldWalkthrough, GuideTransparentRoundTripRunsAsWritten)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("pngtopam") || !have_tool("pamtopam"))
        GTEST_SKIP() << "netpbm is not installed";
    const std::string commands = doc_commands(guide, "## Transparency through PNG");
    ASSERT_NE(commands.find("pixspill -p sun.cel > sun-clear.png"), std::string::npos) << commands;
    ASSERT_NE(commands.find("pixfold -c col.kcf -k sun-clear.kcf sun-clear.png"), std::string::npos) << commands;

    TempFolder clone;
    lay_out_clone(clone);
    const RunResult run = run_shell("set -e\n" + commands, clone.path);
    EXPECT_EQ(run.err, "");
    EXPECT_SAME_BYTES(run.out, "same picture\nsame bytes\n");
    ASSERT_EQ(run.status, 0);

    // The PAM back from the PNG: colour 0 and the margin transparent, the rest opaque.
    const std::string indices = sun_picture_indices();
    std::string pixels;
    for (const char index : indices) {
        const int k = static_cast<unsigned char>(index);
        pixels += set_color(k) + bytes({k ? 255 : 0});
    }
    EXPECT_SAME_BYTES(clone.read("examples/sun-clear.pam"),
                      "P7\nWIDTH 40\nHEIGHT 36\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" +
                          pixels);

    // Folded back: every pixel with its old index, the margin 0, and the colour file written
    // is col.kcf, no colour added.
    EXPECT_SAME_BYTES(clone.read("examples/sun-clear.cel"), cel_header(8, 40, 36, 0, 0) + indices);
    EXPECT_SAME_BYTES(clone.read("examples/sun-clear.kcf"),
                      read_file(fs::path(SOURCE_DIR) / "examples" / "col.kcf"));
}

// The README's round trip: the whole example set out to PNG and back through pixset -x and
// pixset -u, unedited, leaves every cell as it was; then one cell by hand, drawn through its
// colour file in group 1 and folded back with the same -c and -g, is body.cel byte for byte.
// No other program stands between. pixset -u is pixset's own: until a build of pixset takes
// it, the set's commands cannot run, and the test says so and skips.
TEST(PixfoldWalkthrough, ReadmeWholeSetToPngAndBackRunsAsWritten)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string commands = doc_commands(readme, "## A whole set to PNG and back");
    for (const char* step : {"cd examples\n", "pixset -x cells doll/doll.cnf\n",
                             "pixset -u cells doll/doll.cnf\n",
                             "pixspill -p -c doll/body.kcf -g 1 doll/body.cel > body.png\n",
                             "pixfold -u doll/body.cel -c doll/body.kcf -g 1 body.png > body-new.cel\n"})
        ASSERT_NE(commands.find(step), std::string::npos) << step << " in\n" << commands;
    for (const char* other : {"pamtopng", "pngtopam", "pnmtopng", "pngtopnm"})
        EXPECT_EQ(commands.find(other), std::string::npos) << other;
    TempFolder clone;
    lay_out_clone(clone);
    const RunResult help = run_program(PIXSET_PATH, {"--help"}, clone.path);
    if (help.out.find("  -u DIR") == std::string::npos)
        GTEST_SKIP() << "this pixset does not take -u DIR yet: the README's set commands cannot run";
    const RunResult run = run_shell("set -e\n" + commands, clone.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(run.out.size() < 10 ? 0 : run.out.size() - 10), "same cell\n");
    for (const auto& entry : fs::directory_iterator(fs::path(SOURCE_DIR) / "examples" / "doll")) {
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_SAME_BYTES(clone.read("examples/doll/" + entry.path().filename().string()),
                          read_file(entry.path()));
    }
    EXPECT_SAME_BYTES(clone.read("examples/body-new.cel"),
                      read_file(fs::path(SOURCE_DIR) / "examples" / "doll" / "body.cel"));
}

// The README's one cell by hand runs on its own as well, whatever pixset takes: pixspill -p of
// body.cel in group 1 and pixfold -u with the same -c and -g give the cell back.
TEST(PixfoldWalkthrough, ReadmeOneCellByHandRunsAsWritten)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string commands = doc_commands(readme, "## A whole set to PNG and back");
    const size_t from = commands.find("../build/pixspill -p");
    ASSERT_NE(from, std::string::npos) << commands;
    TempFolder clone;
    lay_out_clone(clone);
    expect_run(run_shell("set -e\ncd examples\n" + commands.substr(from), clone.path), "same cell\n", "",
               0);
    const pngtest::Decoded png = pngtest::decode(clone.read("examples/body.png"), pngtest::Form::indices);
    ASSERT_EQ(png.fault, PngFault::none);
    EXPECT_EQ(png.info.bit_depth, 4);
}

// The guide's way back through the colour hints alone: the same picture again, and with -k -
// the cell and then its colour file on standard output.
TEST(PixfoldWalkthrough, GuideBackWithoutAColourFileRunsAsWritten)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string commands = doc_commands(guide, "## Back without a colour file");
    ASSERT_NE(commands.find("pixfold -k - sun.ppm > sun-both.bin"), std::string::npos) << commands;
    TempFolder clone;
    lay_out_clone(clone);
    expect_run(run_shell("set -e\n" + commands, clone.path), "same bytes\n", "", 0);
    // The whole 40 x 36 picture as an 8-bit cell, every pixel with its index, and the 16
    // colours of the hints, which are those of col.kcf's first group.
    const std::string cell = cel_header(8, 40, 36, 0, 0) + sun_picture_indices();
    std::string colors;
    for (int k = 0; k < 16; ++k)
        colors += set_color(k);
    EXPECT_SAME_BYTES(clone.read("examples/sun-folded.cel"), cell);
    EXPECT_SAME_BYTES(clone.read("examples/sun-folded.kcf"), kcf_header(24, 16, 1) + colors);
    EXPECT_SAME_BYTES(clone.read("examples/sun-both.bin"), cell + kcf_header(24, 16, 1) + colors);
}

// The guide's other palette group: the PNG holds the cell in group 3's colours.
TEST(PixfoldWalkthrough, GuideAnotherPaletteGroupRunsAsWritten)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("pnmtopng") || !have_tool("pngtopnm"))
        GTEST_SKIP() << "netpbm is not installed";
    const std::string commands = doc_commands(guide, "## Another palette group");
    ASSERT_NE(commands.find("pixspill -g 3 -c col.kcf sun.cel"), std::string::npos) << commands;
    TempFolder clone;
    lay_out_clone(clone);
    expect_run(run_shell("set -e\n" + commands, clone.path), "", "", 0);
    std::string pixels;
    for (const char index : sun_picture_indices())
        pixels += set_color(3 * 16 + static_cast<unsigned char>(index));
    const RunResult shown = run_shell("pngtopnm examples/sun-group3.png", clone.path);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_SAME_BYTES(shown.out, "P6\n40 36\n255\n" + pixels);
}

// Every section of the README and the guide that holds commands (a sh or a console block) is
// one that a test runs (above, or in pixset_walkthrough_test.cpp for the whole set), or one of
// those that build and install, which CI runs (.ci/run, the quick start on a fresh copy of the
// sources) or which need root; so a new walk-through cannot go untested.
TEST(PixfoldWalkthrough, EverySectionWithCommandsIsRun)
{
    const std::vector<std::pair<const char*, std::string>> run_here = {
        {readme, "## A whole set to PNG and back"},
        {guide, "## pixspill"},
        {guide, "## Back without a colour file"},
        {guide, "## A round trip through an edit"},
        {guide, "## The same cell back: depth and offset"},
        {guide, "## Transparency through PNG"},
        {guide, "## Another palette group"},
        {guide, "## Batch conversion"},
        {guide, "## A whole set: pixset"},
        {guide, "## A doll as layers"},
        {guide, "## Colour files: pixpal"},
    };
    const std::vector<std::pair<const char*, std::string>> built_or_installed = {
        {readme, "## Install"},
        {readme, "## Quick start"},
        {readme, "## Tests"},
        {guide, "## Building and testing"},
        {guide, "## Installing and the Debian package"},
    };
    for (const auto& [document, heading] : run_here)
        EXPECT_FALSE(doc_blocks(document, heading).empty()) << document << ": " << heading;
    for (const char* document : {readme, guide}) {
        for (const std::string& heading : section_headings(document)) {
            if (doc_blocks(document, heading).empty() &&
                doc_blocks(document, heading, "console").empty())
                continue;
            const auto listed = [&](const std::vector<std::pair<const char*, std::string>>& list) {
                for (const auto& entry : list)
                    if (std::string(entry.first) == document && entry.second == heading)
                        return true;
                return false;
            };
            EXPECT_TRUE(listed(run_here) || listed(built_or_installed))
                << document << ": " << heading << " has commands that no test runs";
        }
    }
}

TEST(PixfoldWalkthrough, ReadmePicturesShowTheExample)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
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
        EXPECT_SAME_BYTES(shown.out, made.out) << "doc/" << picture;
    }
}

}  // namespace
