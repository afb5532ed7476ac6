// The input forms besides P3 and P6: PBM (P1, P4), PGM (P2, P5) and PAM (P7) of every tuple
// type without alpha, and the PAM header with its comments, hints and faults.
#include <gtest/gtest.h>

#include "pixfold_fixtures.h"

using namespace fold;

namespace {

// Puts small PBM, PGM and PAM pictures, written out as bytes in the code, through pixfold, with
// the output, messages and exit status that each must give. A case is a name, arguments, input,
// output, messages and status, and goes to run_cases in a table. With these arguments the palette
// follows the cell, so a case pins both the indices and the colours behind them. Colours are
// numbered as they first appear unless a hint has placed them. A bad header gives no output; bad
// or short pixel data leaves the cell's header and the rows completed before it.
const std::vector<std::string> keep{"-k", "-"};

// PBM: 1 is black, 0 white; P1 digits need no blanks; P4 rows are padded to a whole byte,
// whatever the padding bits hold.
TEST(PixfoldForms, Pbm)
{
    // Bits are taken from the high end of the byte. In the width 9 case AA is 10101010 and gives 0
    // 1 0 1 0 1 0 1, black being met first; the ninth pixel is the top bit of FF, and its other
    // seven bits are dropped. The second row starts at the next byte, 00. PBM has no maxval, so
    // after "8 1" the character 1, hex 31 or 00110001, is the row itself. A row with a bad digit
    // is lost whole: "02" leaves no index, not even that of its good 0.
    run_cases({
        {"P1 without blanks", keep, "P1\n5 1\n01001\n", cel8(5, 1, {0, 1, 0, 0, 1}) + kcf24({white, black}),
         "", 0},
        {"P1 blanks and rows anywhere", keep, "P1\n3 2\n1 0\n1\n\t0 11", cel8(3, 2, {0, 1, 0, 1, 0, 0}) + kcf24({black, white}),
         "", 0},
        {"P1 numbers on the format line", keep, "P1 2 1\n10", cel8(2, 1, {0, 1}) + kcf24({black, white}), "", 0},
        {"P1 a 2", keep, "P1\n2 1\n02\n", cel8(2, 1, {}), convert_error, 255},
        {"P1 a letter", keep, "P1\n2 1\n0x\n", cel8(2, 1, {}), convert_error, 255},
        {"P1 a row short", keep, "P1\n3 1\n01", cel8(3, 1, {}), convert_error, 255},
        {"P4 width 1", keep, "P4\n1 3\n" + bytes({0x80, 0x7F, 0xFF}), cel8(1, 3, {0, 1, 0}) + kcf24({black, white}),
         "", 0},
        {"P4 width 9, padding bits set", keep, "P4\n9 2\n" + bytes({0xAA, 0xFF, 0x00, 0x80}),
         cel8(9, 2, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0}) + kcf24({black, white}), "", 0},
        {"P4 width 16", keep, "P4\n16 1\n" + bytes({0x0F, 0xF0}),
         cel8(16, 1, {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}) + kcf24({white, black}), "", 0},
        {"P4 a maxval is pixel data", keep, "P4\n8 1\n1\n", cel8(8, 1, {0, 0, 1, 1, 0, 0, 0, 1}) + kcf24({white, black}),
         "", 0},
        {"P4 a row short", keep, "P4\n9 2\n" + bytes({0xAA, 0xFF, 0x00}), cel8(9, 2, {0, 1, 0, 1, 0, 1, 0, 1, 0}),
         convert_error, 255},
    });
}

// PGM: grey g is the colour g, g, g, scaled as RGB samples are.
TEST(PixfoldForms, Pgm)
{
    // Scaling is sample * 255 / maxval, rounded down: 8 of 15 gives 136, 50 of 100 gives 127 (from
    // 127.5), 4 of 1000 gives 1, and 257 of 65535 gives exactly 1. A maxval above 255 makes P5
    // samples two bytes, high byte first. In the short P5 picture three of four bytes arrive, so
    // the first row is written and the half row is not.
    run_cases({
        {"P2 maxval 15", keep, "P2\n3 1\n15\n0 8 15\n",
         cel8(3, 1, {0, 1, 2}) + kcf24({black, {136, 136, 136}, white}), "", 0},
        {"P2 maxval 65535", keep, "P2 2 1 65535\n65535 257\n", cel8(2, 1, {0, 1}) + kcf24({white, {1, 1, 1}}),
         "", 0},
        {"P2 above maxval", keep, "P2\n2 1\n15\n1 16\n", cel8(2, 1, {}), convert_error, 255},
        {"P5 maxval 255", keep, "P5\n3 1\n255\n" + bytes({7, 200, 7}),
         cel8(3, 1, {0, 1, 0}) + kcf24({{7, 7, 7}, {200, 200, 200}}), "", 0},
        {"P5 maxval 100", keep, "P5\n2 1\n100\n" + bytes({50, 100}),
         cel8(2, 1, {0, 1}) + kcf24({{127, 127, 127}, white}), "", 0},
        {"P5 two-byte samples", keep, "P5\n2 1\n1000\n" + be16_samples({1000, 4}),
         cel8(2, 1, {0, 1}) + kcf24({white, {1, 1, 1}}), "", 0},
        {"P5 above maxval", keep, "P5\n2 1\n15\n" + bytes({15, 16}), cel8(2, 1, {}), convert_error, 255},
        {"P5 a row short", keep, "P5\n2 2\n255\n" + bytes({1, 2, 3}), cel8(2, 2, {0, 1}), convert_error, 255},
    });
}

// PAM of the types without alpha, and without a type read by its depth.
TEST(PixfoldForms, PamWithoutAlpha)
{
    // The third pixel repeats the first, so it must find index 0 again and not get an entry of its
    // own.
    const std::vector<Color> rgb = {{1, 2, 3}, {200, 100, 0}, {1, 2, 3}};
    // Shared by three inputs that must end in the same bytes: with the type, without it, and with
    // two-byte samples. The last are these samples times 257, since 65535 is 255 * 257; 51400
    // scales back to 200.
    const std::string rgb_cell = cel8(3, 1, {0, 1, 0}) + kcf24({{1, 2, 3}, {200, 100, 0}});
    // One sample per pixel becomes three equal ones, with or without the type's name.
    const std::string grey_cell = cel8(3, 1, {0, 1, 0}) + kcf24({{9, 9, 9}, {99, 99, 99}});
    // Samples are scaled before colours are compared or stored: with maxval 15 the pixel 15, 8, 0
    // becomes 255, 136, 0. The short picture needs 12 bytes and gets the 9 of rgb, so one row of
    // two pixels is written before the error. Nothing is skipped after the line of ENDHDR: the
    // extra newline there is byte 10, which becomes the red sample, and 1 and 2 follow as green
    // and blue.
    run_cases({
        {"RGB", keep, pam_header(3, 1, 3, 255, "RGB") + rgb_bytes(rgb), rgb_cell, "", 0},
        {"depth 3 without a type", keep, pam_header(3, 1, 3, 255, "") + rgb_bytes(rgb), rgb_cell, "", 0},
        {"RGB of two-byte samples", keep,
         pam_header(3, 1, 3, 65535, "RGB") + be16_samples({257, 514, 771, 51400, 25700, 0, 257, 514, 771}),
         rgb_cell, "", 0},
        {"RGB maxval 15", keep, pam_header(2, 1, 3, 15, "RGB") + bytes({15, 8, 0, 1, 2, 14}),
         cel8(2, 1, {0, 1}) + kcf24({{255, 136, 0}, {17, 34, 238}}), "", 0},
        {"GRAYSCALE", keep, pam_header(3, 1, 1, 255, "GRAYSCALE") + bytes({9, 99, 9}), grey_cell, "", 0},
        {"depth 1 without a type", keep, pam_header(3, 1, 1, 255, "") + bytes({9, 99, 9}), grey_cell, "", 0},
        // the opposite of PBM: 1 is white
        {"BLACKANDWHITE", keep, pam_header(3, 1, 1, 1, "BLACKANDWHITE") + bytes({1, 0, 0}),
         cel8(3, 1, {0, 1, 1}) + kcf24({white, black}), "", 0},
        {"a sample above maxval", keep, pam_header(2, 1, 1, 1, "BLACKANDWHITE") + bytes({1, 2}), cel8(2, 1, {}),
         convert_error, 255},
        {"a row short", keep, pam_header(2, 2, 3, 255, "RGB") + rgb_bytes(rgb), cel8(2, 2, {0, 1}), convert_error,
         255},
        {"the byte after ENDHDR's line is pixel data", keep,
         pam_header(1, 1, 3, 255, "RGB") + "\n" + bytes({1, 2}), cel8(1, 1, {0}) + kcf24({{10, 1, 2}}), "", 0},
    });
}

// What may stand between the PAM header lines, and the colour hints among them.
TEST(PixfoldForms, PamHeaderLines)
{
    const std::string pixels = rgb_bytes({{5, 5, 5}, {9, 9, 9}});
    // What these pixels give when no other colour has an entry before them: 5, 5, 5 is met first
    // and gets 0.
    const std::string plain = cel8(2, 1, {0, 1}) + kcf24({{5, 5, 5}, {9, 9, 9}});
    // 0255 must be read as 255: as an octal number it would be 173, and the sample 5 would then
    // scale to 7. In the hints case entries 0 and 1 are filled before the pixels are read, so 9,
    // 9, 9 is found at 1 and 5, 5, 5 is appended at 2. The two lines of 3000 characters must be
    // taken whole, and blanks at the end of the type are no part of its name.
    run_cases({
        {"any order, comments, empty and blank lines, blanks around words", keep,
         "P7 \r\n# made by hand\n\n  \t\nTUPLTYPE\t RGB \t\n MAXVAL 255\nDEPTH  3\r\nHEIGHT 1\n\tWIDTH 2 \nENDHDR \n" +
             pixels,
         plain, "", 0},
        {"leading zeros are decimal", keep, "P7\nWIDTH 02\nHEIGHT 01\nDEPTH 03\nMAXVAL 0255\nENDHDR\n" + pixels,
         plain, "", 0},
        {"a plus sign", keep, "P7\nWIDTH +2\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nENDHDR\n" + pixels, plain, "", 0},
        {"hints", keep, pam_header(2, 1, 3, 255, "RGB", color_comments({black, {9, 9, 9}})) + pixels,
         cel8(2, 1, {2, 1}) + kcf24({black, {9, 9, 9}, {5, 5, 5}}), "", 0},
        {"a hint after WIDTH, and one before P7", keep,
         color_comment(1, {9, 9, 9}) + "P7\nWIDTH 2\n" + color_comment(0, {5, 5, 5}) +
             "HEIGHT 1\nDEPTH 3\nMAXVAL 255\nENDHDR\n" + pixels,
         cel8(2, 1, {0, 1}) + kcf24({{5, 5, 5}, {9, 9, 9}}), "", 0},
        {"a long comment line", keep, "P7\n#" + std::string(3000, 'x') + "\nWIDTH 2\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nENDHDR\n" + pixels,
         plain, "", 0},
        {"a long run of blanks after the type", keep,
         "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB" + std::string(3000, ' ') + "\nENDHDR\n" + pixels,
         plain, "", 0},
    });
}

// Each bad PAM header is a header error, with nothing written.
TEST(PixfoldForms, BadPamHeaders)
{
    // The header is kept as whole lines, newline included, so that a case can leave one out,
    // double it or put another in its place while the rest stays good.
    const std::string w = "WIDTH 2\n";
    const std::string h = "HEIGHT 1\n";
    const std::string d = "DEPTH 3\n";
    const std::string m = "MAXVAL 255\n";
    // Goes with depth 3. The cases about DEPTH 0 and 65536 leave it out, so that the number alone
    // is at fault; those about RGB of depth 4 or 1 keep it, because the mismatch is what they
    // test.
    const std::string t = "TUPLTYPE RGB\n";
    const std::string end = "ENDHDR\n";
    // Follows the bad headers too, so that a header wrongly accepted would have its pixels and
    // show up as a written cell. None of these bytes is a newline, so they cannot end a header
    // line left open before them.
    const std::string pixels = rgb_bytes({{5, 5, 5}, {9, 9, 9}});
    std::vector<Case> cases;
    // 65536 is the first number past the limit of 65535. A word must match as a whole: the nine
    // letters of TUPLTYPES may not be cut to the known eight, and "R GB" may not be joined to RGB.
    // A named type fixes the depth, so RGB_ALPHA with 3 fails although 3 alone would be read as
    // RGB. A second line of the same word fails even when it repeats the same value.
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"no ENDHDR", "P7\n" + w + h + d + m + t},
        {"ENDHDR at the end without its newline", "P7\n" + w + h + d + m + t + "ENDHDR"},
        {"ENDHDR cut short", "P7\n" + w + h + d + m + t + "ENDHD\n"},
        {"junk after ENDHDR", "P7\n" + w + h + d + m + t + "ENDHDR x\n"},
        {"no WIDTH", "P7\n" + h + d + m + t + end},
        {"no HEIGHT", "P7\n" + w + d + m + t + end},
        {"no DEPTH", "P7\n" + w + h + m + t + end},
        {"no MAXVAL", "P7\n" + w + h + d + t + end},
        {"WIDTH twice", "P7\n" + w + w + h + d + m + t + end},
        {"HEIGHT twice", "P7\n" + w + h + h + d + m + t + end},
        {"DEPTH twice", "P7\n" + w + h + d + d + m + t + end},
        {"MAXVAL twice", "P7\n" + w + h + d + m + m + t + end},
        {"TUPLTYPE twice", "P7\n" + w + h + d + m + t + t + end},
        {"WIDTH 0", "P7\nWIDTH 0\n" + h + d + m + t + end},
        {"HEIGHT 0", "P7\n" + w + "HEIGHT 0\n" + d + m + t + end},
        {"DEPTH 0", "P7\n" + w + h + "DEPTH 0\n" + m + end},
        {"MAXVAL 0", "P7\n" + w + h + d + "MAXVAL 0\n" + t + end},
        {"WIDTH 65536", "P7\nWIDTH 65536\n" + h + d + m + t + end},
        {"HEIGHT 65536", "P7\n" + w + "HEIGHT 65536\n" + d + m + t + end},
        {"DEPTH 65536", "P7\n" + w + h + "DEPTH 65536\n" + m + end},
        {"MAXVAL 65536", "P7\n" + w + h + d + "MAXVAL 65536\n" + t + end},
        {"WIDTH negative", "P7\nWIDTH -2\n" + h + d + m + t + end},
        {"WIDTH without a number", "P7\nWIDTH\n" + h + d + m + t + end},
        {"WIDTH in hexadecimal", "P7\nWIDTH 0x2\n" + h + d + m + t + end},
        {"two numbers after WIDTH", "P7\nWIDTH 2 2\n" + h + d + m + t + end},
        // a line that fails must not be dropped and the header read on as if it were not there
        {"a letter after WIDTH's number, then a good WIDTH", "P7\nWIDTH 2 x\n" + w + h + d + m + t + end},
        {"RGB of depth 4", "P7\n" + w + h + "DEPTH 4\n" + m + t + end},
        {"RGB of depth 1", "P7\n" + w + h + "DEPTH 1\n" + m + t + end},
        {"GRAYSCALE of depth 3", "P7\n" + w + h + d + m + "TUPLTYPE GRAYSCALE\n" + end},
        {"BLACKANDWHITE of depth 2", "P7\n" + w + h + "DEPTH 2\n" + m + "TUPLTYPE BLACKANDWHITE\n" + end},
        {"RGB_ALPHA of depth 3", "P7\n" + w + h + d + m + "TUPLTYPE RGB_ALPHA\n" + end},
        {"GRAYSCALE_ALPHA of depth 1", "P7\n" + w + h + "DEPTH 1\n" + m + "TUPLTYPE GRAYSCALE_ALPHA\n" + end},
        {"depth 5 without a type", "P7\n" + w + h + "DEPTH 5\n" + m + end},
        {"an unknown type", "P7\n" + w + h + "DEPTH 4\n" + m + "TUPLTYPE CMYK\n" + end},
        {"a type in lower case", "P7\n" + w + h + d + m + "TUPLTYPE rgb\n" + end},
        {"a type with a blank inside", "P7\n" + w + h + d + m + "TUPLTYPE RGB ALPHA\n" + end},
        {"a known type split by a blank", "P7\n" + w + h + d + m + "TUPLTYPE R GB\n" + end},
        {"an empty type", "P7\n" + w + h + d + m + "TUPLTYPE \n" + end},
        {"an unknown word", "P7\n" + w + h + d + m + "COLORS 3\n" + t + end},
        {"a word longer than 8", "P7\n" + w + h + d + m + "TUPLTYPES RGB\n" + end},
        {"a word in lower case", "P7\n" + std::string("width 2\n") + h + d + m + t + end},
        {"a comment after a blank", "P7\n" + w + " # note\n" + h + d + m + t + end},
        {"a number after P7", "P7 2\n" + w + h + d + m + t + end},
        {"PNM numbers before P7", "2 1\nP7\n" + w + h + d + m + t + end},
    };
    // The cases differ in their header alone. The empty output means that the whole header is
    // checked before the cell's own header is written.
    for (const auto& b : bad)
        cases.push_back({b.first, keep, b.second + pixels, "", header_error, 255});
    run_cases(cases);
}

TEST(PixfoldForms, VerboseLinesOfPam)
{
    // Without -k the output is the cell alone, and the palette shows in the messages. The size
    // line gives maxval as the header has it, 1000, while the palette lines give scaled samples,
    // so 1000 appears there as 255. The hint holds entry 0 though no pixel uses it, which moves
    // the two pixels to 1 and 2.
    run_cases({
        {"hint, size and palette", {"-v"},
         pam_header(2, 1, 3, 1000, "RGB", color_comment(0, {9, 9, 9})) + be16_samples({0, 0, 0, 1000, 1000, 1000}),
         cel8(2, 1, {1, 2}),
         "input (ppm): *stdin*\n# color hint 0:   9   9   9\n2 x 1 1000\n# color:0 9 9 9\n"
         "# color:1 0 0 0\n# color:2 255 255 255\n",
         0},
        {"PBM shows maxval 1", {"-v"}, "P1\n1 1\n1\n", cel8(1, 1, {0}), "input (ppm): *stdin*\n1 x 1 1\n# color:0 0 0 0\n",
         0},
    });
}

}  // namespace
