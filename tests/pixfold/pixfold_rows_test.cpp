// Pixel rows: raw one- and two-byte samples, text samples, scaling to 0..255, wide rows and
// the rows that fail the conversion.
#include <gtest/gtest.h>

#include "pixfold_fixtures.h"

using namespace fold;

namespace {

const std::vector<std::string> keep{"-k", "-"};

// Every case is a 2 x 1 picture: its cell header, and then indices 0 1 unless it failed.
const std::string head = cel8(2, 1, {});
std::string two_colors(const Color& a, const Color& b)
{
    return cel8(2, 1, {0, 1}) + kcf24({a, b});
}

TEST(PixfoldRows, RawSamplesScaledToMaxval)
{
    run_cases({
        {"maxval 255 keeps 129..255", keep, "P6\n2 1\n255\n" + bytes({129, 200, 255, 0, 1, 128}),
         two_colors({129, 200, 255}, {0, 1, 128}), "", 0},
        {"maxval 15: 15 is 255, 8 is 136", keep, "P6\n2 1\n15\n" + bytes({15, 8, 0, 1, 2, 14}),
         two_colors({255, 136, 0}, {17, 34, 238}), "", 0},
        {"maxval 1", keep, "P6\n2 1\n1\n" + bytes({1, 0, 1, 0, 1, 0}),
         two_colors({255, 0, 255}, {0, 255, 0}), "", 0},
        {"maxval 100 truncates", keep, "P6\n2 1\n100\n" + bytes({50, 99, 100, 1, 2, 3}),
         two_colors({127, 252, 255}, {2, 5, 7}), "", 0},
        {"maxval 254", keep, "P6\n2 1\n254\n" + bytes({254, 127, 1, 253, 0, 2}),
         two_colors({255, 127, 1}, {253, 0, 2}), "", 0},
    });
}

// From maxval 256 up a sample is two bytes, the most significant first.
// Two-byte samples (maxval above 255) are scaled with rounding, (v * 255 + maxval / 2) /
// maxval, as netpbm scales them; these cases pinned truncation before, (255, 127, 0) and (1,
// 254, 0) at 65535, (255, 127, 0) and (254, 0, 1) at 256, (255, 127, 0) at 1000. One below
// v * 257 is v, as a 16-bit export of an 8-bit colour may give.
TEST(PixfoldRows, TwoByteSamples)
{
    run_cases({
        {"maxval 65535", keep,
         "P6\n2 1\n65535\n" + bytes({0xFF, 0xFF, 0x80, 0x00, 0x00, 0xFF, 0x01, 0x01, 0xFE, 0xFF, 0, 0}),
         two_colors({255, 128, 1}, {1, 254, 0}), "", 0},
        {"maxval 256", keep, "P6\n2 1\n256\n" + bytes({1, 0, 0, 128, 0, 1, 0, 255, 0, 0, 0, 2}),
         two_colors({255, 128, 1}, {254, 0, 2}), "", 0},
        {"maxval 1000", keep, "P6\n2 1\n1000\n" + bytes({3, 232, 1, 244, 0, 0, 0, 4, 0, 8, 0, 12}),
         two_colors({255, 128, 0}, {1, 2, 3}), "", 0},
        {"one below v * 257", keep,
         "P6\n2 1\n65535\n" + bytes({0x7F, 0x7E, 0x00, 0x00, 0xFE, 0xFD, 0x01, 0x00, 0x00, 0x80, 0xFF, 0xFE}),
         two_colors({127, 0, 254}, {1, 0, 255}), "", 0},
        {"a row of one-byte samples is short", keep, "P6\n2 1\n1000\n" + bytes({1, 2, 3, 4, 5, 6}),
         head, convert_error, 255},
        {"a sample above maxval", keep,
         "P6\n2 1\n1000\n" + bytes({3, 232, 3, 233, 0, 0, 0, 4, 0, 8, 0, 12}), head, convert_error,
         255},
        {"65535 above maxval 65534", keep,
         "P6\n2 1\n65534\n" + bytes({0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0}), head,
         convert_error, 255},
    });
}

TEST(PixfoldRows, RawRowsThatFail)
{
    run_cases({
        {"one byte short", keep, "P6\n2 1\n255\n" + bytes({1, 2, 3, 4, 5}), head, convert_error,
         255},
        {"no rows", keep, "P6\n2 1\n255\n", head, convert_error, 255},
        {"a second row missing", keep, "P6\n1 2\n255\n" + bytes({1, 2, 3}), cel8(1, 2, {0}),
         convert_error, 255},
        {"one-byte sample above maxval 15", keep, "P6\n2 1\n15\n" + bytes({15, 15, 15, 16, 0, 0}),
         head, convert_error, 255},
        {"the byte after maxval's line is pixel data", keep, "P6\n2 1\n255\n\n" + bytes({1, 2, 3, 4, 5}),
         two_colors({10, 1, 2}, {3, 4, 5}), "", 0},
    });
}

// P3 and headers without a format line carry decimal samples between blanks.
TEST(PixfoldRows, TextSamples)
{
    run_cases({
        {"P3", keep, "P3\n2 1\n255\n255 0 0\n0 0 255\n", two_colors({255, 0, 0}, {0, 0, 255}), "", 0},
        {"no format line", keep, "2 1\n255\n1 2 3 4 5 6\n", two_colors({1, 2, 3}, {4, 5, 6}), "",
         0},
        {"every blank", keep, "P3\n2 1\n255\n 1\t2\r\n3\n\n 004 5  6\t",
         two_colors({1, 2, 3}, {4, 5, 6}), "", 0},
        // The blanks of the header, as netpbm takes them between samples too.
        {"VT and FF", keep, "P3\n2 1\n255\n1\v2\f3 4 5 6\f", two_colors({1, 2, 3}, {4, 5, 6}), "",
         0},
        // netpbm and ImageMagick refuse it too: "6" may be what is left of "60".
        {"the last sample cut off by the end of the file", keep, "P3\n2 1\n255\n1 2 3 4 5 6",
         head, convert_error, 255},
        {"maxval 15", keep, "P3\n2 1\n15\n15 8 0 1 2 14\n", two_colors({255, 136, 0}, {17, 34, 238}),
         "", 0},
        // Rounded as raw two-byte samples are; truncated, it was (255, 127, 0).
        {"maxval 65535", keep, "P3\n2 1\n65535\n65535 32768 255 257 65278 0\n",
         two_colors({255, 128, 1}, {1, 254, 0}), "", 0},
        {"a missing sample", keep, "P3\n2 1\n255\n1 2 3 4 5\n", head, convert_error, 255},
        {"a word", keep, "P3\n2 1\n255\n1 2 3 4 x 6\n", head, convert_error, 255},
        {"a letter after digits", keep, "P3\n2 1\n255\n1 2 3 4 5a 6\n", head, convert_error, 255},
        {"a sign", keep, "P3\n2 1\n255\n1 2 3 4 -5 6\n", head, convert_error, 255},
        {"a decimal point", keep, "P3\n2 1\n255\n1 2 3 4 5.0 6\n", head, convert_error, 255},
        {"above maxval", keep, "P3\n2 1\n15\n1 2 3 4 16 6\n", head, convert_error, 255},
        {"far above maxval", keep, "P3\n2 1\n65535\n1 2 3 4 99999999999999999999 6\n", head,
         convert_error, 255},
        {"a second row missing", keep, "P3\n1 2\n255\n1 2 3\n", cel8(1, 2, {0}), convert_error,
         255},
    });
}

// Rows of any width up to 65535, and tall pictures of one-pixel rows.
TEST(PixfoldRows, WideAndTallPictures)
{
    for (const unsigned width : {1281u, 4000u, 65535u}) {
        SCOPED_TRACE(width);
        std::vector<Color> pixels;
        std::vector<int> indices;
        for (unsigned x = 0; x < width; ++x) {
            const int k = static_cast<int>(x / 1000 % 3);
            pixels.push_back({k, 0, 0});
            indices.push_back(k);
        }
        pixels.back() = {9, 9, 9};
        indices.back() = width > 2000 ? 3 : 2;
        TempFolder folder;
        folder.write("wide.ppm", ppm6(width, 2, pixels) + rgb_bytes(pixels));
        std::vector<int> two_rows = indices;
        two_rows.insert(two_rows.end(), indices.begin(), indices.end());
        expect_run(run_fold(folder, {"wide.ppm"}), cel8(width, 2, two_rows), "", 0);
    }
    TempFolder folder;
    folder.write("tall.ppm", ppm6(1, 65535, std::vector<Color>(65535, {3, 3, 3})));
    expect_run(run_fold(folder, {"tall.ppm"}), cel8(1, 65535, std::vector<int>(65535, 0)), "", 0);
}

}  // namespace
