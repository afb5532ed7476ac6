// pixfold -u of an indexed PNG: an intact palette is trusted (each pixel keeps the PNG's index,
// the artist's choice among entries of one colour), a palette reordered, shifted or replaced
// lets the colour decide; without -c only pixspill -p's shape of palette is taken, and a fold
// that changes the index of most of the old cell's pixels says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pixfold_fixtures.h"
#include "png_support.h"

using namespace fold;

namespace {

// 16 colours: white at 0 and 8, one brown at 5 and 9, the rest apart.
std::vector<Color> group0()
{
    std::vector<Color> colors;
    for (int i = 0; i < 16; ++i)
        colors.push_back({i * 15, 100 + i, 200 - i * 9});
    colors[0] = colors[8] = white;
    colors[5] = colors[9] = {170, 85, 51};
    return colors;
}

// The hair cell, 6 x 3 at (2, 1), and its drawing with the offset: 8 x 4 indices.
const std::vector<std::vector<int>> hair_rows = {
    {0, 5, 9, 9, 5, 0}, {0, 8, 0, 5, 9, 0}, {0, 9, 8, 8, 5, 0}};

std::string hair_cell(const std::vector<std::vector<int>>& rows = hair_rows)
{
    std::string cell = cel_header(4, 6, 3, 2, 1);
    for (const auto& row : rows)
        cell += indices4(row);
    return cell;
}

std::vector<int> drawn(const std::vector<std::vector<int>>& rows)
{
    std::vector<int> indices(8, 0);
    for (const auto& row : rows) {
        indices.push_back(0);
        indices.push_back(0);
        indices.insert(indices.end(), row.begin(), row.end());
    }
    return indices;
}

// An 8-bit indexed PNG of the palette (alphas beside it, tRNS up to the last below 255) and
// the indices, width pixels a row.
std::string indexed_png(unsigned width, const std::vector<Color>& colors,
                        const std::vector<int>& alphas, const std::vector<int>& indices)
{
    std::string plte;
    for (const Color& c : colors)
        plte += bytes({c.red, c.green, c.blue});
    std::string trns;
    size_t last = 0;
    for (size_t k = 0; k < alphas.size(); ++k)
        if (alphas[k] != 255)
            last = k + 1;
    for (size_t k = 0; k < last; ++k)
        trns += bytes({alphas[k]});
    std::string raw;
    const unsigned height = static_cast<unsigned>(indices.size()) / width;
    for (unsigned y = 0; y < height; ++y) {
        raw += bytes({0});
        for (unsigned x = 0; x < width; ++x)
            raw += bytes({indices[y * width + x]});
    }
    return pngtest::signature + pngtest::ihdr(width, height, 8, 3) + pngtest::chunk("PLTE", plte) +
           (trns.empty() ? "" : pngtest::chunk("tRNS", trns)) +
           pngtest::chunk("IDAT", pngtest::stored_zlib(raw)) + pngtest::iend;
}

// pixspill -p's shape: the palette in order, entry 0 transparent.
std::vector<int> entry0_clear(size_t n)
{
    std::vector<int> alphas(n, 255);
    alphas[0] = 0;
    return alphas;
}

// The palette reversed, entry k at 15 - k, and the indices with it.
std::vector<Color> reversed(std::vector<Color> colors)
{
    std::reverse(colors.begin(), colors.end());
    return colors;
}

std::vector<int> reversed_indices(std::vector<int> indices)
{
    for (int& i : indices)
        i = 15 - i;
    return indices;
}

// The edit: the first row's index 9 set to 5, the same brown in the colour file's group.
std::vector<std::vector<int>> edited_rows()
{
    std::vector<std::vector<int>> rows = hair_rows;
    rows[0][2] = 5;
    return rows;
}

TEST(PixfoldTrustedPalette, AnIntactPaletteKeepsTheEditorsIndex)
{
    const std::vector<Color> colors = group0();
    const std::string edited = indexed_png(8, colors, entry0_clear(16), drawn(edited_rows()));
    const Files files = {{"hair.cel", hair_cell()}, {"hair.kcf", kcf24(colors)}};
    run_cases(
        {
            {"without -c", {"-u", "hair.cel"}, edited, hair_cell(edited_rows()), "", 0},
            {"with -c", {"-c", "hair.kcf", "-u", "hair.cel"}, edited, hair_cell(edited_rows()), "", 0},
            // A colour file that lacks the last two colours draws 14 and 15 black: a PNG
            // index of black there is trusted as well.
            {"past the colour file's colours", {"-c", "k14.kcf", "-k", "-", "-u", "o15.cel"},
             indexed_png(2, [&] {
                 std::vector<Color> c(colors.begin(), colors.begin() + 14);
                 c.push_back(black);
                 c.push_back(black);
                 return c;
             }(), entry0_clear(16), {15, 14}),
             cel_header(4, 2, 1, 0, 0) + indices4({15, 14}) +
                 kcf24(std::vector<Color>(colors.begin(), colors.begin() + 14)),
             "", 0,
             {{"k14.kcf", kcf24(std::vector<Color>(colors.begin(), colors.begin() + 14))},
              {"o15.cel", cel_header(4, 2, 1, 0, 0) + indices4({15, 1})}}},
        },
        files);
}

// A palette that is not the colour file's at every index lets the colour decide, for every
// pixel: reversed (an editor sorting or moving the transparent entry), or shifted by an entry 0
// put in front (as GIMP re-saves pixspill -p's PNG), where entries that share a colour agree
// at some indices by chance. The unchanged drawing comes back byte for byte; the edit changes
// that pixel alone.
TEST(PixfoldTrustedPalette, AReorderedPaletteLetsTheColourDecide)
{
    const std::vector<Color> colors = group0();
    std::vector<int> rev_alphas(16, 255);
    rev_alphas[15] = 0;
    std::vector<Color> shifted = colors;
    shifted.insert(shifted.begin(), Color{1, 1, 1});
    std::vector<int> shifted_indices = drawn(hair_rows);
    for (int& i : shifted_indices)
        i = i == 0 ? 0 : i + 1;
    std::vector<int> shifted_alphas(17, 255);
    shifted_alphas[0] = 0;
    shifted_alphas[1] = 0;
    std::vector<int> painted = reversed_indices(drawn(hair_rows));
    painted[8 + 2 + 1] = 15 - 3;  // (3, 1), index 5, painted in colour 3
    std::vector<std::vector<int>> painted_rows = hair_rows;
    painted_rows[0][1] = 3;
    const Files files = {{"hair.cel", hair_cell()}, {"hair.kcf", kcf24(colors)}};
    const std::vector<std::string> c = {"-c", "hair.kcf", "-u", "hair.cel"};
    run_cases(
        {
            {"reversed", c, indexed_png(8, reversed(colors), rev_alphas, reversed_indices(drawn(hair_rows))),
             hair_cell(), "", 0},
            {"reversed, one pixel painted", c, indexed_png(8, reversed(colors), rev_alphas, painted),
             hair_cell(painted_rows), "", 0},
            {"shifted by a new entry 0", c, indexed_png(8, shifted, shifted_alphas, shifted_indices),
             hair_cell(), "", 0},
            // Colours in pairs (2j and 2j + 1 alike), shifted: half the indices hold, at their
            // own index, the colour compared there, and still come back as the old ones.
            {"pairs shifted by a new entry 0", {"-c", "pairs.kcf", "-u", "pairs.cel"},
             indexed_png(4, [] {
                 std::vector<Color> p = {{1, 1, 1}};
                 for (int i = 0; i < 16; ++i)
                     p.push_back({i / 2 * 30, 7, 7});
                 return p;
             }(), shifted_alphas, {2, 3, 4, 6}),
             cel_header(4, 4, 1, 0, 0) + indices4({1, 2, 3, 5}), "", 0,
             {{"pairs.kcf", kcf24([] {
                   std::vector<Color> p;
                   for (int i = 0; i < 16; ++i)
                       p.push_back({i / 2 * 30, 7, 7});
                   return p;
               }())},
              {"pairs.cel", cel_header(4, 4, 1, 0, 0) + indices4({1, 2, 3, 5})}}},
        },
        files);
}

// Without -c the PNG's own palette is the only one there is: it is taken when it has the shape
// pixspill -p gives the old cell's depth (16 entries for 4 bits, 256 for 8, none but entry 0
// with alpha), and any other is refused before anything is written, naming -c.
TEST(PixfoldTrustedPalette, WithoutColoursOnlyPixspillsShapeIsTaken)
{
    const std::vector<Color> colors = group0();
    std::vector<Color> colors17 = colors;
    colors17.push_back({1, 2, 3});
    std::vector<Color> colors256 = colors;
    colors256.resize(256, black);
    std::vector<int> alpha_at_3 = entry0_clear(256);
    alpha_at_3[3] = 128;
    const std::vector<int> pixels = drawn(hair_rows);
    const auto refused = [](const std::string& old, int entries) {
        return message("``*stdin*'' has not the palette pixspill -p writes for ``" + old + "'' (" +
                       std::to_string(entries) + " entries, only entry 0 with alpha): give -c!");
    };
    std::vector<int> body(8 * 4, 0);
    body[8 + 3] = 17;
    const Files files = {{"hair.cel", hair_cell()},
                         {"body.cel", cel_header(8, 6, 3, 2, 1) + indices8(std::vector<int>(18, 0))}};
    run_cases(
        {
            {"17 entries for 4 bits (an editor's entry added)", {"-u", "hair.cel"},
             indexed_png(8, colors17, entry0_clear(17), pixels), "", refused("hair.cel", 16), 255},
            {"15 entries for 4 bits (trimmed)", {"-u", "hair.cel"},
             indexed_png(8, std::vector<Color>(colors.begin(), colors.begin() + 15), entry0_clear(15),
                         pixels),
             "", refused("hair.cel", 16), 255},
            {"16 entries for 8 bits", {"-u", "body.cel"}, indexed_png(8, colors, entry0_clear(16), body),
             "", refused("body.cel", 256), 255},
            {"alpha at entry 3", {"-u", "body.cel"}, indexed_png(8, colors256, alpha_at_3, body), "",
             refused("body.cel", 256), 255},
            {"no tRNS: all opaque is pixspill's shape too", {"-u", "hair.cel"},
             indexed_png(8, colors, std::vector<int>(16, 255), pixels), hair_cell(), "", 0},
            {"256 entries for 8 bits", {"-u", "body.cel"}, indexed_png(8, colors256, entry0_clear(256), body),
             cel_header(8, 6, 3, 2, 1) + indices8({0, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "",
             0},
        },
        files);
}

// Without -c nothing tells a palette reordered in its own shape from a repaint: a fold where
// more than half of the old cell's visible pixels changed index says so once, after the cell,
// the status unchanged; one where half or fewer changed says nothing, and -c compares through
// the colour file instead.
TEST(PixfoldTrustedPalette, MostIndicesChangedIsSaid)
{
    const std::vector<Color> colors = group0();
    // The palette in pixspill -p's shape but reordered: entries 1 to 15 reversed.
    std::vector<Color> shuffled = colors;
    std::reverse(shuffled.begin() + 1, shuffled.end());
    std::vector<int> moved = drawn(hair_rows);
    for (int& i : moved)
        i = i == 0 ? 0 : 16 - i;
    std::vector<std::vector<int>> moved_rows = hair_rows;
    for (auto& row : moved_rows)
        for (int& i : row)
            i = i == 0 ? 0 : 16 - i;
    // 11 visible pixels, three of them at 8, which the reordering leaves; 5 repainted are
    // fewer than half, 6 more.
    const auto repainted = [](int n) {
        std::vector<std::vector<int>> rows = hair_rows;
        int done = 0;
        for (auto& row : rows)
            for (int& i : row)
                if (i != 0 && done < n) {
                    i = i == 3 ? 4 : 3;
                    ++done;
                }
        return rows;
    };
    const Files files = {{"hair.cel", hair_cell()}, {"hair.kcf", kcf24(colors)}};
    run_cases(
        {
            {"reordered", {"-u", "hair.cel"}, indexed_png(8, shuffled, entry0_clear(16), moved),
             hair_cell(moved_rows),
             message("``*stdin*'' 8 of 11 pixels changed index: was the palette reordered? give -c!"), 0},
            {"six repainted", {"-u", "hair.cel"}, indexed_png(8, colors, entry0_clear(16), drawn(repainted(6))),
             hair_cell(repainted(6)),
             message("``*stdin*'' 6 of 11 pixels changed index: was the palette reordered? give -c!"), 0},
            {"five repainted", {"-u", "hair.cel"}, indexed_png(8, colors, entry0_clear(16), drawn(repainted(5))),
             hair_cell(repainted(5)), "", 0},
            {"reordered, with -c", {"-c", "hair.kcf", "-u", "hair.cel"},
             indexed_png(8, shuffled, entry0_clear(16), moved), hair_cell(), "", 0},
        },
        files);
}

}  // namespace
