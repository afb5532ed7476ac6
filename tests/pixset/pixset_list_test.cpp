// pixset -l: the listing of a set, every problem it checks for with the .cnf's line, names in
// another case, and the description of a single cell or colour file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kiss_bytes.h"
#include "pixset_fixtures.h"
#include "program_cases.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

std::string message(const std::string& text)
{
    return framed("pixset", text);
}

// The example doll: every file found (BODY.KCF, SHIRT.CEL and Dress.Cel in another case than
// the files), the veil a 32-bit cell, which needs no colour file, no problem: status 0.
TEST(PixsetList, TheExampleDollIsListedWithoutAProblem)
{
    PIX_NEEDS_POSIX("a file system that tells names apart by case");
    TempFolder folder;
    copy_doll(folder.path);
    expect_run(run_program(PIXSET_PATH, {"-l", "doll.cnf"}, folder.path),
               "set: doll.cnf\n"
               "screen: 80 x 110\n"
               "border color: 0\n"
               "color file 0, line 5: BODY.KCF (body.kcf): headered, 12-bit colors, 16 colors a group, 2 groups\n"
               "  group 0: #ccddff #ffccaa #dd9977 #663311 ...\n"
               "  group 1: #332266 #bb8888 #885566 #331111 ...\n"
               "color file 1, line 6: clothes.kcf: headered, 24-bit colors, 256 colors a group, 2 groups\n"
               "  group 0: #000000 #000000 #000000 #000000 ...\n"
               "  group 1: #000000 #000000 #000000 #000000 ...\n"
               "page 0, line 11: palette group 0\n"
               "page 1, line 12: palette group 1\n"
               "cell line 7: object 3, veil.cel: headered, 32 bits, 32 x 12, offset 4,0; no color file (32-bit); every page: page 0 at 20,8, page 1 at 22,10\n"
               "cell line 8: object 1, SHIRT.CEL (shirt.cel): headered, 4 bits, 32 x 22, offset 4,28, highest value 8; color file 0; pages 0: page 0 at 20,8\n"
               "cell line 9: object 2, Dress.Cel (dress.cel): headered, 8 bits, 36 x 50, offset 2,28, highest value 60; color file 1; pages 1: page 1 at 20,8\n"
               "cell line 10: object 0, body.cel: headered, 4 bits, 40 x 96, offset 0,0, highest value 6; color file 0; every page: page 0 at 20,8, page 1 at 20,8\n"
               "problems: none\n",
               "", 0);
}

// What drawing or -x would refuse is a problem for -l: a set without a page line (an empty one
// too, its problem at no line), read whole also with CR alone for line ends after a comment
// line; a cell of 0 x 0 or too large for a PNG with its offset; a cell whose offset alone is
// past the screen, wherever on the screen its object stands.
TEST(PixsetList, WhatCannotBeDrawnIsAProblem)
{
    const std::string none = "problems: 1\nno page line: the set has no page\n";
    const std::string kcf = kcf_header(24, 256, 1) + zeros(256 * 3);
    run_program_cases(PIXSET_PATH, {
        {"an empty .cnf", {"-l", "s.cnf"}, "", "set: s.cnf\nscreen: 448 x 320 (none given: the default)\n" + none, "",
         255, {{"s.cnf", ""}}},
        {"an empty .cnf does not draw", {"s.cnf"}, "", "", message("no page 0 in ``s.cnf''!"), 255, {{"s.cnf", ""}}},
        {"cell lines and no page line", {"-l", "s.cnf"}, "",
         "set: s.cnf\nscreen: 448 x 320 (none given: the default)\n"
         "color file 0, line 2: c.kcf: headered, 24-bit colors, 256 colors a group, 1 group\n"
         "  group 0: #000000 #000000 #000000 #000000 ...\n"
         "cell line 3: object 0, a.cel: headered, 8 bits, 1 x 1, offset 0,0, highest value 1; color file 0; every page\n"
         "problems: 1\nline 3: no page line: the set has no page\n", "", 255,
         {{"s.cnf", "; a set\n%c.kcf\n#0 a.cel\n"}}},
        {"CR alone after a comment line", {"-l", "s.cnf"}, "",
         "set: s.cnf\nscreen: 448 x 320 (none given: the default)\n"
         "color file 0, line 2: c.kcf: headered, 24-bit colors, 256 colors a group, 1 group\n"
         "  group 0: #000000 #000000 #000000 #000000 ...\n"
         "page 0, line 4: palette group 0\n"
         "cell line 3: object 0, a.cel: headered, 8 bits, 1 x 1, offset 0,0, highest value 1; color file 0; every page: page 0 at 0,0\n"
         "problems: none\n", "", 0, {{"s.cnf", "; a set\r%c.kcf\r#0 a.cel\r$0 0,0\r"}}},
        {"cells -x cannot write and a cell outside the screen", {"-l", "s.cnf"}, "",
         "set: s.cnf\nscreen: 20 x 10\n"
         "color file 0, line 2: c.kcf: headered, 24-bit colors, 256 colors a group, 1 group\n"
         "  group 0: #000000 #000000 #000000 #000000 ...\n"
         "page 0, line 7: palette group 0\n"
         "cell line 3: object 0, z.cel: headered, 8 bits, 0 x 0, offset 0,0, highest value 0; color file 0; every page: page 0 at 0,0\n"
         "cell line 4: object 1, w.cel: headered, 8 bits, 3 x 1, offset 65533,0, highest value 0; color file 0; every page: page 0 at 0,0\n"
         "cell line 5: object 2, right.cel: headered, 8 bits, 1 x 1, offset 20,0, highest value 1; color file 0; every page: page 0 at 0,0\n"
         "cell line 6: object 3, low.cel: headered, 8 bits, 1 x 1, offset 19,10, highest value 1; color file 0; every page: page 0 at 0,0\n"
         "problems: 5\n"
         "line 3: cell ``z.cel'' is 0 x 0 with its offset, which no PNG holds (-x fails)\n"
         "line 4: cell ``w.cel'' is 65536 x 1 with its offset, which no PNG holds (-x fails)\n"
         "line 4: cell ``w.cel'' has offset 65533,0, which alone puts it outside the 20 x 10 screen\n"
         "line 5: cell ``right.cel'' has offset 20,0, which alone puts it outside the 20 x 10 screen\n"
         "line 6: cell ``low.cel'' has offset 19,10, which alone puts it outside the 20 x 10 screen\n",
         "", 255,
         {{"s.cnf", "(20,10)\n%c.kcf\n#0 z.cel\n#1 w.cel\n#2 right.cel\n#3 low.cel\n$0 0,0 0,0 0,0 0,0\n"}}},
        {"the edge cells are no problem", {"-l", "s.cnf"}, "",
         "set: s.cnf\nscreen: 20 x 10\n"
         "color file 0, line 2: c.kcf: headered, 24-bit colors, 256 colors a group, 1 group\n"
         "  group 0: #000000 #000000 #000000 #000000 ...\n"
         "page 0, line 5: palette group 0\n"
         "cell line 3: object 0, edge.cel: headered, 8 bits, 1 x 1, offset 19,9, highest value 1; color file 0; every page: page 0 at 0,0\n"
         "cell line 4: object 1, widest.cel: headered, 8 bits, 2 x 1, offset 65533,0, highest value 0; color file 0; every page: page 0 at -65530,0\n"
         "problems: 1\n"
         "line 4: cell ``widest.cel'' has offset 65533,0, which alone puts it outside the 20 x 10 screen\n",
         "", 255, {{"s.cnf", "(20,10)\n%c.kcf\n#0 edge.cel\n#1 widest.cel\n$0 0,0 -65530,0\n"}}},
    }, {{"c.kcf", kcf},
        {"a.cel", cel_header(8, 1, 1, 0, 0) + bytes({1})},
        {"z.cel", cel_header(8, 0, 0, 0, 0)},
        {"w.cel", cel_header(8, 3, 1, 65533, 0) + zeros(3)},
        {"widest.cel", cel_header(8, 2, 1, 65533, 0) + zeros(2)},
        {"right.cel", cel_header(8, 1, 1, 20, 0) + bytes({1})},
        {"low.cel", cel_header(8, 1, 1, 19, 10) + bytes({1})},
        {"edge.cel", cel_header(8, 1, 1, 19, 9) + bytes({1})}});
}

// A palette cell's colour file number one past the last % line is that one problem, whatever
// the listing holds past the set's colour files.
TEST(PixsetList, AColourFileNumberEqualToTheCountIsOnlyMissing)
{
    TempFolder folder;
    folder.write("c.kcf", kcf_header(24, 256, 1) + zeros(256 * 3));
    folder.write("a.cel", cel_header(8, 1, 1, 0, 0) + bytes({200}));
    folder.write("s.cnf", "%c.kcf\n#0 a.cel *1\n$0 0,0\n");
    expect_run(run_program(PIXSET_PATH, {"-l", "s.cnf"}, folder.path),
               "set: s.cnf\nscreen: 448 x 320 (none given: the default)\n"
               "color file 0, line 1: c.kcf: headered, 24-bit colors, 256 colors a group, 1 group\n"
               "  group 0: #000000 #000000 #000000 #000000 ...\n"
               "page 0, line 3: palette group 0\n"
               "cell line 2: object 0, a.cel: headered, 8 bits, 1 x 1, offset 0,0, highest value 200; color file 1; every page: page 0 at 0,0\n"
               "problems: 1\nline 2: color file 1 has no % line\n",
               "", 255);
}

// A set with every problem -l checks for, each on a line of its own (the line numbers are in
// the comments), listed in order of line after the listing; status 255. A 32-bit cell whose
// colour file number has no % line (line 11) is no problem: it draws without one.
TEST(PixsetList, EveryProblemIsNamedWithItsLine)
{
    PIX_NEEDS_POSIX("a file system that tells names apart by case");
    TempFolder folder;
    folder.write("pal16.kcf", kcf_header(24, 16, 2) + zeros(16 * 2 * 3));
    folder.write("pal256.kcf", kcf_header(24, 256, 1) + zeros(256 * 3));
    folder.write("eight.cel", cel_header(8, 2, 2, 0, 0) + bytes({1, 200, 0, 3}));
    folder.write("four.cel", cel_header(4, 3, 1, 0, 0) + bytes({0x12, 0x30}));
    folder.write("short.cel", cel_header(8, 4, 4, 0, 0) + zeros(5));
    folder.write("color.cel", cel_header(32, 1, 1, 0, 0, 33) + bytes({1, 2, 3, 4}));
    folder.write("set.cnf",
                 "(20000,20)\n"         //  1 a screen larger than pixset draws
                 "%pal16.kcf\n"         //  2
                 "%PAL256.KCF\n"        //  3 found in another case
                 "%gone.kcf\n"          //  4 a missing colour file
                 "#0 eight.cel *0\n"    //  5 8 bits through 16-colour groups, values past them
                 "#1 four.cel *1\n"     //  6 4 bits through 256-colour groups
                 "#2 missing.cel\n"     //  7 a missing cell
                 "#3 four.cel *7\n"     //  8 no % line for colour file 7
                 "#4 short.cel\n"       //  9 a cell cut short
                 "#5 four.cel *0 :3\n"  // 10 page 3 has no page line
                 "#6 color.cel *9\n"    // 11 no % line, but a 32-bit cell
                 "#oops\n"              // 12 not understood
                 "$0 0,0 0,0 0,0 0,0 0,0 * 0,0\n"
                 "$1 0,0 * 0,0 0,0 0,0 * 0,0\n");  // 14 object 1 not placed
    const RunResult run = run_program(PIXSET_PATH, {"-l", "set.cnf"}, folder.path);
    const std::string listing =
        "set: set.cnf\n"
        "screen: 20000 x 20\n"
        "color file 0, line 2: pal16.kcf: headered, 24-bit colors, 16 colors a group, 2 groups\n"
        "  group 0: #000000 #000000 #000000 #000000 ...\n"
        "  group 1: #000000 #000000 #000000 #000000 ...\n"
        "color file 1, line 3: PAL256.KCF (pal256.kcf): headered, 24-bit colors, 256 colors a group, 1 group\n"
        "  group 0: #000000 #000000 #000000 #000000 ...\n"
        "color file 2, line 4: gone.kcf: not found\n"
        "page 0, line 13: palette group 0\n"
        "page 1, line 14: palette group 1\n"
        "cell line 5: object 0, eight.cel: headered, 8 bits, 2 x 2, offset 0,0, highest value 200; color file 0; every page: page 0 at 0,0, page 1 at 0,0\n"
        "cell line 6: object 1, four.cel: headered, 4 bits, 3 x 1, offset 0,0, highest value 3; color file 1; every page: page 0 at 0,0, page 1 not placed\n"
        "cell line 7: object 2, missing.cel: not found; color file 0; every page: page 0 at 0,0, page 1 at 0,0\n"
        "cell line 8: object 3, four.cel: headered, 4 bits, 3 x 1, offset 0,0, highest value 3; color file 7; every page: page 0 at 0,0, page 1 at 0,0\n"
        "cell line 9: object 4, short.cel: cut short (pixel read error); color file 0; every page: page 0 at 0,0, page 1 at 0,0\n"
        "cell line 10: object 5, four.cel: headered, 4 bits, 3 x 1, offset 0,0, highest value 3; color file 0; pages 3: page 3 has no page line\n"
        "cell line 11: object 6, color.cel: headered, 32 bits, 1 x 1, offset 0,0; no color file (32-bit); every page: page 0 at 0,0, page 1 at 0,0\n";
    const std::string problems =
        "problems: 11\n"
        "line 1: screen 20000 x 20 larger than pixset draws (16384 x 16384)\n"
        "line 4: color file ``gone.kcf'' not found\n"
        "line 5: 8-bit cell ``eight.cel'' drawn through color file 0 of 16 colors a group\n"
        "line 5: cell ``eight.cel'' has pixel values up to 200, past the 32 colors of color file 0 (they draw black)\n"
        "line 6: 4-bit cell ``four.cel'' drawn through color file 1 of 256 colors a group\n"
        "line 7: cell file ``missing.cel'' not found\n"
        "line 8: color file 7 has no % line\n"
        "line 9: cell file ``short.cel'' cut short (pixel read error)\n"
        "line 10: page 3 has no page line\n"
        "line 12: line not understood\n"
        "line 14: object 1 has no position on page 1, where its cells show\n";
    expect_run(run, listing + problems, "", 255);
}

// Each colour file's groups by their first colours: four and the dots, or a group's fewer
// colours without them; headerless, and of 2 colours a group.
TEST(PixsetList, EachGroupIsNamedByItsFirstColours)
{
    TempFolder folder;
    std::string headerless;
    for (int g = 0; g < 10; ++g)
        for (int i = 0; i < 16; ++i)
            headerless += rgb12(i, g, 15 - i);
    folder.write("old.kcf", headerless);
    folder.write("two.kcf", kcf_header(24, 2, 2) + bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    folder.write("set.cnf", "%old.kcf\n%two.kcf\n$0 0,0\n");
    std::string want = "set: set.cnf\nscreen: 448 x 320 (none given: the default)\n"
                       "color file 0, line 1: old.kcf: headerless, 12-bit colors, 16 colors a group, 10 groups\n";
    for (int g = 0; g < 10; ++g) {
        char line[64];
        std::snprintf(line, sizeof line, "  group %d: #00%02xff #11%02xee #22%02xdd #33%02xcc ...\n",
                      g, g * 17, g * 17, g * 17, g * 17);
        want += line;
    }
    want += "color file 1, line 2: two.kcf: headered, 24-bit colors, 2 colors a group, 2 groups\n"
            "  group 0: #010203 #040506\n"
            "  group 1: #070809 #0a0b0c\n"
            "page 0, line 3: palette group 0\n"
            "problems: none\n";
    expect_run(run_program(PIXSET_PATH, {"-l", "set.cnf"}, folder.path), want, "", 0);
}

// Files that cannot be read, and a set without a page line.
TEST(PixsetList, UnreadableFilesAndASetWithoutPages)
{
    const Files files = {
        {"cell.kcf", cel_header(8, 1, 1, 0, 0) + bytes({1})},  // a cell named as a colour file
        {"folder.cel/x", ""},
    };
    run_program_cases(PIXSET_PATH, {
        {"a cell as the colour file, a folder as the cell (passed over: no file)",
         {"-l", "s.cnf"}, "",
         "set: s.cnf\nscreen: 448 x 320 (none given: the default)\n"
         "color file 0, line 1: cell.kcf: no color file (read error)\n"
         "page 0, line 3: palette group 0\n"
         "cell line 2: object 0, folder.cel: not found; color file 0; every page: page 0 at 1,2\n"
         "problems: 2\n"
         "line 1: color file ``cell.kcf'' no color file (read error)\n"
         "line 2: cell file ``folder.cel'' not found\n",
         "", 255, {{"s.cnf", "%cell.kcf\n#0 folder.cel\n$0 1,2\n"}}},
        {"no page line",
         {"-l", "s.cnf"}, "",
         "set: s.cnf\nscreen: 448 x 320 (none given: the default)\n"
         "cell line 1: object 0, x.cel: not found; color file 0; every page\n"
         "problems: 3\n"
         "line 1: color file 0 has no % line\n"
         "line 1: no page line: the set has no page\n"
         "line 1: cell file ``x.cel'' not found\n",
         "", 255, {{"s.cnf", "#0 x.cel\n"}}},
    }, files);
}

// -l given a cell or a colour file describes it; which it is, the header tells, or without
// one the name's ending.
TEST(PixsetList, ASingleCellOrColourFileIsDescribed)
{
    const Files files = {
        {"plain.CEL", le16(3) + le16(2) + bytes({0x19, 0x20, 0x03, 0x40})},
        {"dress.cel", cel_header(8, 2, 1, 5, 7) + bytes({0, 77})},
        {"veil.cel", cel_header(32, 1, 1, 0, 0, 33) + bgra({1, 2, 3}, 4)},
        {"old.kcf", zeros(320)},
        {"set.pal", kcf_header(24, 256, 2) + zeros(2 * 256 * 3)},
        {"short.cel", cel_header(8, 4, 4, 0, 0) + zeros(5)},
        {"short.kcf", zeros(100)},
        {"mark.cel", kcf_header(24, 256, 2, 17)},
    };
    run_program_cases(PIXSET_PATH, {
        {"headerless cell, by its name", {"-l", "plain.CEL"}, "",
         "cell: plain.CEL\nlayout: headerless, no file mark\ndepth: 4 bits a pixel\nsize: 3 x 2\n"
         "offset: 0,0\nhighest pixel value: 9\n", "", 0},
        {"headered 8-bit cell", {"-l", "dress.cel"}, "",
         "cell: dress.cel\nlayout: headered, file mark 32\ndepth: 8 bits a pixel\nsize: 2 x 1\n"
         "offset: 5,7\nhighest pixel value: 77\n", "", 0},
        {"32-bit cell", {"-l", "veil.cel"}, "",
         "cell: veil.cel\nlayout: headered, file mark 33\n"
         "depth: 32 bits a pixel (blue, green, red, alpha)\nsize: 1 x 1\noffset: 0,0\n", "", 0},
        {"headerless colour file", {"-l", "old.kcf"}, "",
         "color file: old.kcf\nlayout: headerless\ncolor depth: 12 bits\ncolors a group: 16\ngroups: 10\n", "", 0},
        {"headered colour file, by its header", {"-l", "set.pal"}, "",
         "color file: set.pal\nlayout: headered\ncolor depth: 24 bits\ncolors a group: 256\ngroups: 2\n", "", 0},
        {"cell cut short", {"-l", "short.cel"}, "", "", message("``short.cel'' pixel read error!"), 255},
        {"colour file cut short", {"-l", "short.kcf"}, "", "", message("``short.kcf'' read error!"), 255},
        {"a header of another file mark", {"-l", "mark.cel"}, "", "", message("``mark.cel'' cell header error!"), 255},
    }, files);
}

}  // namespace
