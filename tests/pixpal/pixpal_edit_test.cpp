// pixpal's colour files written: -u and -a with a .gpl, -d's depths, -j's join, each against
// the bytes it must make; -o's replacement; the .gpl's refusals with their line; a written
// file drawn by pixspill and described by pixset.
#include <gtest/gtest.h>

#include <string>

#include "pixpal_fixtures.h"

namespace {

std::string gpl_of(const std::vector<Color>& colors)
{
    std::string text = "GIMP Palette\nName: edited\nColumns: 16\n# by hand\n";
    for (const Color& c : colors)
        text += gpl_line(c, "a name with spaces");
    return text;
}

// Group 2 of day.kcf exported, two entries changed in the .gpl's text, put back: exactly those
// two entries of the file change, its header and other groups as they were.
TEST(PixpalEdit, UChangesExactlyTheEntriesChanged)
{
    TempFolder folder;
    folder.write("day.kcf", day_kcf());
    std::string gpl = run_pixpal({"-G", "-g", "2", "day.kcf"}, folder).out;
    const std::string old3 = gpl_line(color12(2, 3), "index 3");
    const std::string old9 = gpl_line(color12(2, 9), "index 9");
    gpl.replace(gpl.find(old3), old3.size(), gpl_line({255, 0, 0}, "index 3"));
    gpl.replace(gpl.find(old9), old9.size(), gpl_line({17, 34, 51}, "index 9"));
    folder.write("day2.gpl", gpl);
    std::string want = day_kcf();
    want.replace(32 + 2 * (16 * 2 + 3), 2, rgb12(15, 0, 0));
    want.replace(32 + 2 * (16 * 2 + 9), 2, rgb12(1, 2, 3));
    const RunResult run = run_pixpal({"-u", "-g", "2", "day.kcf", "day2.gpl"}, folder);
    EXPECT_SAME_BYTES(run.out, want);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// -u keeps a headerless file headerless; -a makes it headered, its new 11th group group N's
// colours with the .gpl's over its first; fewer .gpl entries than a group leave the rest.
TEST(PixpalEdit, UKeepsTheLayoutAndAAddsAGroup)
{
    TempFolder folder;
    folder.write("col.kcf", headerless_kcf());
    folder.write("two.gpl", gpl_of({{255, 255, 255}, {0, 17, 34}}));
    std::string updated = headerless_kcf();
    updated.replace(0, 4, rgb12(15, 15, 15) + rgb12(0, 1, 2));
    const RunResult u = run_pixpal({"-u", "col.kcf", "two.gpl"}, folder);
    EXPECT_SAME_BYTES(u.out, updated);
    EXPECT_EQ(u.status, 0);

    std::string added = kcf_header(12, 16, 11) + headerless_kcf() + rgb12(15, 15, 15) +
                        rgb12(0, 1, 2) + groups12(5, 16).substr(2 * (16 * 4 + 2), 2 * 14);
    const RunResult a = run_pixpal({"-a", "-g", "4", "col.kcf", "two.gpl"}, folder);
    EXPECT_SAME_BYTES(a.out, added);
    EXPECT_EQ(a.status, 0);
}

// -o may name the colour file read: it is replaced once written whole. It may not name the
// .gpl, which stays as it was.
TEST(PixpalEdit, OReplacesTheColourFileButNeverTheGpl)
{
    TempFolder folder;
    folder.write("day.kcf", day_kcf());
    folder.write("new.gpl", gpl_of({{0, 0, 0}, {255, 255, 255}}));
    expect_run(run_pixpal({"-a", "-o", "day.kcf", "day.kcf", "new.gpl"}, folder), "", "", 0);
    std::string want = day_kcf() + rgb12(0, 0, 0) + rgb12(15, 15, 15) +
                       groups12(1, 16).substr(4);
    want.replace(10, 2, le16(5));
    EXPECT_SAME_BYTES(folder.read("day.kcf"), want);
    expect_run(run_pixpal({"-u", "-o", "new.gpl", "day.kcf", "new.gpl"}, folder), "",
               pixpal_message("``new.gpl'' is the input or the output!"), 255);
    EXPECT_EQ(folder.read("new.gpl"), gpl_of({{0, 0, 0}, {255, 255, 255}}));
}

// 12 to 24 bits is exact (each sample times 17) and back gives the file again; 24 to 12 takes
// each colour to the nearest and says how many moved, of the 2 x 3 here all but the one
// already 12-bit.
TEST(PixpalEdit, DChangesTheDepth)
{
    TempFolder folder;
    folder.write("day.kcf", day_kcf());
    std::string wide = kcf_header(24, 16, 4);
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < 16; ++i)
            wide += rgb_bytes({color12(g, i)});
    const RunResult to24 = run_pixpal({"-d", "24", "day.kcf"}, folder);
    EXPECT_SAME_BYTES(to24.out, wide);
    EXPECT_EQ(to24.status, 0);
    folder.write("wide.kcf", wide);
    expect_run(run_pixpal({"-d", "12", "wide.kcf"}, folder), day_kcf(), "", 0);
    // In place, as -u and -a: -o may name the colour file read.
    expect_run(run_pixpal({"-d", "12", "-o", "wide.kcf", "wide.kcf"}, folder), "", "", 0);
    EXPECT_SAME_BYTES(folder.read("wide.kcf"), day_kcf());
    folder.write("col.kcf", headerless_kcf());
    EXPECT_SAME_BYTES(run_pixpal({"-d", "24", "col.kcf"}, folder).out.substr(0, 12),
                      kcf_header(24, 16, 10).substr(0, 12));

    folder.write("odd.kcf", kcf_header(24, 3, 2) +
                                rgb_bytes({{8, 9, 255}, {0, 17, 34}, {25, 26, 250}, {100, 101, 102},
                                           {255, 247, 246}, {1, 2, 3}}));
    expect_run(run_pixpal({"-d", "12", "odd.kcf"}, folder),
               kcf_header(12, 3, 2) + rgb12(0, 1, 15) + rgb12(0, 1, 2) + rgb12(1, 2, 15) +
                   rgb12(6, 6, 6) + rgb12(15, 15, 14) + rgb12(0, 0, 0),
               pixpal_message("``odd.kcf'': 5 colors moved to their nearest 12-bit colors!"), 0);
    expect_run(run_pixpal({"-d", "16", "odd.kcf"}, folder), "",
               pixpal_message("bad depth ``16'': color files are 12 or 24 bits a color!"), 255);
}

// -j: the groups of each file in turn, 12-bit when all are, 24-bit when one is; files whose
// colours a group differ are refused, naming the one that differs, and nothing is written.
TEST(PixpalEdit, JJoinsFilesWhoseGroupsAgree)
{
    TempFolder folder;
    folder.write("day.kcf", day_kcf());
    folder.write("col.kcf", headerless_kcf());
    folder.write("wide.kcf", kcf24_groups(1, 16));
    expect_run(run_pixpal({"-j", "day.kcf", "col.kcf"}, folder),
               kcf_header(12, 16, 14) + groups12(4, 16) + headerless_kcf(), "", 0);
    std::string mixed = kcf_header(24, 16, 5);
    for (int i = 0; i < 16; ++i)
        mixed += rgb_bytes({color24(0, i)});
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < 16; ++i)
            mixed += rgb_bytes({color12(g, i)});
    expect_run(run_pixpal({"-j", "wide.kcf", "-"}, folder, day_kcf()), mixed, "", 0);

    folder.write("big.kcf", kcf24_groups(1, 256));
    expect_run(run_pixpal({"-j", "day.kcf", "col.kcf", "big.kcf"}, folder), "",
               pixpal_message("``big.kcf'' has 256 colors a group, the first file 16: not joined!"),
               255);
}

// A .gpl that -u cannot take, refused with its line before anything is written.
TEST(PixpalEdit, GplRefusalsNameTheLine)
{
    const std::string head = "GIMP Palette\nName: x\n";
    const Files files = {{"day.kcf", day_kcf()},
                         {"wide.kcf", kcf24_groups(1, 2)},
                         {"cut.kcf", kcf_header(12, 16, 4) + groups12(2, 16)}};
    const std::vector<Case> cases = {
        {"not a palette", {"-u", "day.kcf", "p.gpl"}, "", "",
         pixpal_message("p.gpl line 1: no ``GIMP Palette'' line: not a GIMP palette!"), 255,
         {{"p.gpl", "GIMP Palettes\n0 0 0\n"}}},
        {"an empty file", {"-u", "day.kcf", "p.gpl"}, "", "",
         pixpal_message("p.gpl line 1: no ``GIMP Palette'' line: not a GIMP palette!"), 255,
         {{"p.gpl", ""}}},
        {"two samples", {"-u", "day.kcf", "p.gpl"}, "", "",
         pixpal_message("p.gpl line 5: not a color line (red, green and blue, then a name)!"), 255,
         {{"p.gpl", head + "# c\n0 17 34\n17 34 x\n"}}},
        {"a word", {"-u", "day.kcf", "p.gpl"}, "", "",
         pixpal_message("p.gpl line 3: not a color line (red, green and blue, then a name)!"), 255,
         {{"p.gpl", head + "Colours: 16\n"}}},
        {"a sample above 255", {"-u", "day.kcf", "-"}, head + "\n0 0 0\n0 1000 0\n", "",
         pixpal_message("*stdin* line 5: a sample above 255!"), 255},
        {"more than the group", {"-u", "wide.kcf", "p.gpl"}, "", "",
         pixpal_message("p.gpl line 5: more colors than the 2 of a group!"), 255,
         {{"p.gpl", head + "1 2 3\n4 5 6\n7 8 9\n"}}},
        {"no 12-bit colour", {"-a", "day.kcf", "p.gpl"}, "", "",
         pixpal_message("p.gpl line 4: #112234 is no 12-bit color (samples 0, 17, 34, ..., 255)!"),
         255, {{"p.gpl", head + "0 0 0\r\n17 34 52 near\r\n"}}},
        {"a group past the last", {"-u", "-g", "4", "day.kcf", "p.gpl"}, "", "",
         pixpal_message("no palette group 4 in ``day.kcf''!"), 255, {{"p.gpl", head}}},
        {"standard input twice", {"-u", "-", "-"}, day_kcf(), "",
         pixpal_message("``-'' named twice: standard input is read once!"), 255},
        {"a colour file cut short", {"-u", "-g", "1", "cut.kcf", "p.gpl"}, "",
         kcf_header(12, 16, 4) + groups12(2, 16), pixpal_message("``cut.kcf'' read error!"), 255,
         {{"p.gpl", head}}},
        // What the editors write: a name with spaces and tabs, blanks before, CR LF.
        {"taken", {"-u", "wide.kcf", "p.gpl"}, "",
         kcf_header(24, 2, 1) + bytes({1, 2, 3, 255, 0, 9}), "", 0,
         {{"p.gpl", "GIMP Palette\r\nName: a b\r\nColumns: 4\r\n#\r\n\r\n  1\t 2  3\tmy\tred one\r\n"
                    "255 0 9\r\n"}}},
    };
    run_program_cases(PIXPAL_PATH, cases, files);
}

// The swatch: 16 squares across; a group of up to 16 colours one row of squares, of 17 two;
// each entry's square its colour, every group's entry 0 a checkerboard of its colour and
// transparency, squares past the colours transparent.
TEST(PixpalEdit, PDrawsASwatch)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    folder.write("two.kcf", kcf24_groups(2, 17));
    const RunResult run = run_pixpal({"-p", "-s", "4", "two.kcf"}, folder);
    ASSERT_EQ(run.status, 0) << run.err;
    folder.write("s.png", run.out);
    const RunResult rgba = run_shell(
        pillow_python() + " -c \"from PIL import Image; i = Image.open('s.png'); print(i.mode, "
                          "i.size); import sys; sys.stdout.buffer.write(i.tobytes())\"",
        folder.path);
    ASSERT_EQ(rgba.status, 0) << rgba.err;
    const std::string head = "RGBA (64, 16)\n";
    ASSERT_EQ(rgba.out.substr(0, head.size()), head);
    const std::string pixels = rgba.out.substr(head.size());
    ASSERT_EQ(pixels.size(), 64u * 16 * 4);
    auto pixel = [&](int x, int y) {
        const size_t at = 4 * (static_cast<size_t>(y) * 64 + x);
        return std::vector<int>{static_cast<uint8_t>(pixels[at]), static_cast<uint8_t>(pixels[at + 1]),
                                static_cast<uint8_t>(pixels[at + 2]), static_cast<uint8_t>(pixels[at + 3])};
    };
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 17; ++i) {
            SCOPED_TRACE(std::to_string(g) + "/" + std::to_string(i));
            const Color c = color24(g, i);
            const int x = i % 16 * 4;
            const int y = (g * 2 + i / 16) * 4;
            EXPECT_EQ(pixel(x, y), (std::vector<int>{c.red, c.green, c.blue, 255}));
            EXPECT_EQ(pixel(x + 1, y)[3], i == 0 ? 0 : 255);
            EXPECT_EQ(pixel(x + 3, y + 3)[3], 255);
        }
    EXPECT_EQ(pixel(4, 4)[3], 0);    // past group 0's 17 colours
    EXPECT_EQ(pixel(63, 15)[3], 0);  // past group 1's
    expect_run(run_pixpal({"-p", "-s", "0", "two.kcf"}, folder), "",
               pixpal_message("bad size ``0'': a square is 1 to 256 pixels a side!"), 255);
    folder.write("tall.kcf", kcf24_groups(300, 16));
    expect_run(run_pixpal({"-p", "-s", "256", "tall.kcf"}, folder), "",
               pixpal_message("``tall.kcf'': a swatch 76800 pixels tall, past the 65535 of a PNG!"),
               255);
}

// A file pixpal wrote, read by the other programs: pixspill draws a cell through its new group,
// pixset describes its layout.
TEST(PixpalEdit, WrittenFilesAreReadByPixspillAndPixset)
{
    TempFolder folder;
    folder.write("col.kcf", headerless_kcf());
    folder.write("new.gpl", gpl_of({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}));
    folder.write("cell.cel", cel_header(8, 3, 1, 0, 0) + bytes({0, 1, 2}));
    ASSERT_EQ(run_pixpal({"-a", "-o", "night.kcf", "col.kcf", "new.gpl"}, folder).status, 0);
    folder.write("want.kcf", kcf_header(12, 16, 11) + headerless_kcf() + rgb12(15, 0, 0) +
                                 rgb12(0, 15, 0) + rgb12(0, 0, 15) +
                                 groups12(1, 16).substr(6));
    const RunResult want =
        run_program(PIXSPILL_PATH, {"-a", "-c", "want.kcf", "-g", "10", "cell.cel"}, folder.path);
    ASSERT_NE(want.out.find("\n255 0 0 0 255 0 0 0 255"), std::string::npos) << want.out;
    expect_run(run_program(PIXSPILL_PATH, {"-a", "-c", "night.kcf", "-g", "10", "cell.cel"},
                           folder.path),
               want.out, "", 0);
    expect_run(run_program(PIXSET_PATH, {"-l", "night.kcf"}, folder.path),
               "color file: night.kcf\nlayout: headered\ncolor depth: 12 bits\n"
               "colors a group: 16\ngroups: 11\n",
               "", 0);
}

}  // namespace
