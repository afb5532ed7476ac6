// pixset's pages against an independent composition: each cell drawn alone by pixspill -t -i
// through its colour file and group, laid by netpbm's pamcomp at its place (its object's
// position plus its offset) over a ppmmake screen, bottom cell first.
//
// 32-bit pixels: pamcomp -linear mixes the stored samples as they are (straight alpha, no gamma
// step) in floating point and rounds to nearest; pixset mixes in integers, (c * a + below *
// (255 - a) + 127) / 255. The exact quotient over 255 never ends in one half, so the two round
// alike and the pages are the same to the byte: netpbm's rounding is met with no allowance.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kiss_bytes.h"
#include "pixset_fixtures.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// One cell as the reference lays it: drawn through group of kcf, its top left at x, y.
struct Layer {
    const char* cell;
    const char* kcf;
    int group;
    long x;
    long y;
};

bool have_netpbm()
{
    return have_tool("ppmmake") && have_tool("pamcomp") && have_tool("pamtopnm");
}

// The raster of a P6 picture of that size without comments, or "" when it is none.
std::string raster(const std::string& ppm, long width, long height)
{
    const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    if (ppm.compare(0, head.size(), head) != 0)
        return {};
    return ppm.substr(head.size());
}

// The page as the reference composes it in folder: a screen of color (netpbm's rgb:rr/gg/bb),
// then each layer from the bottom up.
std::string reference_page(const fs::path& folder, const std::string& color, long width, long height,
                           const std::vector<Layer>& bottom_first)
{
    std::string script = "set -e\nppmmake " + color + " " + std::to_string(width) + " " +
                         std::to_string(height) + " > ref.ppm\n";
    for (const Layer& layer : bottom_first)
        script += std::string("'") + PIXSPILL_PATH + "' -t -i -c " + layer.kcf + " -g " +
                  std::to_string(layer.group) + " " + layer.cell + " | pamcomp -linear -xoff=" +
                  std::to_string(layer.x) + " -yoff=" + std::to_string(layer.y) +
                  " - ref.ppm 2>/dev/null > next.pam\npamtopnm next.pam > ref.ppm\n";
    const RunResult run = run_shell(script, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    return raster(read_file(folder / "ref.ppm"), width, height);
}

// pixset's page, checked to be a whole P6 picture of that size.
std::string pixset_page(const fs::path& folder, const std::vector<std::string>& args, long width,
                        long height)
{
    const RunResult run = run_program(PIXSET_PATH, args, folder);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    return raster(run.out, width, height);
}

// The doll's pages without the veil: palette cells only, so the pixels are the same exactly.
// Page 0 is drawn in group 0 (day), page 1 in group 1 (dusk); the screen is colour 0 of
// body.kcf in the page's group. Names in doll.cnf are in another case than the files'.
TEST(PixsetCompose, TheDollsPalettePagesAreTheComposedCellsExactly)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_netpbm())
        GTEST_SKIP() << "netpbm is not installed";
    TempFolder folder;
    copy_doll(folder.path);
    std::string cnf = read_file(folder.path / "doll.cnf");
    const size_t veil = cnf.find("#3 veil.cel");
    ASSERT_NE(veil, std::string::npos);
    cnf.erase(veil, cnf.find('\n', veil) + 1 - veil);
    folder.write("palette.cnf", cnf);

    EXPECT_EQ(difference(pixset_page(folder.path, {"palette.cnf"}, 80, 110),
                         reference_page(folder.path, "rgb:cc/dd/ff", 80, 110,
                                        {{"body.cel", "body.kcf", 0, 20, 8},
                                         {"shirt.cel", "body.kcf", 0, 24, 36}})),
              "");
    EXPECT_EQ(difference(pixset_page(folder.path, {"-s", "1", "palette.cnf"}, 80, 110),
                         reference_page(folder.path, "rgb:33/22/66", 80, 110,
                                        {{"body.cel", "body.kcf", 1, 20, 8},
                                         {"dress.cel", "clothes.kcf", 1, 22, 36}})),
              "");
}

// The whole doll, veil included: its 32-bit pixels (alpha 96 and 176) mixed over the hair,
// the face and the screen.
TEST(PixsetCompose, TheDollsPagesWithTheTranslucentVeilAreTheComposedCells)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_netpbm())
        GTEST_SKIP() << "netpbm is not installed";
    TempFolder folder;
    copy_doll(folder.path);
    EXPECT_EQ(difference(pixset_page(folder.path, {"doll.cnf"}, 80, 110),
                         reference_page(folder.path, "rgb:cc/dd/ff", 80, 110,
                                        {{"body.cel", "body.kcf", 0, 20, 8},
                                         {"shirt.cel", "body.kcf", 0, 24, 36},
                                         {"veil.cel", "body.kcf", 0, 24, 8}})),
              "");
    EXPECT_EQ(difference(pixset_page(folder.path, {"-s", "1", "doll.cnf"}, 80, 110),
                         reference_page(folder.path, "rgb:33/22/66", 80, 110,
                                        {{"body.cel", "body.kcf", 1, 20, 8},
                                         {"dress.cel", "clothes.kcf", 1, 22, 36},
                                         {"veil.cel", "body.kcf", 1, 26, 10}})),
              "");
}

// Every alpha from 0 to 255 over colours of every kind: a 32-bit cell of 256 x 4 pixels (pixel
// x has alpha x) over a palette cell over the screen. Truncating the mix in place of rounding
// it changes about 1500 of its samples.
TEST(PixsetCompose, EveryAlphaMixesAsPamcompDoes)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_netpbm())
        GTEST_SKIP() << "netpbm is not installed";
    TempFolder folder;
    const std::vector<Color> colors = {{0, 0, 0}, {255, 255, 255}, {1, 128, 254}, {77, 3, 200}};
    folder.write("a.kcf", kcf24({{10, 20, 30}, {250, 0, 5}, {128, 128, 128}, {3, 251, 99}}));
    std::string ramp = cel_header(32, 256, 4, 0, 0, 33);
    for (const Color& c : colors)
        for (int x = 0; x < 256; ++x)
            ramp += bgra(c, x);
    folder.write("ramp.cel", ramp);
    std::string under = cel_header(8, 256, 4, 0, 0);
    for (int i = 0; i < 256 * 4; ++i)
        under += bytes({i % 4});
    folder.write("under.cel", under);
    folder.write("ramp.cnf", "(256,6)\n%a.kcf\n#0 ramp.cel\n#1 under.cel\n$0 0,1 0,2\n");

    EXPECT_EQ(difference(pixset_page(folder.path, {"ramp.cnf"}, 256, 6),
                         reference_page(folder.path, "rgb:0a/14/1e", 256, 6,
                                        {{"under.cel", "a.kcf", 0, 0, 2},
                                         {"ramp.cel", "a.kcf", 0, 0, 1}})),
              "");
}

// Cells cut at every edge of the screen, 4-bit cells at odd columns and of odd width, one far
// outside, and a page whose group one colour file lacks (it is then read from its group 0).
TEST(PixsetCompose, CellsAreCutAtTheScreensEdgesAndAColourFileWithFewerGroupsUsesGroupZero)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_netpbm())
        GTEST_SKIP() << "netpbm is not installed";
    TempFolder folder;
    std::string a = kcf_header(24, 16, 3);
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k < 16; ++k)
            a += bytes({10 * k + g, 5 * k + 1, 200 - 50 * g});
    folder.write("a.kcf", a);
    std::string b = kcf_header(24, 256, 1);
    for (int k = 0; k < 256; ++k)
        b += bytes({k, 255 - k, (k * 7) & 255});
    folder.write("b.kcf", b);
    std::string left = cel_header(4, 7, 5, 1, 2);
    for (int y = 0; y < 5; ++y) {
        std::vector<int> row;
        for (int x = 0; x < 7; ++x)
            row.push_back((x + 3 * y) % 16);
        left += indices4(row);
    }
    folder.write("left.cel", left);
    std::string right = cel_header(8, 12, 9, 0, 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            right += bytes({(x * 13 + y * 7) % 256});
    folder.write("right.cel", right);
    folder.write("far.cel", cel_header(8, 4, 4, 0, 0) + std::string(16, '\x05'));
    std::string odd = cel_header(4, 5, 3, 3, 0);
    for (int y = 0; y < 3; ++y)
        odd += indices4({15, y, 0, 9, 14 - y});
    folder.write("odd.cel", odd);
    folder.write("edges.cnf",
                 "(30,20)\n%a.kcf\n%B.KCF\n#3 ODD.cel *0\n#2 far.cel *1\n#1 right.cel *1\n"
                 "#0 left.cel *0\n$0 -3,1 24,15 60000,-60000 10,-1\n"
                 "$2 -3,1 24,15 60000,-60000 10,-1\n");

    EXPECT_EQ(difference(pixset_page(folder.path, {"edges.cnf"}, 30, 20),
                         reference_page(folder.path, "rgb:00/01/c8", 30, 20,
                                        {{"left.cel", "a.kcf", 0, -2, 3},
                                         {"right.cel", "b.kcf", 0, 24, 15},
                                         {"far.cel", "b.kcf", 0, 60000, -60000},
                                         {"odd.cel", "a.kcf", 0, 13, -1}})),
              "");
    EXPECT_EQ(difference(pixset_page(folder.path, {"-s", "1", "edges.cnf"}, 30, 20),
                         reference_page(folder.path, "rgb:02/01/64", 30, 20,
                                        {{"left.cel", "a.kcf", 2, -2, 3},
                                         {"right.cel", "b.kcf", 0, 24, 15},
                                         {"far.cel", "b.kcf", 0, 60000, -60000},
                                         {"odd.cel", "a.kcf", 2, 13, -1}})),
              "");
}

}  // namespace
