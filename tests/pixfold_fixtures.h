// PPM inputs, colour files and the expected cells of pixfold, built from bytes in the tests.
#ifndef TESTS_PIXFOLD_FIXTURES_H
#define TESTS_PIXFOLD_FIXTURES_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace fold {

struct Color {
    int red;
    int green;
    int blue;
};

inline std::string zeros(size_t n)
{
    return std::string(n, '\0');
}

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

// The 8-bit cell pixfold writes: header at offset (0, 0), then one byte per pixel.
inline std::string cel8(unsigned width, unsigned height, const std::vector<int>& indices)
{
    std::string result = "KiSS" + bytes({32, 8, 0, 0}) + le16(width) + le16(height) + zeros(20);
    for (const int index : indices)
        result.push_back(static_cast<char>(index));
    return result;
}

// The palette comment line pixspill writes, which pixfold reads as a colour hint.
inline std::string hint(int index, const Color& c)
{
    return "# color:" + std::to_string(index) + " " + std::to_string(c.red) + " " +
           std::to_string(c.green) + " " + std::to_string(c.blue) + "\n";
}

inline std::string hints(const std::vector<Color>& colors)
{
    std::string result;
    for (size_t i = 0; i < colors.size(); ++i)
        result += hint(static_cast<int>(i), colors[i]);
    return result;
}

// A raw PPM of one-byte samples with the usual three header lines.
inline std::string ppm6(unsigned width, unsigned height, const std::vector<Color>& pixels,
                        const std::string& comments = {})
{
    return "P6\n" + comments + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
           rgb_bytes(pixels);
}

// A message as the program frames it.
inline std::string message(const std::string& text)
{
    return "\npixfold: " + text + "\a\n";
}

inline const std::string usage_text =
    "* pixfold $Revision: 1.3 $ *\n"
    "usage : pixfold [option...] [input.cel]\n"
    "option:\n"
    "  -c col.kcf  align color\n"
    "  -k col.kcf  output KISS color file\n";

inline RunResult run_fold(const TempFolder& folder, const std::vector<std::string>& args,
                          const std::string& input = {})
{
    RunOptions options;
    options.input = input;
    return run_program(PIXFOLD_PATH, args, folder.path, options);
}

// One run of pixfold with standard input and all it should show.
struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

inline void expect_run(const RunResult& got, const std::string& out, const std::string& err,
                       int status)
{
    EXPECT_EQ(got.out, out);
    EXPECT_EQ(got.err, err);
    EXPECT_EQ(got.status, status);
}

// Runs each case in a fresh folder, after files common to all of them are written there.
inline void run_cases(const std::vector<Case>& cases,
                      const std::vector<std::pair<std::string, std::string>>& files = {})
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        for (const auto& file : files)
            folder.write(file.first, file.second);
        expect_run(run_fold(folder, c.args, c.input), c.out, c.err, c.status);
    }
}

}  // namespace fold

#endif
