// -d: the depth of the cell pixfold writes. 4-bit rows two pixels a byte with their padding
// half, the 16-colour limit with and without the indices of a colour file or hints, 32-bit
// pixels of colour and scaled alpha, and the words -d refuses.
#include <gtest/gtest.h>

#include "pixfold_fixtures.h"

using namespace fold;

namespace {

const Color red{255, 0, 0};

Color grey(int g)
{
    return {g, g, g};
}

// n colours, all different: grey levels 10, 20, ...
std::vector<Color> greys(int n)
{
    std::vector<Color> colors;
    for (int i = 0; i < n; ++i)
        colors.push_back(grey(10 * (i + 1)));
    return colors;
}

// A 4-bit cell at offset (0, 0), its indices given row by row.
std::string cel4(unsigned width, const std::vector<std::vector<int>>& rows)
{
    std::string cell = cel_header(4, width, static_cast<unsigned>(rows.size()), 0, 0);
    for (const std::vector<int>& row : rows)
        cell += indices4(row);
    return cell;
}

std::vector<int> counting(int n)
{
    std::vector<int> indices;
    for (int i = 0; i < n; ++i)
        indices.push_back(i);
    return indices;
}

// The headerless layout of 160 colours: colour i is the grey i (the 12-bit packing cannot hold
// most of them, so these are 4-bit components, grey (i % 16) * 17 in red, i / 16 in blue).
std::string headerless_160()
{
    std::string packed;
    for (int i = 0; i < 160; ++i)
        packed += rgb12(i % 16, 0, i / 16);
    return packed;
}

Color headerless_color(int i)
{
    return {(i % 16) * 17, 0, (i / 16) * 17};
}

TEST(PixfoldDepth, WordsOfMinusD)
{
    const std::string picture = ppm6(1, 1, {red});
    run_cases({
        {"8 is the default cell", {"-d", "8"}, picture, cel8(1, 1, {0}), "", 0},
        {"-d as the last word is ignored", {"-d"}, picture, cel8(1, 1, {0}), "", 0},
        {"a later -d overrides", {"-d", "32", "-d", "8"}, picture, cel8(1, 1, {0}), "", 0},
        {"a later good word overrides a bad one", {"-d", "x", "-d", "4"}, picture,
         cel4(1, {{0}}), "", 0},
        {"5", {"-d", "5"}, picture, "", message("bad cell depth ``5''!"), 255},
        {"08", {"-d", "08"}, picture, "", message("bad cell depth ``08''!"), 255},
        {"4 bits", {"-d", "4bits"}, picture, "", message("bad cell depth ``4bits''!"), 255},
        {"empty", {"-d", ""}, picture, "", message("bad cell depth ``''!"), 255},
        {"checked before the colour file is loaded", {"-v", "-c", "none.kcf", "-d", "16"}, picture,
         "", message("bad cell depth ``16''!"), 255},
        {"-k with -d 32: no palette", {"-d", "32", "-k", "out.kcf"}, picture, "",
         message("no palette to write with -d 32!"), 255},
        {"-k - with -d 32", {"-k", "-", "-d", "32"}, picture, "",
         message("no palette to write with -d 32!"), 255},
        {"-k with -d 32 after a bad word is the bad word", {"-d", "3", "-k", "out.kcf"}, picture,
         "", message("bad cell depth ``3''!"), 255},
    });
}

// Two pixels a byte, the left one high; a row of odd width ends with a 0 half and the next row
// starts on a whole byte.
TEST(PixfoldDepth, FourBitRows)
{
    const std::vector<Color> c = greys(6);
    run_cases({
        {"even width", {"-d", "4", "-k", "-"}, ppm6(4, 1, {c[0], c[1], c[2], c[3]}),
         cel4(4, {{0, 1, 2, 3}}) + kcf24({c[0], c[1], c[2], c[3]}), "", 0},
        {"odd width: the padding half", {"-d", "4"}, ppm6(3, 2, {c[0], c[1], c[2], c[3], c[4], c[5]}),
         cel4(3, {{0, 1, 2}, {3, 4, 5}}), "", 0},
        {"width 1", {"-d", "4"}, ppm6(1, 3, {c[5], c[4], c[5]}), cel4(1, {{0}, {1}, {0}}), "", 0},
        {"with alpha: 0 transparent, the rest from 1", {"-d", "4"},
         pam_header(3, 1, 4, 255, "RGB_ALPHA") + rgba_bytes({{c[0], 255}, {c[1], 0}, {c[2], 255}}),
         cel4(3, {{1, 0, 2}}), "", 0},
    });
}

// The 16th colour fits and the 17th fails as the 257th does for 8 bits; the rows before it
// stay on standard output. Entries of -c or hints at 16 and up are colours the cell cannot
// hold once a pixel needs one; a -c file of 160 colours is fine while every pixel's colour is
// found below 16.
TEST(PixfoldDepth, SixteenColoursAndNoMore)
{
    const std::vector<Color> c = greys(17);
    const std::vector<Color> sixteen(c.begin(), c.begin() + 16);
    const std::string over = message("over 16 colors!") + convert_error;
    std::vector<Rgba> opaque15;
    for (int i = 0; i < 15; ++i)
        opaque15.push_back({c[i], 255});
    std::vector<Rgba> opaque16 = opaque15;
    opaque16.push_back({c[15], 255});
    opaque15.push_back({black, 0});
    const std::string from_set_low = ppm6(3, 1, {headerless_color(15), headerless_color(0), headerless_color(7)});
    run_cases(
        {
            {"16 colours", {"-d", "4"}, ppm6(16, 1, sixteen), cel4(16, {counting(16)}), "", 0},
            {"the 17th in the second row", {"-d", "4"},
             ppm6(16, 2, [&] {
                 std::vector<Color> p = sixteen;
                 p.insert(p.end(), sixteen.begin(), sixteen.end());
                 p[20] = c[16];
                 return p;
             }()),
             cel_header(4, 16, 2, 0, 0) + indices4(counting(16)), over, 255},
            {"8 bits take the 17th", {}, ppm6(17, 1, c), cel8(17, 1, counting(17)), "", 0},
            {"with alpha 15 opaque colours fit", {"-d", "4"},
             pam_header(16, 1, 4, 255, "RGB_ALPHA") + rgba_bytes(opaque15),
             cel4(16, {[] {
                 std::vector<int> i = counting(16);
                 i.erase(i.begin());
                 i.push_back(0);
                 return i;
             }()}),
             "", 0},
            {"with alpha the 16th opaque colour fails", {"-d", "4"},
             pam_header(16, 1, 4, 255, "RGB_ALPHA") + rgba_bytes(opaque16),
             cel_header(4, 16, 1, 0, 0), over, 255},
            {"-c of 160: colours found below 16", {"-d", "4", "-c", "set.kcf"}, from_set_low,
             cel4(3, {{15, 0, 7}}), "", 0},
            {"-c of 160: a colour found at 16", {"-d", "4", "-c", "set.kcf"},
             ppm6(2, 1, {headerless_color(3), headerless_color(16)}), cel_header(4, 2, 1, 0, 0),
             over, 255},
            {"-c of 160: a colour found at 159", {"-d", "4", "-c", "set.kcf"},
             ppm6(1, 1, {headerless_color(159)}), cel_header(4, 1, 1, 0, 0), over, 255},
            {"-c of 160: a new colour would be 160", {"-d", "4", "-c", "set.kcf"},
             ppm6(2, 1, {headerless_color(1), white}), cel_header(4, 2, 1, 0, 0), over, 255},
            {"-c of 160 at 8 bits: 16 and the new 160", {"-c", "set.kcf"},
             ppm6(2, 1, {headerless_color(16), white}), cel8(2, 1, {16, 160}), "", 0},
            {"a hint at 16", {"-d", "4"},
             ppm6(2, 1, {white, red}, color_comment(0, white) + color_comment(16, red)),
             cel_header(4, 2, 1, 0, 0), over, 255},
            {"hints below 16 and a new colour after them", {"-d", "4"},
             ppm6(2, 1, {red, white}, color_comment(0, white) + color_comment(14, black)),
             cel4(2, {{15, 0}}), "", 0},
        },
        {{"set.kcf", headerless_160()}});
}

// Blue, green, red and alpha a pixel under file mark 33; colours scaled as always, alpha scaled
// to 0..255 with translucency kept, 255 without an alpha plane. No palette takes part.
TEST(PixfoldDepth, ThirtyTwoBitPixels)
{
    const Color a{10, 20, 30};
    const Color b{200, 100, 50};
    const auto cel32 = [](unsigned width, unsigned height, const std::string& pixels) {
        return cel_header(32, width, height, 0, 0, 33) + pixels;
    };
    run_cases(
        {
            {"P6: opaque", {"-d", "32"}, ppm6(2, 1, {a, b}), cel32(2, 1, bgra(a, 255) + bgra(b, 255)),
             "", 0},
            {"RGB_ALPHA: translucent alpha kept", {"-d", "32"},
             pam_header(4, 1, 4, 255, "RGB_ALPHA") +
                 rgba_bytes({{a, 0}, {a, 1}, {b, 128}, {b, 255}}),
             cel32(4, 1, bgra(a, 0) + bgra(a, 1) + bgra(b, 128) + bgra(b, 255)), "", 0},
            {"RGB_ALPHA maxval 1000: v * 255 / maxval", {"-d", "32"},
             pam_header(3, 1, 4, 1000, "RGB_ALPHA") +
                 be16_samples({1000, 0, 0, 1, 0, 1000, 0, 499, 0, 0, 1000, 1000}),
             cel32(3, 1, bgra(red, 0) + bgra({0, 255, 0}, 127) + bgra({0, 0, 255}, 255)), "", 0},
            {"RGB_ALPHA maxval 15", {"-d", "32"},
             pam_header(2, 1, 4, 15, "RGB_ALPHA") + bytes({15, 8, 0, 7, 1, 1, 1, 15}),
             cel32(2, 1, bgra({255, 136, 0}, 119) + bgra({17, 17, 17}, 255)), "", 0},
            {"GRAYSCALE_ALPHA", {"-d", "32"},
             pam_header(2, 1, 2, 255, "GRAYSCALE_ALPHA") + bytes({9, 64, 99, 255}),
             cel32(2, 1, bgra(grey(9), 64) + bgra(grey(99), 255)), "", 0},
            {"PGM", {"-d", "32"}, "P5\n2 1\n255\n" + bytes({3, 250}),
             cel32(2, 1, bgra(grey(3), 255) + bgra(grey(250), 255)), "", 0},
            {"P3", {"-d", "32"}, "P3\n1 2\n15\n15 0 8\n1 2 3\n",
             cel32(1, 2, bgra({255, 0, 136}, 255) + bgra({17, 34, 51}, 255)), "", 0},
            {"hints and -c give no indices, any number of colours", {"-d", "32", "-c", "a.kcf"},
             ppm6(3, 1, {a, b, white}, color_comment(0, b)),
             cel32(3, 1, bgra(a, 255) + bgra(b, 255) + bgra(white, 255)), "", 0},
            {"-v: no palette listed", {"-d", "32", "-v"}, ppm6(1, 1, {a}), cel32(1, 1, bgra(a, 255)),
             "input (ppm): *stdin*\n1 x 1 255\n", 0},
            {"a short row", {"-d", "32"}, ppm6(2, 2, {a, b, a}),
             cel32(2, 2, bgra(a, 255) + bgra(b, 255)), convert_error, 255},
        },
        {{"a.kcf", kcf24({b, a})}});
}

// 300 colours: no limit for 32 bits, and the rows are those of the colours.
TEST(PixfoldDepth, ThirtyTwoBitsHaveNoColourLimit)
{
    std::vector<Color> colors;
    std::string pixels;
    for (int i = 0; i < 300; ++i) {
        colors.push_back({i % 256, i / 256, 7});
        pixels += bgra(colors.back(), 255);
    }
    run_cases({
        {"300 colours", {"-d", "32"}, ppm6(300, 1, colors),
         cel_header(32, 300, 1, 0, 0, 33) + pixels, "", 0},
        {"8 bits refuse them", {}, ppm6(300, 1, colors), cel_header(8, 300, 1, 0, 0),
         message("over 256 colors!") + convert_error, 255},
    });
}

}  // namespace
