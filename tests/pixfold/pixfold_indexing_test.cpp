// Colour indexing: first appearance, the entries an align file or hints put first, the lowest
// index of an equal colour, and the 256-colour limit.
#include <gtest/gtest.h>

#include <random>

#include "pixfold/color_index.h"
#include "pixfold_fixtures.h"

using namespace fold;

namespace {

const Color red{255, 0, 0};
const Color green{0, 255, 0};
const Color blue{0, 0, 255};
// With "-k -" the colour file follows the cell on standard output, so one expected string,
// cel8(...) + kcf24(...), checks both the indices and the table.
const std::vector<std::string> keep{"-k", "-"};

const std::string too_many =
    message("over 256 colors!") + convert_error;

// Red equals i, so the colours differ for n up to 256; a larger n would leave the byte range.
// Green is 255 - i, so neither (0, 0, 0) nor (1, 1, 1) is among them, and the limit tests use
// those two as colours the table lacks.
std::vector<Color> distinct_colors(int n)
{
    std::vector<Color> colors;
    for (int i = 0; i < n; ++i)
        colors.push_back({i, 255 - i, (i * 7) & 0xFF});
    return colors;
}

std::vector<int> count_up(int n)
{
    std::vector<int> indices;
    for (int i = 0; i < n; ++i)
        indices.push_back(i);
    return indices;
}

TEST(PixfoldIndexing, OrderOfFirstAppearance)
{
    const Color c{10, 20, 30};
    run_cases({
        {"one colour twice", keep, ppm6(2, 1, {c, c}), cel8(2, 1, {0, 0}) + kcf24({c}), "", 0},
        {"red green red blue", keep, ppm6(4, 1, {red, green, red, blue}),
         cel8(4, 1, {0, 1, 0, 2}) + kcf24({red, green, blue}), "", 0},
        {"rows top to bottom", keep, ppm6(2, 2, {blue, blue, red, blue}),
         cel8(2, 2, {0, 0, 1, 0}) + kcf24({blue, red}), "", 0},
    });
}

TEST(PixfoldIndexing, TheAlignFileIndexWins)
{
    // Entry 5 is red; entries 1 and 3 repeat 0 and 2, so the lower of each pair is used.
    const std::vector<Color> align = {green, {1, 2, 3}, blue, {1, 2, 3}, blue, red};
    // (1, 2, 3) sits at 0 and 2 and (9, 9, 9) at 1 and 3, so the pixels 9 1 1 9 must give 1 0 0 1.
    const std::vector<Color> twice = {{1, 2, 3}, {9, 9, 9}, {1, 2, 3}, {9, 9, 9}};
    run_cases(
        {
            {"red gets 5, a new colour 6", {"-c", "a.kcf", "-k", "-"},
             ppm6(3, 1, {red, {4, 4, 4}, red}),
             cel8(3, 1, {5, 6, 5}) + kcf24({green, {1, 2, 3}, blue, {1, 2, 3}, blue, red, {4, 4, 4}}),
             "", 0},
            {"duplicates: the lowest index", {"-c", "twice.kcf"},
             ppm6(4, 1, {{9, 9, 9}, {1, 2, 3}, {1, 2, 3}, {9, 9, 9}}), cel8(4, 1, {1, 0, 0, 1}), "",
             0},
            {"duplicates in another order", {"-c", "a.kcf"}, ppm6(3, 1, {blue, {1, 2, 3}, blue}),
             cel8(3, 1, {2, 1, 2}), "", 0},
        },
        {{"a.kcf", kcf24(align)}, {"twice.kcf", kcf24(twice)}});
}

TEST(PixfoldIndexing, HintsRebuildTheFirstSixteenEntries)
{
    const std::vector<Color> sixteen = distinct_colors(16);
    // The first pixels are colours 15, 15, 3: by first appearance they would get 0 0 1, so the
    // expected 15 15 3 can come from the hints alone.
    const std::vector<int> order = {15, 15, 3, 0, 7, 7, 7, 12, 1, 2, 4, 5, 6, 8, 9, 10, 11, 13, 14, 0};
    std::vector<Color> pixels;
    for (const int k : order)
        pixels.push_back(sixteen[static_cast<size_t>(k)]);
    run_cases({
        {"sixteen hints", keep, ppm6(20, 1, pixels, color_comments(sixteen)),
         cel8(20, 1, order) + kcf24(sixteen), "", 0},
    });
}

TEST(PixfoldIndexing, AtMost256Colours)
{
    const std::vector<Color> all = distinct_colors(256);
    std::vector<Color> two_rows = all;
    two_rows.push_back({0, 0, 0});  // new: the 257th colour, first pixel of row 2
    // Fills row 2 up to its 256 pixels with a known colour, which leaves the 257th colour as the
    // one cause of failure.
    two_rows.resize(512, all[0]);
    std::vector<Color> hinted_full(256, {0, 0, 0});
    run_cases({
        {"exactly 256", keep, ppm6(256, 1, all), cel8(256, 1, count_up(256)) + kcf24(all), "", 0},
        {"the 257th fails; the rows before it stay", keep, ppm6(256, 2, two_rows),
         cel8(256, 2, count_up(256)), too_many, 255},
        {"a hint at 255 leaves no room", keep,
         ppm6(2, 1, {{0, 0, 0}, red}, color_comment(255, {0, 0, 0})), cel8(2, 1, {}), too_many, 255},
    });
}

TEST(PixfoldIndexing, AFullTableFromTheAlignFile)
{
    const std::vector<Color> all = distinct_colors(256);
    run_cases(
        {
            {"colours among them", {"-c", "full.kcf", "-k", "-"}, ppm6(3, 1, {all[255], all[0], all[128]}),
             cel8(3, 1, {255, 0, 128}) + kcf24(all), "", 0},
            {"any other colour fails", {"-c", "full.kcf"},
             ppm6(3, 1, {all[255], {1, 1, 1}, all[0]}), cel8(3, 1, {}),
             too_many, 255},
        },
        {{"full.kcf", kcf24(all)}});
}

// What the lookup must return: the cache, then a first-match search over palette.count
// entries, appending while there is room.
struct Linear {
    Rgb table[palette_size];
    int count = 0;
    // -1 marks an empty cache; without it the zeroed last would pass for a cached black.
    int last_index = -1;
    Rgb last{};
};

bool same(Rgb a, Rgb b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Returns -1 for a new colour when the table is full, before the cache is touched, so a refused
// colour is refused again when it repeats.
int linear_index(Linear& model, Rgb c)
{
    if (model.last_index != -1 && same(c, model.last))
        return model.last_index;
    int found = -1;
    for (int i = 0; i < model.count && found < 0; ++i)
        if (same(model.table[i], c))
            found = i;
    if (found < 0) {
        if (model.count >= palette_size)
            return -1;
        // The new entry overwrites whatever stale colour lay at count: from 40 entries, the colour
        // gets index 40 and count becomes 41.
        found = model.count++;
        model.table[found] = c;
    }
    model.last = c;
    model.last_index = found;
    return found;
}

// Tables with duplicates, stale entries beyond the palette's count and filling up to the limit.
TEST(PixfoldIndexing, LookupEqualsLinearFirstMatch)
{
    for (const int start_count : {0, 1, 40, 200, 255, 256}) {
        for (unsigned seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE("start count " + std::to_string(start_count) + ", seed " +
                         std::to_string(seed));
            std::mt19937 random(seed);
            std::vector<Rgb> pool;
            const uint8_t levels[] = {0, 1, 128, 255};
            // The base-4 digits of i pick the three levels, giving all 64 combinations: i = 27 has
            // digits 3, 2, 1 from the lowest, so (255, 128, 1).
            for (int i = 0; i < 64; ++i)
                pool.push_back({levels[i & 3], levels[(i >> 2) & 3], levels[(i >> 4) & 3]});
            // These bring the pool to 364 colours, more than the table holds, so that even a start
            // count of 0 can reach the limit.
            for (int i = 0; i < 300; ++i)
                pool.push_back({static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                static_cast<uint8_t>(random())});
            auto any = [&] { return pool[random() % pool.size()]; };

            // Static, so the same two objects serve all 48 rounds: start_color_index must leave
            // nothing findable from the round before.
            static Palette palette;
            static ColorIndex index;
            Linear model;
            // All 256 entries are filled, whatever the count. With a start count of 40, entries 40
            // to 255 hold pool colours that a lookup must not find.
            for (int i = 0; i < palette_size; ++i)
                palette.entries[i] = model.table[i] = any();
            palette.count = start_count;
            model.count = start_count;
            start_color_index(&index, &palette, 0, palette_size);

            Rgb pixel = any();
            for (int n = 0; n < 4000; ++n) {
                // About one pixel in three repeats the one before it, which exercises the cached
                // answer and, once the table is full, a repeated refusal.
                if (random() % 3 != 0)
                    pixel = any();
                const int want = linear_index(model, pixel);
                const uint8_t rgb[3] = {pixel.red, pixel.green, pixel.blue};
                uint8_t found = 0;
                // A return other than 1 means the pixel got no index; it becomes -1 to compare
                // with the model.
                const int got = index_pixels(&index, rgb, 1, &found) == 1 ? found : -1;
                ASSERT_EQ(got, want) << "pixel " << n;
            }
            // Equal indices alone would not show that new colours were stored in the palette, so
            // its count and live entries are compared too.
            ASSERT_EQ(palette.count, model.count);
            for (int i = 0; i < model.count; ++i)
                ASSERT_TRUE(same(palette.entries[i], model.table[i])) << "entry " << i;
        }
    }
}

}  // namespace
