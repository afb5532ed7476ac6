// PPM inputs, colour files and the expected cells of pixfold, built from bytes in the tests.
#ifndef TESTS_PIXFOLD_FIXTURES_H
#define TESTS_PIXFOLD_FIXTURES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kiss_bytes.h"
#include "program_cases.h"
#include "run_program.h"

namespace fold {

// The 8-bit cell pixfold writes: header at offset (0, 0), then one byte per pixel.
inline std::string cel8(unsigned width, unsigned height, const std::vector<int>& indices)
{
    return cel_header(8, width, height, 0, 0) + indices8(indices);
}

// A raw PPM of one-byte samples with the usual three header lines.
inline std::string ppm6(unsigned width, unsigned height, const std::vector<Color>& pixels,
                        const std::string& comments = {})
{
    return "P6\n" + comments + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
           rgb_bytes(pixels);
}

// A PAM header with its lines in the usual order; an empty type leaves out TUPLTYPE.
inline std::string pam_header(unsigned width, unsigned height, int depth, int maxval,
                              const std::string& type, const std::string& comments = {})
{
    return "P7\n" + comments + "WIDTH " + std::to_string(width) + "\nHEIGHT " +
           std::to_string(height) + "\nDEPTH " + std::to_string(depth) + "\nMAXVAL " +
           std::to_string(maxval) + "\n" + (type.empty() ? "" : "TUPLTYPE " + type + "\n") +
           "ENDHDR\n";
}

// A colour with its alpha, for RGB_ALPHA pictures.
struct Rgba {
    Color color;
    int alpha;
};

// Raw RGBA samples of one byte each.
inline std::string rgba_bytes(const std::vector<Rgba>& pixels)
{
    std::string result;
    for (const Rgba& p : pixels)
        result += bytes({p.color.red, p.color.green, p.color.blue, p.alpha});
    return result;
}

// Samples of two bytes each, the most significant first.
inline std::string be16_samples(const std::vector<int>& samples)
{
    std::string result;
    for (const int v : samples)
        result += bytes({v >> 8, v & 0xFF});
    return result;
}

// A message as the program frames it.
inline std::string message(const std::string& text)
{
    return framed("pixfold", text);
}

// The two message endings of a picture read from standard input.
inline const std::string header_error = message("``*stdin*'' ppm header read error!");
inline const std::string convert_error = message("``*stdin*'' convert error!");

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

// Runs each case in a fresh folder, after files common to all of them are written there.
inline void run_cases(const std::vector<Case>& cases, const Files& files = {})
{
    run_program_cases(PIXFOLD_PATH, cases, files);
}

// The program as a shell word, for the tests that run it through a shell.
inline const std::string pixfold_word = "'" PIXFOLD_PATH "'";

// What a file that -k is to replace holds before the run.
inline const std::string old_bytes = "colours kept from before";

// The names in a folder, sorted: what a run left there.
inline std::vector<std::string> names_in(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace fold

// The two-colour picture the driver tests run: red then blue, its cell and its colour file.
namespace fold::red_blue {

inline const Color red{255, 0, 0};
inline const Color blue{0, 0, 255};
inline const std::string picture = ppm6(2, 1, {red, blue});
inline const std::string cell = cel8(2, 1, {0, 1});
inline const std::string colors = kcf24({red, blue});

}  // namespace fold::red_blue

#endif
