// KiSS colour files and cells, and the palette comment lines, as bytes built in the tests.
#ifndef TESTS_KISS_BYTES_H
#define TESTS_KISS_BYTES_H

#include <string>
#include <vector>

#include "run_program.h"

struct Color {
    int red;
    int green;
    int blue;
};

inline const Color black{0, 0, 0};
inline const Color white{255, 255, 255};

inline std::string zeros(size_t n)
{
    return std::string(n, '\0');
}

// n copies of text one after the other.
inline std::string repeat(const std::string& text, long n)
{
    std::string result;
    for (long i = 0; i < n; ++i)
        result += text;
    return result;
}

// Palette indices as an 8-bit cell stores them: a byte each.
inline std::string indices8(const std::vector<int>& indices)
{
    std::string result;
    for (const int index : indices)
        result.push_back(static_cast<char>(index));
    return result;
}

// Palette indices as a row of a 4-bit cell stores them: two a byte, the first in the high half;
// an odd count leaves the last low half 0.
inline std::string indices4(const std::vector<int>& indices)
{
    std::string result;
    for (size_t x = 0; x < indices.size(); x += 2) {
        const int low = x + 1 < indices.size() ? indices[x + 1] : 0;
        result.push_back(static_cast<char>(indices[x] << 4 | low));
    }
    return result;
}

// One colour of 4-bit components in the 12-bit packing: red in the high and blue in the low
// half of the first byte, green in the low half of the second; its high half (spare) is not
// read.
inline std::string rgb12(int red, int green, int blue, int spare = 0)
{
    return bytes({red << 4 | blue, spare << 4 | green});
}

// Colours as the 24-bit layout stores them.
inline std::string rgb_bytes(const std::vector<Color>& colors)
{
    std::string result;
    for (const Color& c : colors)
        result += bytes({c.red, c.green, c.blue});
    return result;
}

// Header of a headered colour file; the colour bytes follow it.
inline std::string kcf_header(int bits, unsigned colors, unsigned groups, int mark = 16)
{
    return "KiSS" + bytes({mark, bits, 0, 0}) + le16(colors) + le16(groups) + zeros(20);
}

// One group of 24-bit colours: what pixfold -k writes.
inline std::string kcf24(const std::vector<Color>& colors)
{
    return kcf_header(24, static_cast<unsigned>(colors.size()), 1) + rgb_bytes(colors);
}

// Header of a headered cell; the pixel rows follow it.
inline std::string cel_header(int bits, unsigned width, unsigned height, unsigned x_offset,
                              unsigned y_offset, int mark = 32)
{
    return "KiSS" + bytes({mark, bits, 0, 0}) + le16(width) + le16(height) + le16(x_offset) +
           le16(y_offset) + zeros(16);
}

// A 32-bit cell's pixel as stored: blue, green, red, alpha.
inline std::string bgra(const Color& c, int alpha)
{
    return bytes({c.blue, c.green, c.red, alpha});
}

// The palette comment line pixspill writes, which pixfold reads as a colour hint.
inline std::string color_comment(int index, const Color& c)
{
    return "# color:" + std::to_string(index) + " " + std::to_string(c.red) + " " +
           std::to_string(c.green) + " " + std::to_string(c.blue) + "\n";
}

// The comment lines for entries 0, 1, 2, ... in turn.
inline std::string color_comments(const std::vector<Color>& colors)
{
    std::string result;
    for (size_t i = 0; i < colors.size(); ++i)
        result += color_comment(static_cast<int>(i), colors[i]);
    return result;
}

#endif
