// The PPM header as pixfold reads it: number lines, format and comment lines, colour hints.
// Every case writes the palette after the cell (-k -), so the hints show in the output.
#include <gtest/gtest.h>

#include "pixfold_fixtures.h"

using namespace fold;

namespace {

// Puts many spellings of a PNM header before a few fixed pixels and states the cell, palette,
// messages and status that pixfold must give. The header is read line by line: numbers are
// gathered as width, height and maxval, in that order and over as many lines as it takes, while
// hint comments fill palette entries on the way. Pixel data starts right after the line that
// completes maxval. A misread header therefore shows as another size, other indices or another
// palette. A refused header writes nothing.
const Color grey{7, 7, 7};
// Not black, because entries below a hint are filled with black: with a hint for entry 1 this
// colour must be found at 1 and cannot match entry 0 by chance.
const Color five{5, 5, 5};
const std::vector<std::string> keep{"-k", "-"};


// The 4 x 3 grey picture and what it becomes, for the header layouts that all mean 4 3 255.
const std::string grey_pixels = rgb_bytes(std::vector<Color>(12, grey));
// Width and height differ on purpose. A 3 x 4 picture would take the same 36 bytes, but the size
// in the cell's header would give the swap away.
const std::string grey_cell = cel8(4, 3, std::vector<int>(12, 0)) + kcf24({grey});

// A 1 x 1 picture of colour five after the given header lines; with no hints it is index 0.
std::string five_after(const std::string& header)
{
    // The header must end with the newline of its last line, since the three pixel bytes are put
    // straight after it.
    return header + rgb_bytes({five});
}
// The sign that no hint was taken: a hint accepted from the header would add an entry or move this
// colour away from 0.
const std::string five_cell = cel8(1, 1, {0}) + kcf24({five});

TEST(PixfoldHeader, NumbersInAnyGroupingAfterTheFormatLine)
{
    // A 0 is skipped wherever it stands and fills no place: "0", "4 00 3", "0 255" still gives 4,
    // 3, 255. The line that completes maxval is read to its end before the pixels begin, so a 0 or
    // a '#' with text may follow there. The format line need not come first; a width read before
    // it is kept.
    run_cases({
        {"one line", keep, "P6\n4 3 255\n" + grey_pixels, grey_cell, "", 0},
        {"size then maxval", keep, "P6\n4 3\n255\n" + grey_pixels, grey_cell, "", 0},
        {"one per line", keep, "P6\n4\n3\n255\n" + grey_pixels, grey_cell, "", 0},
        {"a leading 0 passed over", keep, "P6\n0 4 3 255\n" + grey_pixels, grey_cell, "", 0},
        {"zeros anywhere", keep, "P6\n0\n4 00 3\n0 255\n" + grey_pixels, grey_cell, "", 0},
        {"plus sign", keep, "P6\n4 +3 +255\n" + grey_pixels, grey_cell, "", 0},
        {"a 0 after maxval", keep, "P6\n4 3 255 0\n" + grey_pixels, grey_cell, "", 0},
        {"tabs, CRs and empty lines", keep, "P6\r\n\n\t4\t3 \r\n\n255\r\n" + grey_pixels, grey_cell,
         "", 0},
        {"VT and FF are blanks too", keep, "P6\n\v4\f3\n255\n" + grey_pixels, grey_cell, "", 0},
        {"comments between numbers", keep, "P6\n4\n# a note\n3\n#\n255\n" + grey_pixels,
         grey_cell, "", 0},
        {"format line between numbers", keep, "4\nP6\n3 255\n" + grey_pixels, grey_cell, "", 0},
        {"'#' ends a number line", keep, "P6\n4 3 # 5 5\n255#x\n" + grey_pixels, grey_cell, "",
         0},
    });
}

// Header numbers are decimal whatever their leading zeros; a hexadecimal prefix is no number.
TEST(PixfoldHeader, NumbersAreDecimal)
{
    // As an octal number 0255 would be 173, and the grey 7 would scale to 10. 09 is maxval 9, so
    // the sample 8 becomes 8 * 255 / 9 = 226, rounded down, and 9 becomes 255. 0x0 must fail too:
    // it may not pass as one of the zeros that are skipped.
    run_cases({
        {"leading zeros", keep, "P6\n04 003\n0255\n" + grey_pixels, grey_cell, "", 0},
        {"8 and 9 after a 0", keep, "P6\n4 3\n09\n" + rgb_bytes(std::vector<Color>(12, {9, 8, 0})),
         cel8(4, 3, std::vector<int>(12, 0)) + kcf24({{255, 226, 0}}), "", 0},
        {"0x4", keep, "P6\n0x4 3\n255\n" + grey_pixels, "", header_error, 255},
        {"0X4", keep, "P6\n0X4 3\n255\n" + grey_pixels, "", header_error, 255},
        {"0x0", keep, "P6\n4 3\n0x0 255\n" + grey_pixels, "", header_error, 255},
        {"0xff for maxval", keep, "P6\n4 3\n0xff\n" + grey_pixels, "", header_error, 255},
    });
}

// A format line may carry some or all of the numbers, read as a number line is.
TEST(PixfoldHeader, NumbersOnTheFormatLine)
{
    // The character after the format digit already belongs to the numbers, so P64 3 255 is P6 with
    // 4, 3, 255, and P60 has a 0 to skip. In "P6 9 9" followed by "4 3 255" the 9s are the size
    // and 4 is maxval, which leaves 3 and 255 as surplus, and the header fails. With all three
    // numbers but no rows the header is good: the cell's header is written first, and the error
    // comes from the missing pixels.
    run_cases({
        {"all three", keep, "P6 4 3 255\n" + grey_pixels, grey_cell, "", 0},
        {"width only", keep, "P6 4\n3 255\n" + grey_pixels, grey_cell, "", 0},
        {"size, maxval below", keep, "P6\t4 3\r\n255\n" + grey_pixels, grey_cell, "", 0},
        {"'#' ends them", keep, "P6 4 # 5 5\n3 255\n" + grey_pixels, grey_cell, "", 0},
        {"a comment only", keep, "P6 # four by three\n4 3 255\n" + grey_pixels, grey_cell, "", 0},
        {"text rows", keep, "P3 2 1 255\n1 2 3 4 5 6\n", cel8(2, 1, {0, 1}) + kcf24({{1, 2, 3}, {4, 5, 6}}),
         "", 0},
        {"all three and no rows", keep, "P6 4 3 255\n", cel8(4, 3, {}),
         convert_error, 255},
        {"a letter", keep, "P6x\n4 3 255\n" + grey_pixels, "", header_error, 255},
        {"a number glued to the format", keep, "P64 3 255\n" + grey_pixels, grey_cell, "", 0},
        {"1 x 1 glued to the format", keep, "P61 1 255\n" + rgb_bytes({five}), five_cell, "", 0},
        // Glued or not, the rest of the line is a number line: a 0 is passed over, a sign is
        // the number's, a '#' ends the numbers (and is no hint).
        {"a 0 glued to the format", keep, "P60 1 1 255\n" + rgb_bytes({five}), five_cell, "", 0},
        {"a sign glued to the format", keep, "P6+1 1 255\n" + rgb_bytes({five}), five_cell, "", 0},
        {"a '#' glued to the format", keep, "P6#\n1 1 255\n" + rgb_bytes({five}), five_cell, "", 0},
        {"a hint glued to the format is none", keep, "P6# color:0 1 2 3\n1 1 255\n" + rgb_bytes({five}),
         five_cell, "", 0},
        {"a minus glued to the format", keep, "P6-1 1 255\n" + rgb_bytes({five}), "", header_error, 255},
        {"a letter glued to the format", keep, "P6x 4 3 255\n" + grey_pixels, "", header_error, 255},
        {"a comma", keep, "P6 4,3 255\n" + grey_pixels, "", header_error, 255},
        {"a fourth number", keep, "P6 4 3 255 7\n" + grey_pixels, "", header_error, 255},
        {"more numbers than the lines below need", keep, "P6 9 9\n4 3 255\n" + grey_pixels, "",
         header_error, 255},
    });
}

TEST(PixfoldHeader, FailsOnAnyOtherFormatOrAnEndBeforeMaxval)
{
    // P7 is a known format, but its header is made of words, so the line "4 3" fails there. In the
    // last case the 0 is skipped and not taken as a maxval of 0: the input ends with the third
    // number still awaited.
    run_cases({
        {"P0", keep, "P0\n4 3\n255\n" + grey_pixels, "", header_error, 255},
        {"P8", keep, "P8\n4 3\n255\n" + grey_pixels, "", header_error, 255},
        {"PF", keep, "PF\n4 3\n255\n" + grey_pixels, "", header_error, 255},
        {"P7 with PNM numbers", keep, "P7\n4 3\n255\n" + grey_pixels, "", header_error, 255},
        {"a lone P", keep, "P\n4 3\n255\n" + grey_pixels, "", header_error, 255},
        {"empty input", keep, "", "", header_error, 255},
        {"no maxval", keep, "P6\n4 3\n", "", header_error, 255},
        {"only comments", keep, "P6\n# color:0 1 2 3\n", "", header_error, 255},
        {"zeros do not count", keep, "P6\n4 3 0\n", "", header_error, 255},
    });
}

// Nothing on a number line is dropped unread: junk and numbers beyond maxval fail the header.
TEST(PixfoldHeader, FailsOnJunkAndSurplusNumbers)
{
    // Where pixels follow, a laxer reading would succeed and show as a cell: 25A cut to 25 is a
    // maxval that the sample 7 fits under, and 4a cut to 4 gives the right width. A sign without
    // digits is junk as well and may not count as a 0 to be skipped.
    run_cases({
        {"letter", keep, "P6\n4 3 x\n255\n", "", header_error, 255},
        {"letter glued to a number", keep, "P6\n4x3\n255\n", "", header_error, 255},
        // a and A are digits of value 10, which ends a decimal number
        {"hex digit after a decimal one", keep, "P6\n4a 3\n255\n" + grey_pixels, "", header_error,
         255},
        {"upper-case hex digit in maxval", keep, "P6\n4 3\n25A\n" + grey_pixels, "", header_error,
         255},
        {"comma", keep, "P6\n4,3\n255\n", "", header_error, 255},
        {"decimal point", keep, "P6\n4 3\n255.0\n", "", header_error, 255},
        {"0x without digits", keep, "P6\n0x 4 3\n255\n", "", header_error, 255},
        {"sign alone", keep, "P6\n- 4 3\n255\n", "", header_error, 255},
        {"a lower-case format line", keep, "p6\n4 3\n255\n", "", header_error, 255},
        {"blank before P", keep, " P6\n4 3\n255\n", "", header_error, 255},
        {"four numbers", keep, "P6\n4 3 255 255\n" + grey_pixels, "", header_error, 255},
        {"a second number beside maxval", keep, "P6\n4 3\n255 7\n" + grey_pixels, "",
         header_error, 255},
    });
}

TEST(PixfoldHeader, SizesAndMaxvalMustLieIn1To65535)
{
    // The range must be checked on the full value, before it is stored in anything narrower. 65537
    // cut to 16 bits would be 1, and six bytes follow, enough for one pixel of two-byte samples,
    // so that the picture could otherwise be read. The huge number does not fit in 64 bits either
    // and must fail, not wrap round to some usable width.
    run_cases({
        {"width 65536", keep, "P6\n65536 1\n255\n", "", header_error, 255},
        {"height 65536", keep, "P6\n1 65536\n255\n", "", header_error, 255},
        {"maxval 65536", keep, "P6\n1 1\n65536\n", "", header_error, 255},
        {"hex 0x10000", keep, "P6\n0x10000 1\n255\n", "", header_error, 255},
        {"huge", keep, "P6\n99999999999999999999999 1\n255\n", "", header_error, 255},
        {"negative width", keep, "P6\n-4 3\n255\n", "", header_error, 255},
        {"negative height", keep, "P6\n4 -3\n255\n", "", header_error, 255},
        {"negative maxval", keep, "P6\n1 1\n-255\n", "", header_error, 255},
        {"65537, which 16 bits would make 1", keep, "P6\n1 1\n65537\n" + bytes({0, 1, 0, 1, 0, 1}),
         "", header_error, 255},
    });
}

// A header line is one line whatever its length: no piece of it is read as a line of its own.
TEST(PixfoldHeader, LongLinesStayWhole)
{
    // The hint names entry 1, so entry 0 is black and the pixel gets index 1; without the hint it
    // would be 0.
    const std::string five_hinted = cel8(1, 1, {1}) + kcf24({black, five});
    // The '#' and 510 letters make 511 characters. A reader taking that many at a time would see
    // "2 2 255" as a new line of numbers and make the picture 2 x 2. In the hint case the piece
    // holding "color:1" would likewise be parted from its '#'.
    run_cases({
        {"numbers after 510 comment characters", keep,
         five_after("P6\n#" + std::string(510, 'x') + "2 2 255\n1 1\n255\n"), five_cell, "", 0},
        {"blanks before the numbers", keep, five_after("P6\n" + std::string(2000, ' ') + "1 1\n255\n"),
         five_cell, "", 0},
        {"hint after 600 blanks", keep,
         five_after("P6\n#" + std::string(600, ' ') + "color:1 5 5 5\n1 1\n255\n"), five_hinted, "",
         0},
    });
}

TEST(PixfoldHeader, ColourHints)
{
    const std::string five_at_1 = cel8(1, 1, {1}) + kcf24({black, five});
    // Stands for the whole table of 256 entries: a hint for 255 makes the palette's count 256, so
    // all the black entries below it are written as well.
    std::vector<Color> top(256, black);
    top[255] = five;
    // An index fills its own entry and makes the count one more than itself. After a hint for 2
    // the count is 3: black is found at 0, the lowest of the two black entries, and 1, 1, 1 is
    // appended at 3. Samples keep their low 8 bits, so 261, -251 and 517 all become 5. A hint is
    // still taken between the width and the height, since the header is not complete there.
    run_cases({
        {"the five-line example", keep,
         "P6\n" + color_comment(0, black) + color_comment(1, white) + "2 1\n255\n" + rgb_bytes({white, black}),
         cel8(2, 1, {1, 0}) + kcf24({black, white}), "", 0},
        {"entries below a hint read as black", keep,
         "P6\n" + color_comment(2, {9, 9, 9}) + "3 1\n255\n" + rgb_bytes({{9, 9, 9}, black, {1, 1, 1}}),
         cel8(3, 1, {2, 0, 3}) + kcf24({black, black, {9, 9, 9}, {1, 1, 1}}), "", 0},
        {"blank forms", keep, five_after("P6\n#\t color: 1\t5  5 5\r\n1 1\n255\n"), five_at_1, "", 0},
        {"no blank before color:", keep, five_after("P6\n#color:1 5 5 5\n1 1\n255\n"), five_at_1,
         "", 0},
        {"text after the four numbers", keep, five_after("P6\n# color:1 5 5 5 and so on\n1 1\n255\n"),
         five_at_1, "", 0},
        {"samples cut to 8 bits", keep, five_after("P6\n# color:1 261 -251 517\n1 1\n255\n"),
         five_at_1, "", 0},
        {"index 255 fills the table", keep, five_after("P6\n# color:255 5 5 5\n1 1\n255\n"),
         cel8(1, 1, {255}) + kcf24(top), "", 0},
        {"a hint after the width", keep, five_after("P6\n1\n# color:1 5 5 5\n1 255\n"), five_at_1,
         "", 0},
    });
}

TEST(PixfoldHeader, CommentsThatAreNotHintsChangeNothing)
{
    // Hints must fit on their line: in "numbers over two lines" the second line "9 9" is read as
    // width and height, the next 1 as maxval, and the 1 after it is surplus, so the header fails.
    // The index 4294967296 is 2 to the 32nd and would become 0 if cut to 32 bits, putting 9, 9, 9
    // at entry 0 and the pixel at 1.
    run_cases({
        {"free text", keep, five_after("P6\n# made by hand\n1 1\n255\n"), five_cell, "", 0},
        {"three numbers", keep, five_after("P6\n# color:1 9 9\n1 1\n255\n"), five_cell, "", 0},
        {"a word for a number", keep, five_after("P6\n# color:1 9 x 9\n1 1\n255\n"), five_cell, "",
         0},
        {"another word", keep, five_after("P6\n# colour:1 9 9 9\n1 1\n255\n"), five_cell, "", 0},
        {"upper case", keep, five_after("P6\n# COLOR:1 9 9 9\n1 1\n255\n"), five_cell, "", 0},
        {"blank before the colon", keep, five_after("P6\n# color :1 9 9 9\n1 1\n255\n"), five_cell,
         "", 0},
        {"numbers over two lines", keep, five_after("P6\n# color:1 9\n9 9\n1 1\n255\n"), "",
         header_error, 255},
        {"index 256", keep, five_after("P6\n# color:256 9 9 9\n1 1\n255\n"), five_cell, "", 0},
        {"index -1", keep, five_after("P6\n# color:-1 9 9 9\n1 1\n255\n"), five_cell, "", 0},
        {"index beyond int", keep, five_after("P6\n# color:4294967296 9 9 9\n1 1\n255\n"),
         five_cell, "", 0},
        {"'#' after a number is no hint", keep, five_after("P6\n1 1 # color:0 9 9 9\n255\n"),
         five_cell, "", 0},
    });
}

// Hints in pixspill's order rebuild the table; a later lower index lowers the palette's count, and
// new colours are appended from there over the old entries.
TEST(PixfoldHeader, ALaterLowerHintLowersTheCount)
{
    const Color c10{10, 10, 10};
    const Color c20{20, 20, 20};
    const Color c30{30, 30, 30};
    const Color c40{40, 40, 40};
    const Color c50{50, 50, 50};
    // The four hints make the count 4; the one for entry 1 then stores c50 there and lowers the
    // count to 2. c30 is no longer within the count, so it is appended at 2; c10 and c50 are found
    // at 0 and 1; c20, replaced by c50, is appended at 3 over c40. The indices are thus 2, 0, 1,
    // 3, and c40 is gone from the palette.
    run_cases({
        {"lowered to 2", keep,
         "P6\n" + color_comments({c10, c20, c30, c40}) + color_comment(1, c50) + "4 1\n255\n" +
             rgb_bytes({c30, c10, c50, c20}),
         cel8(4, 1, {2, 0, 1, 3}) + kcf24({c10, c50, c30, c20}), "", 0},
    });
}

TEST(PixfoldHeader, HintsAreIgnoredWithAnAlignFile)
{
    const Color nine{9, 9, 9};
    // The colour file puts five at entry 0. If the hint for entry 0 were taken, nine would replace
    // it and the first pixel would get 0; as it is ignored, nine is new and is appended at 1. The
    // second case has no -k, so its palette shows in the messages alone, where the colour file is
    // named before the picture.
    run_cases(
        {
            {"-c", {"-c", "a.kcf", "-k", "-"},
             "P6\n" + color_comment(0, nine) + "2 1\n255\n" + rgb_bytes({nine, five}),
             cel8(2, 1, {1, 0}) + kcf24({five, nine}), "", 0},
            {"-c -v writes no hint line", {"-v", "-c", "a.kcf"},
             "P6\n" + color_comment(0, nine) + "2 1\n255\n" + rgb_bytes({nine, five}), cel8(2, 1, {1, 0}),
             "input (kcf): a.kcf\ninput (ppm): *stdin*\n2 x 1 255\n# color:0 5 5 5\n"
             "# color:1 9 9 9\n",
             0},
        },
        {{"a.kcf", kcf24({five})}});
}

TEST(PixfoldHeader, VerboseLines)
{
    // Hint lines come before the size line, because hints are reported as the header is read and
    // the size once it is complete. The comment with three numbers is no hint and gets no line.
    // Hint samples are padded to three places, palette samples are not. In the second case maxval
    // never arrives, so the error follows the input line directly.
    run_cases({
        {"hints, size and palette", {"-v"},
         "P6\n" + color_comment(0, black) + color_comment(1, white) + "# color:7 1 2\n2 1\n255\n" +
             rgb_bytes({white, {1, 22, 133}}),
         cel8(2, 1, {1, 2}),
         "input (ppm): *stdin*\n# color hint 0:   0   0   0\n# color hint 1: 255 255 255\n"
         "2 x 1 255\n# color:0 0 0 0\n# color:1 255 255 255\n# color:2 1 22 133\n",
         0},
        {"no size line after a failed header", {"-v"}, "P6\n4 3\n", "",
         "input (ppm): *stdin*\n" + header_error, 255},
    });
}

}  // namespace
