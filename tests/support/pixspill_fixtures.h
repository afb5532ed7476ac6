// Colour files, cells and the expected output of pixspill, built from bytes in the tests.
#ifndef TESTS_PIXSPILL_FIXTURES_H
#define TESTS_PIXSPILL_FIXTURES_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kiss_bytes.h"
#include "program_cases.h"
#include "run_program.h"

namespace spill {

// The palette most tests load, with a colour 0 that is told apart from black.
inline const std::vector<Color> four_colors = {{9, 8, 7}, {255, 255, 255}, {0, 0, 0}, {10, 20, 30}};

// The PPM header pixspill writes: format line, palette comments, size line, maxval.
inline std::string ppm_head(const std::string& format, const std::vector<Color>& comments,
                            long width, long height)
{
    return format + "\n" + color_comments(comments) + std::to_string(width) + " " +
           std::to_string(height) + "\n255\n";
}

// The PAM header pixspill -t writes: format line, palette comments, then the header lines.
inline std::string pam_head(const std::vector<Color>& comments, long width, long height)
{
    return "P7\n" + color_comments(comments) + "WIDTH " + std::to_string(width) + "\nHEIGHT " +
           std::to_string(height) + "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
}

// PAM pixels of the given palette entries: entry 0 transparent, every other one opaque.
inline std::string pam_pixels(const std::vector<Color>& palette, const std::vector<int>& indices)
{
    std::string result;
    for (const int k : indices)
        result += rgb_bytes({palette[static_cast<size_t>(k)]}) + bytes({k == 0 ? 0 : 255});
    return result;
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
    return framed("pixspill", text);
}

// The message ending of a failed cell a.cel, which cell_case runs.
inline const std::string convert_error = message("``a.cel'' convert error!");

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

// Runs each case in a fresh folder, after files common to all of them are written there.
inline void run_cases(const std::vector<Case>& cases, const Files& files = {},
                      const RunOptions& options = {})
{
    run_program_cases(PIXSPILL_PATH, cases, files, options);
}

// A run on the cell a.cel with these bytes, named last on the command line after args.
inline Case cell_case(const char* what, std::vector<std::string> args, const std::string& cel,
                      const std::string& out, const std::string& err, int status)
{
    args.push_back("a.cel");
    return {what, args, "", out, err, status, {{"a.cel", cel}}};
}

}  // namespace spill

#endif
