// Colour files for pixpal's tests, built from bytes, and the program run on them.
#ifndef TESTS_PIXPAL_PIXPAL_FIXTURES_H
#define TESTS_PIXPAL_PIXPAL_FIXTURES_H

#include <string>
#include <vector>

#include "kiss_bytes.h"
#include "program_cases.h"
#include "run_program.h"

inline std::string pixpal_message(const std::string& text)
{
    return framed("pixpal", text);
}

// Entry i of group g of the 12-bit test files: red i, green g, blue 15 - i (4-bit samples).
inline std::string entry12(int g, int i)
{
    return rgb12(i % 16, g % 16, 15 - i % 16);
}

inline Color color12(int g, int i)
{
    return Color{i % 16 * 17, g % 16 * 17, (15 - i % 16) * 17};
}

// Groups of colors 12-bit entries, entry12's.
inline std::string groups12(int groups, int colors)
{
    std::string result;
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < colors; ++i)
            result += entry12(g, i);
    return result;
}

// A headerless file: 10 groups of 16.
inline std::string headerless_kcf()
{
    return groups12(10, 16);
}

// A headered 12-bit file of 4 groups of 16, as a set's day palette.
inline std::string day_kcf()
{
    return kcf_header(12, 16, 4) + groups12(4, 16);
}

// Entry i of group g of the 24-bit test files: samples no 12-bit file holds.
inline Color color24(int g, int i)
{
    return Color{i * 7 + 1, g * 50 + 3, 200 - i};
}

inline std::string kcf24_groups(int groups, int colors)
{
    std::string result = kcf_header(24, static_cast<unsigned>(colors), static_cast<unsigned>(groups));
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < colors; ++i)
            result += rgb_bytes({color24(g, i)});
    return result;
}

// The .gpl line of a colour.
inline std::string gpl_line(const Color& c, const std::string& name)
{
    char text[64];
    std::snprintf(text, sizeof text, "%3d %3d %3d\t", c.red, c.green, c.blue);
    return text + name + "\n";
}

inline RunResult run_pixpal(const std::vector<std::string>& args, const TempFolder& folder,
                            const std::string& input = {})
{
    RunOptions options;
    options.input = input;
    return run_program(PIXPAL_PATH, args, folder.path, options);
}

#endif
