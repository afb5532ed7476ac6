// -o: the transparent rows and columns at the picture's edges are cut and their numbers become
// the cell's offsets; nothing reaches standard output before the whole picture is read.
#include <gtest/gtest.h>

#include "pixfold_fixtures.h"

using namespace fold;

namespace {


// A picture drawn in characters: '.' is transparent (alpha 0), '+' nearly so (alpha 1: a
// palette cell takes it as transparent, a 32-bit cell keeps it), letters are opaque colours.
Color color_of(char c)
{
    switch (c) {
    case 'a':
        return {200, 10, 10};
    case 'b':
        return {10, 200, 10};
    case 'c':
        return {10, 10, 200};
    case 'd':
        return {90, 90, 90};
    case '+':
        return {50, 60, 70};
    default:
        return black;
    }
}

int alpha_of(char c)
{
    return c == '.' ? 0 : c == '+' ? 1 : 255;
}

std::string rgba_picture(const std::vector<std::string>& rows)
{
    std::string pixels;
    for (const std::string& row : rows)
        for (const char c : row)
            pixels += bytes({color_of(c).red, color_of(c).green, color_of(c).blue, alpha_of(c)});
    return pam_header(static_cast<unsigned>(rows[0].size()), static_cast<unsigned>(rows.size()), 4,
                      255, "RGB_ALPHA") +
           pixels;
}

// The same without alpha: '.' is black, the picture's first colour, so it gets index 0.
std::string p6_picture(const std::vector<std::string>& rows)
{
    std::vector<Color> pixels;
    for (const std::string& row : rows)
        for (const char c : row)
            pixels.push_back(color_of(c));
    return ppm6(static_cast<unsigned>(rows[0].size()), static_cast<unsigned>(rows.size()), pixels);
}

std::string cel8_at(unsigned width, unsigned height, unsigned x, unsigned y,
                    const std::vector<int>& indices)
{
    return cel_header(8, width, height, x, y) + indices8(indices);
}

std::string cel4_at(unsigned width, unsigned x, unsigned y, const std::vector<std::vector<int>>& rows)
{
    std::string cell = cel_header(4, width, static_cast<unsigned>(rows.size()), x, y);
    for (const std::vector<int>& row : rows)
        cell += indices4(row);
    return cell;
}

std::string pixels32(const std::string& row)
{
    std::string result;
    for (const char c : row)
        result += bgra(color_of(c), alpha_of(c));
    return result;
}

const std::vector<std::string> o{"-o"};

TEST(PixfoldVisible, MarginsCutIntoTheOffsets)
{
    run_cases({
        {"every side", o, rgba_picture({".....", "..a..", ".ab..", "....."}),
         cel8_at(2, 2, 1, 1, {0, 1, 1, 2}), "", 0},
        {"left only", o, rgba_picture({"..ab", "...a"}), cel8_at(2, 2, 2, 0, {1, 2, 0, 1}), "", 0},
        {"right only", o, rgba_picture({"ab..", "b..."}), cel8_at(2, 2, 0, 0, {1, 2, 2, 0}), "", 0},
        {"top only", o, rgba_picture({"...", "...", "a.b"}), cel8_at(3, 1, 0, 2, {1, 0, 2}), "", 0},
        {"bottom only", o, rgba_picture({"a.b", ".c.", "..."}),
         cel8_at(3, 2, 0, 0, {1, 0, 2, 0, 3, 0}), "", 0},
        {"none", o, rgba_picture({"a..", "..b"}), cel8_at(3, 2, 0, 0, {1, 0, 0, 0, 0, 2}), "", 0},
        {"inner transparent rows and columns stay", o, rgba_picture({".....", ".a...", ".....", "...b."}),
         cel8_at(3, 3, 1, 1, {1, 0, 0, 0, 0, 0, 0, 0, 2}), "", 0},
        {"nothing visible: the whole picture at (0, 0)", o, rgba_picture({"...", "..."}),
         cel8_at(3, 2, 0, 0, {0, 0, 0, 0, 0, 0}), "", 0},
        {"one visible pixel", o, rgba_picture({"...", "..d"}), cel8_at(1, 1, 2, 1, {1}), "", 0},
        {"alpha 1 is transparent in a palette cell", o, rgba_picture({"+..", ".a+"}),
         cel8_at(1, 1, 1, 1, {1}),
         message("``*stdin*'' pixels of partial alpha: 2 made transparent, 0 opaque!"), 0},
        {"without alpha: index 0, the first colour, is the margin", o,
         p6_picture({"....", ".ab.", "...."}), cel8_at(2, 1, 1, 1, {1, 2}), "", 0},
        {"without alpha: a hint gives entry 0", o,
         ppm6(3, 1, {black, color_of('a'), color_of('b')}, color_comment(0, color_of('b'))),
         cel8_at(2, 1, 0, 0, {1, 2}), "", 0},
        {"without -o the margins stay", {}, rgba_picture({"...", ".a."}),
         cel8_at(3, 2, 0, 0, {0, 0, 0, 0, 1, 0}), "", 0},
        {"-v: the offset after the size", {"-o", "-v"}, rgba_picture({"...", "..a"}),
         cel8_at(1, 1, 2, 1, {1}),
         "input (ppm): *stdin*\n3 x 2 255\noffset: 2 1\n# color:0 0 0 0\n# color:1 200 10 10\n", 0},
        {"-v: nothing visible is offset 0 0", {"-o", "-v", "-d", "32"}, rgba_picture({".."}),
         cel_header(32, 2, 1, 0, 0, 33) + pixels32(".."),
         "input (ppm): *stdin*\n2 x 1 255\noffset: 0 0\n", 0},
    });
}

// Cut columns move the nibble phase of a 4-bit row: an odd left cut repacks every byte, and
// the padding half of an odd width stays 0.
TEST(PixfoldVisible, FourBitCutsRepack)
{
    const std::vector<std::string> d4{"-o", "-d", "4"};
    run_cases({
        {"odd left, odd width", d4, rgba_picture({".abc...", ".c.a..."}),
         cel4_at(3, 1, 0, {{1, 2, 3}, {3, 0, 1}}), "", 0},
        {"odd left, even width", d4, rgba_picture({"...abcd.", "...d..a."}),
         cel4_at(4, 3, 0, {{1, 2, 3, 4}, {4, 0, 0, 1}}), "", 0},
        {"even left, odd width", d4, rgba_picture({"..abc..", "..c.b.."}),
         cel4_at(3, 2, 0, {{1, 2, 3}, {3, 0, 2}}), "", 0},
        {"odd left, a byte fewer", d4, rgba_picture({".abc", ".c.a"}),
         cel4_at(3, 1, 0, {{1, 2, 3}, {3, 0, 1}}), "", 0},
        {"even left, odd width, a byte fewer", d4, rgba_picture({"ab..", "..c."}),
         cel4_at(3, 0, 0, {{1, 2, 0}, {0, 0, 3}}), "", 0},
        {"odd left, width 1", d4, rgba_picture({"....", ".a..", "...."}), cel4_at(1, 1, 1, {{1}}), "", 0},
        {"a row cut at both ends and top", d4, rgba_picture({".......", "..abcd.", "...b..."}),
         cel4_at(4, 2, 1, {{1, 2, 3, 4}, {0, 2, 0, 0}}), "", 0},
    });
}

// In a 32-bit cell alpha 0 is transparent and any other alpha visible; a picture without alpha
// has nothing to cut.
TEST(PixfoldVisible, ThirtyTwoBitCuts)
{
    const std::vector<std::string> d32{"-o", "-d", "32"};
    run_cases({
        {"alpha 0 cut, alpha 1 kept", d32, rgba_picture({".....", ".+a..", "..b..", "....."}),
         cel_header(32, 2, 2, 1, 1, 33) + pixels32("+a") + pixels32(".b"), "", 0},
        {"without alpha nothing is cut", d32, p6_picture({"..", ".a"}),
         cel_header(32, 2, 2, 0, 0, 33) + bgra(black, 255) + bgra(black, 255) + bgra(black, 255) +
             bgra(color_of('a'), 255),
         "", 0},
    });
}

// Rows wider than the eight bytes the edge search takes at a time, with visible pixels at
// every phase of those steps: the box is the one around them.
TEST(PixfoldVisible, WideRowsFindTheirEdges)
{
    for (const int left : {1, 7, 8, 9, 15, 16, 17}) {
        for (const int right : {left + 1, left + 8, left + 13, left + 24}) {
            const int width = right + (left % 5);
            std::vector<std::string> rows(4, std::string(static_cast<size_t>(width), '.'));
            rows[1][static_cast<size_t>(left)] = 'a';
            rows[2][static_cast<size_t>(right - 1)] = 'b';
            std::vector<int> cut(static_cast<size_t>(2 * (right - left)), 0);
            cut[0] = 1;
            cut.back() = 2;
            run_cases({{"visible from column", o, rgba_picture(rows),
                        cel8_at(static_cast<unsigned>(right - left), 2, static_cast<unsigned>(left), 1, cut),
                        "", 0}});
        }
    }
}

// With -o standard output stays empty on every failure: the messages are those without it.
TEST(PixfoldVisible, FailuresLeaveStandardOutputEmpty)
{
    PIX_NEEDS_POSIX("a library preloaded into a run (LD_PRELOAD)");
    std::vector<Color> seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen.push_back({i, 0, 0});
    const std::string whole = rgba_picture({"..", ".a"});
    run_cases({
        {"the last row cut short", o, whole.substr(0, whole.size() - 1), "", convert_error, 255},
        {"the 17th colour of a 4-bit cell", {"-o", "-d", "4"}, ppm6(17, 1, seventeen), "",
         message("over 16 colors!") + convert_error, 255},
        {"a sample above maxval", o, "P6\n1 2\n200\n" + bytes({1, 2, 3, 201, 0, 0}), "",
         convert_error, 255},
        {"a bad header", o, "P6\n0 1\n255\n", "", message("``*stdin*'' ppm header read error!"), 255},
    });
    // A temporary file that does not read back: every fseek fails, through a preloaded shim.
    RunOptions seek_fails;
    seek_fails.environment = preloading(FAILING_FSEEK_PATH);
    const std::string seek_error = message("temporary file error!") + convert_error;
    run_program_cases(PIXFOLD_PATH, {
        {"no read-back, 8 bits", o, whole, "", seek_error, 255},
        {"no read-back, 4 bits", {"-o", "-d", "4"}, whole, "", seek_error, 255},
        {"no read-back, 32 bits", {"-o", "-d", "32"}, whole, "", seek_error, 255},
        {"no read-back of whole rows", o, rgba_picture({"..", "ab"}), "", seek_error, 255},
    }, {}, seek_fails);
}

}  // namespace
