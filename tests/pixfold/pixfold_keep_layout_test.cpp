// pixfold -c FILE -k: the colour file written keeps FILE's layout and every group, a colour the
// fold adds taking the next entry of the group folded in, in every group; what cannot be kept
// is refused before anything is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixfold_fixtures.h"

using namespace fold;

namespace {

// Colour i of group g in the 12-bit files below: 4-bit samples i, g and 15 - i.
std::string packed(int g, int i)
{
    return rgb12(i, g, 15 - i);
}
Color wide(int g, int i)
{
    return Color{i * 17, g * 17, (15 - i) * 17};
}

// groups groups of n colours, each followed by the bytes of added.
std::string groups12(int groups, int n, const std::string& added = {})
{
    std::string result;
    for (int g = 0; g < groups; ++g) {
        for (int i = 0; i < n; ++i)
            result += packed(g, i);
        result += added;
    }
    return result;
}

// A new colour that a 12-bit file holds exactly: #aa5500.
const Color orange{170, 85, 0};
const std::string orange12 = rgb12(10, 5, 0);

// A 12-bit file of 4 groups of 8 colours, a picture of group 0's colours 1 and 2 and one new
// colour, folded into a 4-bit cell with -k naming the -c file: the file keeps its 4 groups,
// each grown to 9 colours with the new one at 8; pixpal lists it, pixset -l finds no problem,
// and pixspill draws the cell through each group.
TEST(PixfoldKeepLayout, AColourAddedToASetsFileKeepsEveryGroup)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    folder.write("day.kcf", kcf_header(12, 8, 4) + groups12(4, 8));
    folder.write("pic.ppm", ppm6(4, 1, {wide(0, 1), wide(0, 2), orange, wide(0, 1)}));
    const RunResult fold =
        run_shell(pixfold_word + " -d 4 -c day.kcf -k day.kcf pic.ppm > pic.cel", folder.path);
    expect_run(fold, "", "", 0);
    EXPECT_SAME_BYTES(folder.read("pic.cel"), cel_header(4, 4, 1, 0, 0) + indices4({1, 2, 8, 1}));
    EXPECT_SAME_BYTES(folder.read("day.kcf"), kcf_header(12, 9, 4) + groups12(4, 8, orange12));

    std::string listing = "color file: day.kcf\nlayout: headered\ncolor depth: 12 bits\n"
                          "colors a group: 9\ngroups: 4\n";
    for (int g = 0; g < 4; ++g) {
        listing += "group " + std::to_string(g) + ":\n   0:";
        for (int i = 0; i < 8; ++i) {
            char hex[16];
            std::snprintf(hex, sizeof hex, " #%02x%02x%02x", i * 17, g * 17, (15 - i) * 17);
            listing += hex;
        }
        listing += " #aa5500\n";
    }
    expect_run(run_program(PIXPAL_PATH, {"day.kcf"}, folder.path), listing, "", 0);

    folder.write("set.cnf", "%day.kcf\n#0 pic.cel *0\n$0 0,0\n$1 0,0\n$2 0,0\n$3 0,0\n");
    const RunResult set = run_program(PIXSET_PATH, {"-l", "set.cnf"}, folder.path);
    EXPECT_NE(set.out.find("color file 0, line 1: day.kcf: headered, 12-bit colors, 9 colors a "
                           "group, 4 groups\n"),
              std::string::npos)
        << set.out;
    EXPECT_NE(set.out.find("highest value 8; color file 0;"), std::string::npos) << set.out;
    EXPECT_EQ(set.out.substr(set.out.size() - 15), "problems: none\n");
    EXPECT_EQ(set.status, 0);

    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        const RunResult drawn =
            run_program(PIXSPILL_PATH, {"-c", "day.kcf", "-g", std::to_string(g), "pic.cel"},
                        folder.path);
        const std::string pixels = rgb_bytes({wide(g, 1), wide(g, 2), orange, wide(g, 1)});
        ASSERT_GT(drawn.out.size(), pixels.size());
        EXPECT_SAME_BYTES(drawn.out.substr(drawn.out.size() - pixels.size()), pixels);
        EXPECT_NE(drawn.out.find("# color:8 170 85 0\n"), std::string::npos);
        EXPECT_EQ(drawn.status, 0);
    }
}

// The layouts kept: the colours a group grow by the colours added, every group gaining them;
// the colours compared are the group's own (group 1's colour 0 is new to group 0); a group of
// more colours than a cell's palette, and a headerless file, are kept whole.
TEST(PixfoldKeepLayout, TheFilesLayoutIsKept)
{
    std::string headerless;
    for (int g = 0; g < 10; ++g)
        for (int i = 0; i < 16; ++i)
            headerless += packed(g, i);
    std::string big;  // 300 colours a group, 2 groups, 24 bits
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 300; ++i)
            big += bytes({g, i >> 8, i & 0xFF});
    const Color third{1, 2, 3};
    run_cases(
        {
            // The first reproduction: 4 groups of 12, one colour added: 4 groups of 13, not
            // one group of 49; the colour gets index 12.
            {"12 bits, 4 groups of 12", {"-c", "day.kcf", "-k", "-"},
             ppm6(2, 1, {wide(0, 3), orange}),
             cel8(2, 1, {3, 12}) + kcf_header(12, 13, 4) + groups12(4, 12, orange12), "", 0,
             {{"day.kcf", kcf_header(12, 12, 4) + groups12(4, 12)}}},
            {"-g 2: the colour after group 2's own", {"-c", "day.kcf", "-g", "2", "-k", "-"},
             ppm6(3, 1, {wide(2, 11), orange, wide(0, 0)}),
             cel8(3, 1, {11, 12, 13}) + kcf_header(12, 14, 4) +
                 groups12(4, 12, orange12 + packed(0, 0)),
             "", 0, {{"day.kcf", kcf_header(12, 12, 4) + groups12(4, 12)}}},
            {"24 bits, 2 groups of 2",
             {"-c", "two.kcf", "-k", "-"}, ppm6(2, 1, {third, white}),
             cel8(2, 1, {2, 1}) + kcf_header(24, 3, 2) +
                 rgb_bytes({black, white, third, {9, 9, 9}, {8, 8, 8}, third}),
             "", 0,
             {{"two.kcf", kcf_header(24, 2, 2) + rgb_bytes({black, white, {9, 9, 9}, {8, 8, 8}})}}},
            {"a bits value of 16 stays, 2 bytes a colour", {"-c", "odd.kcf", "-k", "-"},
             ppm6(1, 1, {orange}), cel8(1, 1, {1}) + kcf_header(16, 2, 1) + packed(0, 0) + orange12,
             "", 0, {{"odd.kcf", kcf_header(16, 1, 1) + packed(0, 0)}}},
            {"headerless, no colour added", {"-c", "old.kcf", "-g", "9", "-k", "-"},
             ppm6(2, 1, {wide(9, 15), wide(9, 0)}), cel8(2, 1, {15, 0}) + headerless, "", 0,
             {{"old.kcf", headerless}}},
            {"300 colours a group", {"-c", "big.kcf", "-g", "1", "-k", "-"},
             ppm6(1, 1, {{1, 0, 255}}), cel8(1, 1, {255}) + kcf_header(24, 300, 2) + big, "", 0,
             {{"big.kcf", kcf_header(24, 300, 2) + big}}},
            // -m adds no colour: the file is written as it was.
            {"-m", {"-c", "day.kcf", "-m", "-k", "-"}, ppm6(1, 1, {{0, 0, 250}}),
             cel8(1, 1, {1}) + kcf_header(12, 2, 2) + groups12(2, 2), "", 0,
             {{"day.kcf", kcf_header(12, 2, 2) + groups12(2, 2)}}},
        });
}

// Each refusal names the colour and -m (and the group), and comes before anything is written:
// standard output empty, the -k file untouched (here the -c file itself).
TEST(PixfoldKeepLayout, WhatCannotBeKeptIsRefusedBeforeAnythingIsWritten)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    std::string headerless;
    for (int g = 0; g < 10; ++g)
        for (int i = 0; i < 16; ++i)
            headerless += packed(g, i);
    const std::string headered16 = kcf_header(12, 16, 3) + groups12(3, 16);
    std::string full;
    for (int i = 0; i < 256; ++i)
        full += bytes({i, i, i});
    const std::string full256 = kcf_header(24, 256, 1) + full;
    const std::string day = kcf_header(12, 4, 2) + groups12(2, 4);
    const std::string no_room = "no room for new color #aa5500 in group ";
    struct Refusal {
        const char* what;
        std::string options;  // before -k c.kcf pic.ppm
        std::string file;     // c.kcf
        std::string picture;
        std::string err;
    };
    const Refusal refusals[] = {
        // The second reproduction: -g 1 -k c.kcf of a headerless file, a colour of the
        // picture new to group 1.
        {"a 17th colour of a headerless file", "-c c.kcf -g 1", headerless,
         ppm6(2, 1, {wide(1, 3), orange}),
         no_room + "1 of ``c.kcf'' (16 colors a group in a headerless color file): give -m!"},
        {"the same for a 4-bit cell", "-d 4 -c c.kcf -g 1", headerless,
         ppm6(2, 1, {wide(1, 3), orange}),
         no_room + "1 of ``c.kcf'' (16 colors a group in a headerless color file): give -m!"},
        {"and with -o", "-o -c c.kcf -g 1", headerless, ppm6(2, 1, {wide(1, 3), orange}),
         no_room + "1 of ``c.kcf'' (16 colors a group in a headerless color file): give -m!"},
        {"a 4-bit cell's 16", "-d 4 -c c.kcf -g 2", headered16, ppm6(2, 1, {orange, wide(2, 3)}),
         no_room + "2 of ``c.kcf'' (16 colors for a 4-bit cell): give -m!"},
        {"a cell's 256", "-c c.kcf", full256, ppm6(2, 1, {{5, 5, 5}, orange}),
         no_room + "0 of ``c.kcf'' (256 colors for a cell): give -m!"},
        {"a colour a 12-bit file does not hold", "-c c.kcf", day,
         ppm6(3, 1, {wide(0, 1), orange, {0x12, 0x34, 0x56}}),
         "new color #123456 is no 12-bit color (samples 0, 17, 34, ..., 255) for ``c.kcf'': give "
         "-m!"},
        {"a colour file cut short", "-c c.kcf", day.substr(0, day.size() - 1),
         ppm6(1, 1, {wide(0, 1)}), "``c.kcf'' read error!\n"},
        {"a file of no group", "-c c.kcf", kcf_header(24, 4, 0), ppm6(1, 1, {wide(0, 1)}),
         "no palette group 0 in ``c.kcf''!"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        TempFolder folder;
        folder.write("c.kcf", r.file);
        folder.write("pic.ppm", r.picture);
        for (const char* k : {"c.kcf", "-"}) {
            const RunResult got = run_shell(
                pixfold_word + " " + r.options + " -k " + k + " pic.ppm > out.cel", folder.path);
            expect_run(got, "", message(r.err), 255);
            EXPECT_SAME_BYTES(folder.read("out.cel"), "");
            EXPECT_SAME_BYTES(folder.read("c.kcf"), r.file);
            EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"c.kcf", "out.cel", "pic.ppm"}));
        }
    }
}

}  // namespace
