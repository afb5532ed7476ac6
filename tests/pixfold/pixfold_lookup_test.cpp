// The row lookup as pixfold runs it: rows of long runs, where a pixel like the one before is
// not looked up, and rows whose colours change at random, where every pixel is; neighbours
// that differ in one channel only must never share an index.
#include <gtest/gtest.h>

#include <random>

#include "pixfold_fixtures.h"

using namespace fold;

namespace {

bool same(const Color& a, const Color& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Colours in groups of four: a grey and the three that differ from it by 1 in one channel.
// Black comes first, so that the first pixel is one the empty cache must not match.
std::vector<Color> near_colors()
{
    std::vector<Color> colors;
    for (int level = 0; level < 250; level += 25) {
        colors.push_back({level, level, level});
        colors.push_back({level, level, level + 1});
        colors.push_back({level, level + 1, level});
        colors.push_back({level + 1, level, level});
    }
    return colors;
}

// Rows of 600 pixels: runs of 20 to 80 (nearly every pixel repeats the one before, so the
// next row is read as runs too), and noise rows of any colour at each pixel. Each run takes a
// colour that differs from the run before in one channel, mostly blue. The runs cross the
// ends of blocks of 16 pixels at every offset.
std::vector<Color> picture(const std::vector<Color>& pool, const std::string& rows)
{
    std::mt19937 random(9);
    std::vector<Color> pixels;
    size_t color = 0;
    for (const char kind : rows) {
        for (int x = 0; x < 600;) {
            if (kind == 'n') {
                pixels.push_back(pool[random() % pool.size()]);
                ++x;
                continue;
            }
            const int run = 20 + static_cast<int>(random() % 61);
            for (int i = 0; i < run && x < 600; ++i, ++x)
                pixels.push_back(pool[color]);
            const size_t group = color / 4 * 4;
            // From the grey to the one with blue + 1 and back, or now and then another channel
            // or another grey.
            const unsigned step = random() % 8;
            if (step < 5)
                color = color == group ? group + 1 : group;
            else if (step < 7)
                color = group + 1 + (color - group) % 3;
            else
                color = (color + 4) % pool.size();
        }
    }
    return pixels;
}

// What the lookup must give: the lowest index of an equal colour in the table, or the colour
// appended.
std::vector<int> first_match(std::vector<Color>& table, const std::vector<Color>& pixels)
{
    std::vector<int> indices;
    for (const Color& p : pixels) {
        size_t i = 0;
        while (i < table.size() && !same(table[i], p))
            ++i;
        if (i == table.size())
            table.push_back(p);
        indices.push_back(static_cast<int>(i));
    }
    return indices;
}

TEST(PixfoldLookup, RunsAndNoiseOfNearColoursGetTheirFirstMatch)
{
    const std::vector<Color> pool = near_colors();
    // Runs first and after noise, two rows each, so that both kinds of row are read both ways.
    const std::vector<Color> pixels = picture(pool, "rrrnnrrnrrn");
    const unsigned height = static_cast<unsigned>(pixels.size() / 600);

    std::vector<Color> table;
    const std::vector<int> fresh = first_match(table, pixels);
    const std::vector<Color> found = table;

    // An align file holding part of the pool twice, in another order: the lower copy wins.
    std::vector<Color> align;
    for (size_t i = 0; i < pool.size(); i += 3)
        align.push_back(pool[pool.size() - 1 - i]);
    const size_t half = align.size();
    for (size_t i = 0; i < half; ++i)
        align.push_back(align[i]);
    table = align;
    const std::vector<int> aligned = first_match(table, pixels);

    run_cases(
        {
            {"empty table", {"-k", "-"}, ppm6(600, height, pixels),
             cel8(600, height, fresh) + kcf24(found), "", 0},
            {"align file with duplicates", {"-c", "a.kcf", "-k", "-"}, ppm6(600, height, pixels),
             cel8(600, height, aligned) + kcf24(table), "", 0},
        },
        {{"a.kcf", kcf24(align)}});
}

}  // namespace
