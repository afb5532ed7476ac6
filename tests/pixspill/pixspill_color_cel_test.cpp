// 32-bit cells as pixspill renders them: colours and alpha as stored, a black transparent
// margin, no palette and no need of a colour file; and the default col.kcf's failures that
// still fail every palette cell as they always have.
#include <gtest/gtest.h>

#include "pixspill_fixtures.h"

using namespace spill;

namespace {

const Color red{200, 10, 20};
// Blended over black at alpha 128 this would come out as about 15, 72, 128, so 30, 144, 255 in the
// P6 and P3 output shows that the stored colour is written unchanged.
const Color sky{30, 144, 255};
// Used at alpha 0 but not black, so blanking transparent pixels would change the output.
const Color grey{128, 128, 128};
// Black is both the margin colour and the cell's last pixel. In P6 and P3 the two look the same;
// in PAM the alpha tells them apart, 0 for margin and 1 for the stored pixel.
const Color none{0, 0, 0};

// A 2 x 2 cell: an opaque red, a translucent sky, a transparent grey and a black at alpha 1.
std::string cel32(unsigned x_offset, unsigned y_offset, int mark = 33)
{
    // At four bytes a pixel, row one ends 8 bytes after the header and row two 16 bytes after it;
    // the cases that cut this string short count on that.
    return cel_header(32, 2, 2, x_offset, y_offset, mark) + bgra(red, 255) + bgra(sky, 128) +
           bgra(grey, 0) + bgra(none, 1);
}

// Pixels of a PAM: colour and alpha each.
std::string rgba(const std::vector<std::pair<Color, int>>& pixels)
{
    std::string result;
    for (const auto& p : pixels)
        result += rgb_bytes({p.first}) + bytes({p.second});
    return result;
}

TEST(PixspillColorCel, ColoursAndAlphaAsStored)
{
    const std::string p6 = "P6\n2 2\n255\n" + rgb_bytes({red, sky, grey, none});
    const std::string pam_head_2x2 =
        "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    // Offsets 1, 2 widen the 2 x 2 cell to 3 x 4: two whole margin rows come first, then each cell
    // row follows one margin pixel.
    const std::string margin_pam =
        "P7\nWIDTH 3\nHEIGHT 4\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" +
        rgba({{none, 0}, {none, 0}, {none, 0}, {none, 0}, {none, 0}, {none, 0},
              {none, 0}, {red, 255}, {sky, 128}, {none, 0}, {grey, 0}, {none, 1}});
    // A valid col.kcf is present throughout, so palette comment lines leaking into 32-bit output
    // would show. The cut cell keeps 12 of its 16 pixel bytes: row one is written, row two has one
    // pixel of two and is dropped whole, and the run ends with 255. Marks 32 and 33 both pass at
    // 32 bits, while 33 at 4, 8 or 24 bits and 34 at 32 bits fail before any output.
    run_cases({
        cell_case("mark 33, P6: no comment lines, no blending", {}, cel32(0, 0), p6, "", 0),
        cell_case("mark 32, P6", {}, cel32(0, 0, 32), p6, "", 0),
        cell_case("P3", {"-a"}, cel32(0, 0), "P3\n2 2\n255\n200 10 20 30 144 255 128 128 128 0 0 0\n",
                  "", 0),
        cell_case("PAM keeps translucent alpha", {"-t"}, cel32(0, 0),
                  pam_head_2x2 + rgba({{red, 255}, {sky, 128}, {grey, 0}, {none, 1}}), "", 0),
        cell_case("mark 32, PAM", {"-t"}, cel32(0, 0, 32),
                  pam_head_2x2 + rgba({{red, 255}, {sky, 128}, {grey, 0}, {none, 1}}), "", 0),
        cell_case("margins are black, alpha 0", {"-t"}, cel32(1, 2), margin_pam, "", 0),
        cell_case("margins in P6 are black, whatever entry 0 is", {}, cel32(1, 1),
                  "P6\n3 3\n255\n" + rgb_bytes({none, none, none, none, red, sky, none, grey, none}),
                  "", 0),
        cell_case("margins in P3", {"-a"}, cel32(1, 0),
                  "P3\n3 2\n255\n0 0 0 200 10 20 30 144 255 0 0 0 128 128 128 0 0 0\n", "", 0),
        cell_case("-i", {"-t", "-i"}, cel32(1, 2),
                  pam_head_2x2 + rgba({{red, 255}, {sky, 128}, {grey, 0}, {none, 1}}), "", 0),
        cell_case("a row cut short", {"-t"}, cel32(0, 0).substr(0, 32 + 12),
                  pam_head_2x2 + rgba({{red, 255}, {sky, 128}}),
                  message("pixel read error!") + convert_error, 255),
        cell_case("mark 33 on 8 bits fails as an unknown mark", {},
                  cel_header(8, 1, 1, 0, 0, 33) + "\x01", "", convert_error, 255),
        cell_case("mark 33 on 4 bits", {}, cel_header(4, 2, 1, 0, 0, 33) + "\x12", "",
                  convert_error, 255),
        cell_case("mark 33 on 24 bits", {}, cel_header(24, 1, 1, 0, 0, 33) + "\x01\x02\x03", "",
                  convert_error, 255),
        cell_case("mark 34 on 32 bits", {}, cel_header(32, 1, 1, 0, 0, 34) + bgra(red, 1), "",
                  convert_error, 255),
    }, {{"col.kcf", kcf24(four_colors)}});
}

// A 32-bit cell needs no colour file; a palette cell still fails on the default col.kcf as it
// always has, messages, -v lines and their order included.
TEST(PixspillColorCel, TheDefaultColourFileMayBeMissingOrBrokenForA32BitCell)
{
    const std::string p6 = "P6\n2 2\n255\n" + rgb_bytes({red, sky, grey, none});
    const std::string cel4 = cel_header(4, 1, 1, 0, 0) + "\x10";
    const std::string open_error = message("``col.kcf'' open error!");
    const std::string read_error = message("``col.kcf'' read error!");
    // This file opens but is too short to be read, which keeps the read error apart from the open
    // error of a missing file.
    const Files broken = {{"col.kcf", "abc"}};
    // A 32-bit cell excuses only the default colour file: naming one with -c, even col.kcf itself,
    // makes its failure fatal, and so is a bad -g word. For a palette, malformed or missing cell
    // the colour file's error comes first and no cell line is written. The cell cut to 33 bytes
    // has its header and one pixel byte, so the P6 head is already out when row one fails.
    run_cases({
        {"no col.kcf", {"c.cel"}, "", p6, "", 0},
        {"no col.kcf, -v", {"-v", "c.cel"}, "", p6, "color file: col.kcf\ncell file: c.cel\n", 0},
        {"no col.kcf, from standard input", {"-v"}, cel32(0, 0), p6,
         "color file: col.kcf\ncell file: *stdin*\n", 0},
        {"a broken col.kcf", {"c.cel"}, "", p6, "", 0, broken},
        {"a broken col.kcf, -v", {"-v", "c.cel"}, "", p6,
         "color file: col.kcf\ncell file: c.cel\n", 0, broken},
        {"no col.kcf, a 32-bit cell cut short", {"-v", "short.cel"}, "", "P6\n2 2\n255\n",
         "color file: col.kcf\ncell file: short.cel\n" + message("pixel read error!") +
             message("``short.cel'' convert error!"),
         255, {{"short.cel", cel32(0, 0).substr(0, 33)}}},
        {"no col.kcf, a bad -g word still fails", {"-g", "x", "c.cel"}, "", "",
         message("no palette group x in ``col.kcf''!"), 255},
        {"no col.kcf, a 4-bit cell: the colour file's message", {"p.cel"}, "", "", open_error, 255},
        {"no col.kcf, a 4-bit cell, -v: no cell line", {"-v", "p.cel"}, "", "",
         "color file: col.kcf\n" + open_error, 255},
        {"no col.kcf, a 4-bit cell from standard input", {"-v"}, cel4, "", "color file: col.kcf\n" + open_error,
         255},
        {"a broken col.kcf, a 4-bit cell", {"-v", "p.cel"}, "", "",
         "color file: col.kcf\n" + read_error, 255, broken},
        {"a broken col.kcf, a headerless cell", {"h.cel"}, "", "", read_error, 255,
         {{"col.kcf", "abc"}, {"h.cel", bytes({1, 0, 1, 0, 0x10})}}},
        {"no col.kcf, no cell", {"none.cel"}, "", "", open_error, 255},
        {"no col.kcf, a cell of three bytes", {"x.cel"}, "", "", open_error, 255,
         {{"x.cel", "KiS"}}},
        {"no col.kcf, mark 33 on 8 bits", {"x.cel"}, "", "", open_error, 255,
         {{"x.cel", cel_header(8, 1, 1, 0, 0, 33) + "\x01"}}},
        {"no col.kcf, a bad depth", {"x.cel"}, "", "", open_error, 255,
         {{"x.cel", cel_header(2, 1, 1, 0, 0) + "\x01"}}},
        {"-c of a missing file fails, whatever the cell", {"-c", "none.kcf", "c.cel"}, "", "",
         message("``none.kcf'' open error!"), 255},
        {"-c col.kcf, broken, fails", {"-c", "col.kcf", "c.cel"}, "", "", read_error, 255, broken},
        {"-c of a good file: the palette plays no part", {"-c", "good.kcf", "c.cel"}, "", p6, "", 0,
         {{"good.kcf", kcf24(four_colors)}}},
    }, {{"c.cel", cel32(0, 0)}, {"p.cel", cel4}});
}

TEST(PixspillColorCel, NetpbmReadsTheOutput)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("pamfile") || !have_tool("ppmtoppm") || !have_tool("pamtopnm"))
        GTEST_SKIP() << "netpbm is not installed";
    TempFolder folder;
    folder.write("c.cel", cel32(1, 0));
    // A failed run must end the test here, since the netpbm steps below read the files these two
    // commands write.
    ASSERT_EQ(run_shell(std::string(PIXSPILL_PATH) + " c.cel > c.ppm", folder.path).status, 0);
    ASSERT_EQ(run_shell(std::string(PIXSPILL_PATH) + " -t c.cel > c.pam", folder.path).status, 0);
    // Offset 1, 0 puts one black margin pixel before each row, making 3 x 2. Both formats are held
    // to these bytes, the PAM once its alpha is gone.
    const std::string rgb = rgb_bytes({none, red, sky, none, grey, none});
    const RunResult ppm = run_shell("ppmtoppm < c.ppm", folder.path);
    EXPECT_EQ(ppm.status, 0) << ppm.err;
    // Comparing inside EXPECT_TRUE keeps raw pixel bytes out of a failure report; EXPECT_EQ would
    // print them.
    EXPECT_TRUE(ppm.out == "P6\n3 2\n255\n" + rgb);
    const RunResult file = run_shell("pamfile c.pam", folder.path);
    // The 4 is the depth: three colour planes and alpha.
    EXPECT_NE(file.out.find("3 by 2 by 4 maxval 255"), std::string::npos) << file.out;
    // pamtopnm drops the alpha plane: the colours stay as stored.
    const RunResult colours = run_shell("pamtopnm < c.pam", folder.path);
    EXPECT_EQ(colours.status, 0) << colours.err;
    EXPECT_TRUE(colours.out == "P6\n3 2\n255\n" + rgb);
}

}  // namespace
