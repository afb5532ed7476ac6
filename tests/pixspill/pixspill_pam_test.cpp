// pixspill -t: PAM with an alpha plane, value 0 and the margin transparent, in every cell layout;
// the choice among -a, -b and -t; and netpbm reading the PAM and carrying it through PNG.
#include <gtest/gtest.h>

#include "pixspill_fixtures.h"

using namespace spill;

namespace {

// Builds the whole expected PAM for an indexed cell. The indices run row by row over the full
// picture, margin included, so a caller passes width * height of them, with 0 for each margin
// pixel.
std::string pam(long width, long height, const std::vector<int>& indices)
{
    return pam_head(four_colors, width, height) + pam_pixels(four_colors, indices);
}

// The same picture as raw P6, for the case where a later -b overrides -t; index 0 is then an
// ordinary colour, since P6 carries no alpha.
std::string p6(long width, long height, const std::vector<int>& indices)
{
    return ppm_head("P6", four_colors, width, height) + raw_pixels(four_colors, indices);
}

TEST(PixspillPam, PixelsAndMargins)
{
    // A 4-bit row fills whole bytes: five pixels take three, so 0x12 0x30 0x1F gives 1 2 3 0 1 and
    // the last F is padding that must not show up. Offsets enlarge the picture: 2 x 2 at (1, 1)
    // becomes 3 x 3, its first row and column index 0. Transparency follows the index and not the
    // colour, so indices 4 and 255 are black with alpha 255.
    run_cases({
        cell_case("headerless 4-bit, odd width", {"-t"}, le16(5) + le16(2) +
                  bytes({0x12, 0x30, 0x1F, 0x33, 0x22, 0x1F}),
                  pam(5, 2, {1, 2, 3, 0, 1, 3, 3, 2, 2, 1}), "", 0),
        cell_case("4-bit, even width", {"-t"}, cel_header(4, 4, 1, 0, 0) + bytes({0x01, 0x32}),
                  pam(4, 1, {0, 1, 3, 2}), "", 0),
        cell_case("8-bit 2 x 2 at (1, 1): margin of entry 0, transparent", {"-t"},
                  cel_header(8, 2, 2, 1, 1) + bytes({1, 0, 3, 1}),
                  pam(3, 3, {0, 0, 0, 0, 1, 0, 0, 3, 1}), "", 0),
        cell_case("4-bit 3 x 1 at (2, 1)", {"-t"}, cel_header(4, 3, 1, 2, 1) + bytes({0x13, 0x2F}),
                  pam(5, 2, {0, 0, 0, 0, 0, 0, 0, 1, 3, 2}), "", 0),
        cell_case("-i drops the margin", {"-t", "-i"},
                  cel_header(8, 2, 2, 1, 1) + bytes({1, 0, 3, 1}), pam(2, 2, {1, 0, 3, 1}), "", 0),
        cell_case("height 0 writes the margin rows only", {"-t"}, cel_header(8, 2, 0, 1, 2),
                  pam(3, 2, {0, 0, 0, 0, 0, 0}), "", 0),
        cell_case("indices past the loaded entries are black and opaque", {"-t"},
                  cel_header(8, 2, 1, 0, 0) + bytes({4, 255}),
                  pam_head(four_colors, 2, 1) + bytes({0, 0, 0, 255, 0, 0, 0, 255}), "", 0),
        cell_case("-a then -t", {"-a", "-t"}, cel_header(8, 2, 1, 0, 0) + bytes({0, 3}),
                  pam(2, 1, {0, 3}), "", 0),
        cell_case("-t then -b", {"-t", "-b"}, cel_header(8, 2, 1, 0, 0) + bytes({0, 3}),
                  p6(2, 1, {0, 3}), "", 0),
        cell_case("-t then -a", {"-t", "-a"}, cel_header(8, 2, 1, 0, 0) + bytes({0, 3}),
                  ppm_head("P3", four_colors, 2, 1) + "9 8 7 10 20 30\n", "", 0),
        cell_case("-tx is -t", {"-tx"}, cel_header(8, 1, 1, 0, 0) + bytes({2}),
                  pam(1, 1, {2}), "", 0),
    }, {{"col.kcf", kcf24(four_colors)}});
}

// A 4-bit row wider than the output chunk goes through the pair table over several chunks.
TEST(PixspillPam, WidePackedRows)
{
    TempFolder folder;
    folder.write("col.kcf", kcf24(four_colors));
    std::vector<int> row;
    // The values repeat only every 12 pixels (0 2 0 3 1 3 2 ...), so neighbouring bytes differ and
    // a pair lost or doubled at a chunk boundary would shift the rest visibly. The odd width
    // leaves one pixel alone in the last byte.
    for (int x = 0; x < 40001; ++x)
        row.push_back((x * 7 / 3) % 4);
    folder.write("a.cel", cel_header(4, 40001, 1, 0, 0) + indices4(row));
    const RunResult got = run_spill(folder, {"-t", "a.cel"});
    // A plain comparison keeps a mismatch from printing about 160,000 bytes of pixels.
    EXPECT_TRUE(got.out == pam(40001, 1, row));
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, 0);
}

TEST(PixspillPam, FailuresAsForRawOutput)
{
    // This message comes second in each case, after the one that tells what went wrong.
    const std::string convert_error = message("``a.cel'' convert error!");
    // In the first case three bytes make one whole row and half of the next, so the output stops
    // after 0 1 2, without even the second row's margin pixel. In the second the header promises 2
    // + 5 = 7 rows, yet no margin row goes out because the first cell row cannot be filled. A bad
    // depth fails before the header, hence the empty output.
    run_cases({
        cell_case("a row cut short: header and whole rows, then the read message", {"-t"},
                  cel_header(8, 2, 2, 1, 0) + bytes({1, 2, 3}), pam_head(four_colors, 3, 2) +
                  pam_pixels(four_colors, {0, 1, 2}),
                  message("pixel read error!") + convert_error, 255),
        cell_case("the first row is read before the top margin", {"-t"},
                  cel_header(8, 2, 2, 0, 5) + bytes({1}), pam_head(four_colors, 2, 7),
                  message("pixel read error!") + convert_error, 255),
        cell_case("bad depth", {"-t"}, cel_header(2, 4, 1, 0, 0) + "\xFF", "",
                  message("cell header error!") + convert_error, 255),
    }, {{"col.kcf", kcf24(four_colors)}});
}

TEST(PixspillPam, NetpbmReadsItAndCarriesItThroughPng)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("pamfile") || !have_tool("pamtopng") || !have_tool("pngtopam"))
        GTEST_SKIP() << "netpbm is not installed";
    TempFolder folder;
    folder.write("col.kcf", kcf24(four_colors));
    // Rows of three pixels take two bytes each: 1 3 2 and 0 1 2. The second row starts with a 0
    // inside the cell, which must come back as transparent as the margin around it.
    folder.write("a.cel", cel_header(4, 3, 2, 1, 1) + bytes({0x13, 0x20, 0x01, 0x20}));
    ASSERT_EQ(run_shell(std::string(PIXSPILL_PATH) + " -t a.cel > a.pam", folder.path).status, 0);

    const RunResult file = run_shell("pamfile a.pam", folder.path);
    EXPECT_EQ(file.status, 0) << file.err;
    // Width, height and planes: 3 + 1 by 2 + 1, with four planes for RGBA.
    EXPECT_NE(file.out.find("4 by 3 by 4 maxval 255"), std::string::npos) << file.out;
    EXPECT_NE(file.out.find("RGB_ALPHA"), std::string::npos) << file.out;

    // The && makes a failure of either tool show in the status, and -alphapam keeps alpha in the
    // same stream as the colours, so the result can be compared with a four-plane PAM.
    const RunResult back =
        run_shell("pamtopng a.pam > a.png && pngtopam -alphapam a.png", folder.path);
    EXPECT_EQ(back.status, 0) << back.err;
    // netpbm writes no comment lines; the rest is the same PAM.
    EXPECT_TRUE(back.out == pam_head({}, 4, 3) + pam_pixels(four_colors, {0, 0, 0, 0,  //
                                                                       0, 1, 3, 2,  //
                                                                       0, 0, 1, 2}));
}

}  // namespace
