// pixfold -u at its edges: an old index past the colour file's colours, a margin that shows
// while the palette is full, the cases the manual decides (a -c file of no colours, -o of a
// 32-bit cell from a picture without alpha, transparent and opaque pixels over old indices,
// -m beside a kept index, the mark at a new depth), a frame of no rows and a picture wider than
// any buffer of two bytes a pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixfold_fixtures.h"

using namespace fold;

namespace {

const std::string fold_path = PIXFOLD_PATH;
const std::string spill_path = PIXSPILL_PATH;

std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

// A 24-bit colour file of one group.
std::string colors_of(const std::vector<Color>& colors)
{
    return kcf24(colors);
}

// 14 colours (10j + 5, 1, 1): a 4-bit cell's indices 14 and 15 lie past them.
std::vector<Color> fourteen()
{
    std::vector<Color> colors;
    for (int j = 0; j < 14; ++j)
        colors.push_back({10 * j + 5, 1, 1});
    return colors;
}

// 16 colours (16j, j, 0): a 4-bit cell's palette, full.
std::vector<Color> sixteen()
{
    std::vector<Color> colors;
    for (int j = 0; j < 16; ++j)
        colors.push_back({16 * j, j, 0});
    return colors;
}

// An old index past the colour file's colours is drawn black, as pixspill draws it: a black
// pixel over it keeps the index and black joins no palette, so the next new colour takes the
// first free entry, and the colour file written draws the cell as the picture shows it.
TEST(PixfoldTouchUpEdges, AKeptIndexPastTheColourFileAddsNoColour)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::vector<Color> k14 = fourteen();
    std::vector<Color> k15 = k14;
    k15.push_back({1, 2, 3});
    const Files files = {{"k14.kcf", colors_of(k14)},
                         {"o15.cel", cel_header(4, 2, 1, 0, 0) + indices4({15, 1})},
                         {"o15x2.cel", cel_header(8, 2, 2, 0, 0) + indices8({15, 1, 14, 200})}};
    const auto with = [&k14](const std::vector<Color>& more) {
        std::vector<Color> all = k14;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const std::string after = cel_header(4, 2, 1, 0, 0) + indices4({15, 14}) + colors_of(k15);
    run_cases(
        {
            {"a picture without alpha", {"-c", "k14.kcf", "-k", "-", "-u", "o15.cel"},
             ppm6(2, 1, {black, {1, 2, 3}}), after, "", 0},
            {"a picture with alpha", {"-c", "k14.kcf", "-k", "-", "-u", "o15.cel"},
             pam_header(2, 1, 4, 255, "RGB_ALPHA") + rgba_bytes({{black, 255}, {{1, 2, 3}, 255}}),
             after, "", 0},
            // Black over 15 and 200 (past the 14) keeps each; over 14, which the new colour
            // over 1 took in the row above, black takes 15, the black entry it became.
            {"an 8-bit cell, two rows", {"-c", "k14.kcf", "-k", "-", "-u", "o15x2.cel"},
             ppm6(2, 2, {black, {1, 2, 3}, black, black}),
             cel_header(8, 2, 2, 0, 0) + indices8({15, 14, 15, 200}) + colors_of(with({{1, 2, 3}, black})),
             "", 0},
            // The palette grows past a kept index: it becomes a black entry, taken by no new
            // colour. Where a new colour took the index first, black is looked up as any colour.
            {"a kept index that the palette grows past", {"-c", "k14.kcf", "-k", "-", "-u", "o3.cel"},
             ppm6(3, 1, {black, {1, 2, 3}, {4, 5, 6}}),
             cel_header(8, 3, 1, 0, 0) + indices8({15, 14, 16}) + colors_of(with({{1, 2, 3}, black, {4, 5, 6}})),
             "", 0, {{"o3.cel", cel_header(8, 3, 1, 0, 0) + indices8({15, 1, 2})}}},
            {"an index a new colour took first", {"-c", "k14.kcf", "-k", "-", "-u", "o3.cel"},
             ppm6(3, 1, {{1, 2, 3}, {4, 5, 6}, black}),
             cel_header(8, 3, 1, 0, 0) + indices8({14, 15, 16}) + colors_of(with({{1, 2, 3}, {4, 5, 6}, black})),
             "", 0, {{"o3.cel", cel_header(8, 3, 1, 0, 0) + indices8({1, 2, 15})}}},
            // A new colour where the old index's colour is another still needs a free entry.
            {"a palette full of new colours", {"-c", "k14.kcf", "-u", "o15.cel"},
             ppm6(2, 1, {{1, 2, 3}, {4, 5, 6}}),
             cel_header(4, 2, 1, 0, 0) + indices4({14, 15}), "", 0},
            // Nothing is written: the rows wait for a pixel of entry 0's colour (see the
            // flattened pictures).
            {"one more than the palette holds", {"-c", "k14.kcf", "-u", "wide.cel"},
             ppm6(3, 1, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), "",
             message("over 16 colors!") + convert_error, 255,
             {{"wide.cel", cel_header(4, 3, 1, 0, 0) + indices4({15, 1, 2})}}},
        },
        files);
    // pixspill draws the new cell through the new colour file as the picture showed it.
    TempFolder folder;
    for (const auto& file : files)
        folder.write(file.first, file.second);
    folder.write("a.ppm", ppm6(2, 1, {black, {1, 2, 3}}));
    const RunResult run =
        run_shell(quoted(fold_path) + " -c k14.kcf -k new.kcf -u o15.cel a.ppm > new.cel && " +
                      quoted(spill_path) + " -c new.kcf new.cel",
                  folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_GE(run.out.size(), 6u);
    EXPECT_SAME_BYTES(run.out.substr(run.out.size() - 6), rgb_bytes({black, {1, 2, 3}}));
}

// Without -o a margin pixel that shows is named, whatever index it or a later pixel of the row
// would get: outside the frame no pixel needs one. A new colour in the frame while the palette
// is full is still too many colours. The exact picture the fault was found with has no pixel of
// entry 0's colour at all, which makes it a flattened one.
TEST(PixfoldTouchUpEdges, AMarginPixelThatShowsIsNamedWhileThePaletteIsFull)
{
    const Files files = {{"k16.kcf", colors_of(sixteen())},
                         {"o1.cel", cel_header(4, 1, 1, 2, 0) + indices4({1})},
                         {"o1low.cel", cel_header(4, 1, 1, 2, 1) + indices4({1})}};
    const std::vector<std::string> u = {"-c", "k16.kcf", "-u", "o1.cel"};
    const Color in_2{32, 2, 0};
    const Color in_1{16, 1, 0};
    const Color none{1, 2, 3};
    // A row of entry 0's colour above them, so that the picture is no flattened one (which
    // has no pixel of that colour: the last case).
    const std::vector<Color> clear_row = {black, black, black};
    const auto two_rows = [&](std::vector<Color> second) {
        std::vector<Color> all = clear_row;
        all.insert(all.end(), second.begin(), second.end());
        return ppm6(3, 2, all);
    };
    const std::vector<std::string> low = {"-c", "k16.kcf", "-u", "o1low.cel"};
    run_cases(
        {
            {"a margin colour in the file, then one in no entry", low, two_rows({in_2, none, in_1}),
             "", message("``*stdin*'' shows pixel (0, 1) outside the frame of ``o1low.cel'' (1 x 1 at 2, 1): give -o!"),
             255},
            {"a margin colour in no entry", low, two_rows({black, none, in_1}), "",
             message("``*stdin*'' shows pixel (1, 1) outside the frame of ``o1low.cel'' (1 x 1 at 2, 1): give -o!"),
             255},
            {"a margin pixel, then a new colour in the frame", u, ppm6(3, 1, {in_2, black, none}), "",
             message("``*stdin*'' shows pixel (0, 0) outside the frame of ``o1.cel'' (1 x 1 at 2, 0): give -o!"),
             255},
            {"in a row above the frame", {"-c", "k16.kcf", "-u", "o1low.cel"},
             ppm6(3, 2, {black, none, black, black, black, in_1}), "",
             message("``*stdin*'' shows pixel (1, 0) outside the frame of ``o1low.cel'' (1 x 1 at 2, 1): give -o!"),
             255},
            {"the margin clear, a new colour in the frame", u, ppm6(3, 1, {black, black, none}), "",
             message("over 16 colors!") + convert_error, 255},
            // No pixel of entry 0's colour (black) anywhere, the margin included: the picture was
            // flattened onto a background, which -T names.
            {"no pixel of entry 0's colour", u, ppm6(3, 1, {in_2, none, in_1}), "",
             message("``*stdin*'' was flattened: no pixel has the color of ``o1.cel'''s transparent "
                     "pixels: give -T with the background color!"),
             255},
        },
        files);
}

// The manual's decisions for -u: a -c file of no colours draws every index black, as pixspill
// draws it (no refusal that asks for -c); a transparent pixel gets 0 over any old index; an
// opaque pixel over old index 0 in entry 0's colour gets an index from 1 on in a picture with
// alpha and keeps 0 in one without; -m snaps a new colour to the group, but a pixel of an old
// index's colour outside the group keeps that index; a new depth takes its own mark, the old
// depth keeps the old mark, with -o too.
TEST(PixfoldTouchUpEdges, TheRulesTheManualGives)
{
    const Color red{200, 0, 0};
    const Color blue{0, 0, 200};
    const Color dusk{9, 99, 199};  // entry 20 of the two groups, in no entry of group 0
    std::vector<Color> two_groups;
    for (int i = 0; i < 32; ++i)
        two_groups.push_back({i, i, i});
    two_groups[1] = red;
    two_groups[2] = blue;
    two_groups[20] = dusk;
    const std::string two_group_file =
        kcf_header(24, 16, 2) + rgb_bytes(two_groups);
    const Files files = {
        {"none.kcf", kcf_header(24, 0, 1)},
        {"nogroup.kcf", kcf_header(24, 16, 0)},
        {"rb.kcf", colors_of({black, red, blue})},
        {"two.kcf", two_group_file},
        {"o15.cel", cel_header(4, 2, 1, 0, 0) + indices4({15, 1})},
        {"o2.cel", cel_header(8, 3, 1, 0, 0) + indices8({2, 0, 0})},
        {"o20.cel", cel_header(8, 2, 1, 0, 0) + indices8({20, 20})},
        {"mark32.cel", cel_header(32, 2, 1, 1, 0, 32) + bgra(red, 255) + bgra(blue, 128)},
        {"eight.cel", cel_header(8, 2, 1, 1, 0) + indices8({1, 2})},
    };
    const std::string rgba = "RGB_ALPHA";
    run_cases(
        {
            {"-c of no colours: black keeps 15", {"-c", "none.kcf", "-u", "o15.cel"},
             ppm6(2, 1, {black, {1, 2, 3}}), cel_header(4, 2, 1, 0, 0) + indices4({15, 0}), "", 0},
            {"-c of no groups: the same", {"-c", "nogroup.kcf", "-u", "o15.cel"},
             ppm6(2, 1, {black, {1, 2, 3}}), cel_header(4, 2, 1, 0, 0) + indices4({15, 0}), "", 0},
            {"transparent over an old index in its colour", {"-c", "rb.kcf", "-u", "o2.cel"},
             pam_header(3, 1, 4, 255, rgba) + rgba_bytes({{blue, 0}, {black, 0}, {black, 0}}),
             cel_header(8, 3, 1, 0, 0) + indices8({0, 0, 0}), "", 0},
            // Entry 0 is black: an opaque black pixel is looked up from 1 on, and black is new.
            {"opaque over old 0 in entry 0's colour, with alpha", {"-c", "rb.kcf", "-k", "-", "-u", "o2.cel"},
             pam_header(3, 1, 4, 255, rgba) + rgba_bytes({{blue, 255}, {black, 255}, {red, 255}}),
             cel_header(8, 3, 1, 0, 0) + indices8({2, 3, 1}) + colors_of({black, red, blue, black}), "", 0},
            {"entry 0's colour over old 0, without alpha", {"-c", "rb.kcf", "-u", "o2.cel"},
             ppm6(3, 1, {blue, black, red}), cel_header(8, 3, 1, 0, 0) + indices8({2, 0, 1}), "", 0},
            {"-m: an old index's colour outside the group keeps it", {"-c", "two.kcf", "-m", "-u", "o20.cel"},
             ppm6(2, 1, {dusk, {10, 100, 200}}), cel_header(8, 2, 1, 0, 0) + indices8({20, 2}), "", 0},
            {"-m without -u snaps the same colour to the group", {"-c", "two.kcf", "-m"},
             ppm6(1, 1, {dusk}), cel8(1, 1, {2}), "", 0},
            {"-d 32 onto an 8-bit cell takes 33", {"-c", "rb.kcf", "-d", "32", "-u", "eight.cel"},
             ppm6(3, 1, {black, red, blue}),
             cel_header(32, 2, 1, 1, 0, 33) + bgra(red, 255) + bgra(blue, 255), "", 0},
            {"-d 32 onto a 32-bit cell of mark 32 keeps 32", {"-d", "32", "-u", "mark32.cel"},
             pam_header(3, 1, 4, 255, rgba) + rgba_bytes({{black, 0}, {red, 255}, {blue, 128}}),
             cel_header(32, 2, 1, 1, 0, 32) + bgra(red, 255) + bgra(blue, 128), "", 0},
            {"-o onto a 32-bit cell of mark 32 keeps 32", {"-o", "-u", "mark32.cel"},
             pam_header(3, 1, 4, 255, rgba) + rgba_bytes({{black, 0}, {black, 0}, {blue, 128}}),
             cel_header(32, 1, 1, 2, 0, 32) + bgra(blue, 128), "", 0},
        },
        files);
}

// -o onto a 32-bit cell from a picture without alpha cuts by the cell's pixels as folded: the
// old alpha where a pixel kept it, the margin drawn black no pixel; so every route of the same
// drawing gives the same cell, and a painted pixel is opaque.
TEST(PixfoldTouchUpEdges, CuttingA32BitCellFromAPictureWithoutAlpha)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    const Color red{255, 0, 0};
    const Color grey{10, 11, 12};
    // Transparent black, translucent red, transparent grey, at (1, 0).
    const std::string old = cel_header(32, 3, 1, 1, 0) + bgra(black, 0) + bgra(red, 128) + bgra(grey, 0);
    folder.write("old.cel", old);
    const std::string kept = cel_header(32, 1, 1, 2, 0) + bgra(red, 128);
    for (const char* form : {"", "-i", "-t", "-t -i"}) {
        const std::string command = quoted(spill_path) + " " + form + " old.cel | " +
                                    quoted(fold_path) + " -o -u old.cel";
        SCOPED_TRACE(command);
        expect_run(run_shell(command, folder.path), kept, "", 0);
    }
    // Without -o the frame is the old one, byte for byte.
    expect_run(run_shell(quoted(spill_path) + " old.cel | " + quoted(fold_path) + " -u old.cel",
                         folder.path),
               old, "", 0);
    // The grey pixel painted white: opaque, so the cut takes it in.
    folder.write("edit.ppm", ppm6(4, 1, {black, black, red, white}));
    expect_run(run_program(fold_path, {"-o", "-u", "old.cel", "edit.ppm"}, folder.path),
               cel_header(32, 2, 1, 2, 0) + bgra(red, 128) + bgra(white, 255), "", 0);
}

// A cell of no rows, 2 x 0 at (0, 3): its drawing is 3 rows of margin, only checked; the cell
// comes back with its header alone, at every depth and through every form.
TEST(PixfoldTouchUpEdges, AFrameOfNoRows)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    folder.write("k.kcf", colors_of(sixteen()));
    for (const int bits : {4, 8, 32}) {
        const std::string cell = cel_header(bits, 2, 0, 0, 3);
        folder.write("z.cel", cell);
        for (const char* form : {"", "-t", "-a", "-p"}) {
            const std::string command = quoted(spill_path) + " " + form + " -c k.kcf z.cel | " +
                                        quoted(fold_path) + " -c k.kcf -u z.cel";
            SCOPED_TRACE(command);
            expect_run(run_shell(command, folder.path), cell, "", 0);
        }
        // A margin pixel that shows, in the last row, is named all the same.
        folder.write("shows.ppm", ppm6(2, 3, {black, black, black, black, black, {1, 2, 3}}));
        expect_run(run_program(fold_path, {"-c", "k.kcf", "-u", "z.cel", "shows.ppm"}, folder.path), "",
                   message("``shows.ppm'' shows pixel (1, 2) outside the frame of ``z.cel'' (2 x 0 at 0, 3): give -o!"),
                   255);
    }
}

// A picture of 50000 x 1 with alpha, wider than any row buffer of two bytes a pixel: the fold
// onto an 8-bit and a 32-bit cell gives each back whole, and the last pixel painted changes it
// alone.
TEST(PixfoldTouchUpEdges, AWideRowWithAlpha)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    constexpr unsigned width = 50000;
    TempFolder folder;
    std::vector<Color> colors = {black};
    for (int i = 1; i < 8; ++i)
        colors.push_back({i * 30, 255 - i * 30, i});
    folder.write("k.kcf", colors_of(colors));
    std::vector<int> indices;
    std::string pixels32;
    for (unsigned x = 0; x < width; ++x) {
        indices.push_back(static_cast<int>((x * 7 / 3) % 8));
        pixels32 += bgra(colors[(x / 5) % 8], static_cast<int>(x % 3 == 0 ? 0 : 255));
    }
    const std::string cell8 = cel_header(8, width, 1, 0, 0) + indices8(indices);
    const std::string cell32 = cel_header(32, width, 1, 0, 0) + pixels32;
    folder.write("wide8.cel", cell8);
    folder.write("wide32.cel", cell32);
    std::vector<int> edited = indices;
    edited.back() = 8;
    std::string edited32 = cell32;
    edited32.replace(edited32.size() - 4, 4, bgra({1, 2, 3}, 255));
    struct Way {
        const char* form;  // pixspill's
        const char* cell;
        const char* between;  // the picture's route after pixspill
    };
    // An indexed PNG's row is spread to colours for the compare, 3 bytes a pixel, too.
    std::vector<Way> ways = {{"-t", "wide8.cel", ""}, {"-t", "wide32.cel", ""}, {"-p", "wide8.cel", ""}};
    if (have_tool("pamtopng")) {
        ways.push_back({"-t", "wide8.cel", " | pamtopng"});
        ways.push_back({"-t", "wide32.cel", " | pamtopng"});
    }
    for (const Way& w : ways) {
        const bool is8 = std::string(w.cell) == "wide8.cel";
        const std::string spill =
            quoted(spill_path) + " " + w.form + " -c k.kcf " + w.cell + w.between;
        const std::string back = " | " + quoted(fold_path) + " -c k.kcf -u " + w.cell;
        SCOPED_TRACE(spill);
        expect_run(run_shell(spill + back, folder.path), is8 ? cell8 : cell32, "", 0);
        // The last pixel painted (1, 2, 3), opaque: the PAM's last 4 bytes.
        const std::string paint = " | { head -c -4; printf '\\001\\002\\003\\377'; }";
        if (std::string(w.form) == "-t" && *w.between == '\0')
            expect_run(run_shell(spill + paint + back, folder.path),
                       is8 ? cel_header(8, width, 1, 0, 0) + indices8(edited) : edited32, "", 0);
    }
}

}  // namespace
