// Colour files, cells and the expected output of pixspill, built from bytes in the tests.
#ifndef TESTS_PIXSPILL_FIXTURES_H
#define TESTS_PIXSPILL_FIXTURES_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace spill {

struct Color {
    int red;
    int green;
    int blue;
};

inline std::string zeros(size_t n)
{
    return std::string(n, '\0');
}

// Header of a headered colour file; the colour bytes follow it.
inline std::string kcf_header(int bits, unsigned colors, unsigned groups, int mark = 16)
{
    return "KiSS" + bytes({mark, bits, 0, 0}) + le16(colors) + le16(groups) + zeros(20);
}

// Colours as the 24-bit layout stores them.
inline std::string rgb_bytes(const std::vector<Color>& colors)
{
    std::string result;
    for (const Color& c : colors)
        result += bytes({c.red, c.green, c.blue});
    return result;
}

// One group of 24-bit colours.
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

// The palette most tests load, with a colour 0 that is told apart from black.
inline const std::vector<Color> four_colors = {{9, 8, 7}, {255, 255, 255}, {0, 0, 0}, {10, 20, 30}};

inline std::string comment_lines(const std::vector<Color>& colors)
{
    std::string result;
    for (size_t i = 0; i < colors.size(); ++i)
        result += "# color:" + std::to_string(i) + " " + std::to_string(colors[i].red) + " " +
                  std::to_string(colors[i].green) + " " + std::to_string(colors[i].blue) + "\n";
    return result;
}

// The PPM header pixspill writes: format line, palette comments, size line, maxval.
inline std::string ppm_head(const std::string& format, const std::vector<Color>& comments,
                            long width, long height)
{
    return format + "\n" + comment_lines(comments) + std::to_string(width) + " " +
           std::to_string(height) + "\n255\n";
}

// Raw pixels of the given palette entries.
inline std::string raw_pixels(const std::vector<Color>& palette, const std::vector<int>& indices)
{
    std::string result;
    for (const int k : indices)
        result += rgb_bytes({palette[static_cast<size_t>(k)]});
    return result;
}

// A message as the programs frame it.
inline std::string message(const std::string& text)
{
    return "\npixspill: " + text + "\a\n";
}

inline const std::string usage_text =
    "* pixspill $Revision: 1.3 $ *\n"
    "usage : pixspill [option...] [input.cel]\n"
    "option:\n"
    "  -a          ascii text output (P3)\n"
    "  -b          raw binary output (P6)\n"
    "  -c col.kcf  color file (default col.kcf)\n"
    "  -i          ignore offset-x,y\n";

inline RunResult run_spill(const TempFolder& folder, const std::vector<std::string>& args,
                       const std::string& input = {})
{
    RunOptions options;
    options.input = input;
    return run_program(PIXSPILL_PATH, args, folder.path, options);
}

// One run and all it should show.
struct Expected {
    std::string out;
    std::string err;
    int status;
};

inline void expect_run(const RunResult& got, const Expected& want)
{
    EXPECT_EQ(got.out, want.out);
    EXPECT_EQ(got.err, want.err);
    EXPECT_EQ(got.status, want.status);
}

}  // namespace spill

#endif
