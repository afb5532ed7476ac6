// pixpal's text outputs: the listing of a colour file, a group as a GIMP palette (-G) and
// every group as one (-x), each byte for byte, and GIMP's own palette reader on them.
#include <gtest/gtest.h>

#include <string>

#include "pixpal_fixtures.h"

namespace {

// A 24-bit file of 2 groups of 17 colours: each group's 17th colour on a line of its own.
TEST(PixpalListing, ListsTheLayoutThenEachGroupSixteenALine)
{
    TempFolder folder;
    std::string file = kcf_header(24, 17, 2);
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 17; ++i)
            file += bytes({i, g * 16, 255 - i});
    folder.write("two.kcf", file);
    std::string want = "color file: two.kcf\nlayout: headered\ncolor depth: 24 bits\n"
                       "colors a group: 17\ngroups: 2\n";
    for (int g = 0; g < 2; ++g) {
        want += "group " + std::to_string(g) + ":\n   0:";
        for (int i = 0; i < 17; ++i) {
            char hex[16];
            std::snprintf(hex, sizeof hex, " #%02x%02x%02x", i, g * 16, 255 - i);
            want += (i == 16 ? "\n  16:" : "") + std::string(hex);
        }
        want += "\n";
    }
    expect_run(run_pixpal({"two.kcf"}, folder), want, "", 0);
}

// A headerless file read from standard input; one entry of one group changed shows as the one
// line of that group in a diff of the listings.
TEST(PixpalListing, AHeaderlessFileFromStandardInputAndAStableLayout)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    const RunResult run = run_pixpal({}, folder, headerless_kcf());
    const std::string head = "color file: *stdin*\nlayout: headerless\ncolor depth: 12 bits\n"
                             "colors a group: 16\ngroups: 10\ngroup 0:\n";
    EXPECT_EQ(run.out.substr(0, head.size()), head);
    // After the head, 9 more "group N:" lines and 10 of 16 entries.
    EXPECT_EQ(run.out.size(), head.size() + 9 * 9 + 10 * (5 + 16 * 8 + 1));
    EXPECT_EQ(run.status, 0);

    std::string changed = headerless_kcf();
    changed.replace(2 * (16 * 3 + 5), 2, rgb12(1, 2, 3));
    folder.write("a.kcf", headerless_kcf());
    folder.write("b.kcf", changed);
    const std::string pixpal = "'" + std::string(PIXPAL_PATH) + "'";
    const RunResult diff = run_shell(pixpal + " a.kcf > a.txt; " + pixpal +
                                         " b.kcf > b.txt; diff a.txt b.txt | grep '^[<>]'",
                                     folder.path);
    std::string old_line = "   0:";
    std::string new_line = old_line;
    for (int i = 0; i < 16; ++i) {
        const Color c = color12(3, i);
        char hex[16];
        std::snprintf(hex, sizeof hex, " #%02x%02x%02x", c.red, c.green, c.blue);
        old_line += hex;
        new_line += i == 5 ? " #112233" : hex;
    }
    EXPECT_EQ(diff.out, "< color file: a.kcf\n> color file: b.kcf\n< " + old_line + "\n> " +
                            new_line + "\n");
}

const char* const day_group1_head = "GIMP Palette\n"
                                    "Name: day.kcf group 1\n"
                                    "Columns: 16\n"
                                    "# day.kcf: group 1 of 4, 16 colors a group, 12-bit colors, "
                                    "headered\n";

std::string day_group_entries(int g)
{
    std::string entries;
    for (int i = 0; i < 16; ++i)
        entries += gpl_line(color12(g, i), "index " + std::to_string(i));
    return entries;
}

TEST(PixpalListing, GWritesAGroupAsAGimpPalette)
{
    TempFolder folder;
    folder.write("day.kcf", day_kcf());
    expect_run(run_pixpal({"-G", "-g", "1", "day.kcf"}, folder),
               day_group1_head + day_group_entries(1), "", 0);
    expect_run(run_pixpal({"-G", "-g", "4", "day.kcf"}, folder), "",
               pixpal_message("no palette group 4 in ``day.kcf''!"), 255);
}

// -x: every group's file, each what -G writes of it; the folder must be there.
TEST(PixpalListing, XWritesEveryGroupIntoTheFolder)
{
    TempFolder folder;
    folder.write("day.kcf", day_kcf());
    std::filesystem::create_directory(folder.path / "out");
    expect_run(run_pixpal({"-x", "out", "day.kcf"}, folder), "", "", 0);
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        const RunResult one = run_pixpal({"-G", "-g", std::to_string(g), "day.kcf"}, folder);
        EXPECT_EQ(folder.read("out/day-g" + std::to_string(g) + ".gpl"), one.out);
    }
    EXPECT_FALSE(folder.exists("out/day-g4.gpl"));
    expect_run(run_pixpal({"-x", "none", "day.kcf"}, folder), "",
               pixpal_message("``none'' open error!"), 255);
}

// GIMP's palette reader, where GIMP is installed: a group written by -G has its 16 colours in
// GIMP, and a palette that GIMP made and saved goes back into a group with -u.
TEST(PixpalListing, GimpReadsTheGroupsAndWritesWhatUTakes)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("gimp-console-2.10"))
        GTEST_SKIP() << "gimp-console-2.10 is not installed";
    TempFolder folder;
    folder.write("day.kcf", day_kcf());
    std::filesystem::create_directories(folder.path / "gimp" / "palettes");
    std::filesystem::create_directories(folder.path / "gimp" / "gradients");
    ASSERT_EQ(run_pixpal({"-G", "-g", "1", "-o", "gimp/palettes/day1.gpl", "day.kcf"}, folder)
                  .status,
              0);
    const std::string gimp = "GIMP2_DIRECTORY=\"$PWD/gimp\" HOME=\"$PWD\" gimp-console-2.10 -i -f ";
    const RunResult read = run_shell(
        gimp + "-b '(let* ((name \"day.kcf group 1\") (n (car (gimp-palette-get-info name))) (s "
               "\"\")) (do ((i 0 (+ i 1))) ((= i n)) (let ((c (car (gimp-palette-entry-get-color "
               "name i)))) (set! s (string-append s (number->string (car c)) \" \" "
               "(number->string (cadr c)) \" \" (number->string (caddr c)) \";\")))) "
               "(gimp-message s))' -b '(gimp-quit 0)' 2>&1",
        folder.path);
    std::string want;
    for (int i = 0; i < 16; ++i) {
        const Color c = color12(1, i);
        want += std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                std::to_string(c.blue) + ";";
    }
    EXPECT_NE(read.out.find("script-fu-Warning: " + want + "\n"), std::string::npos) << read.out;

    const RunResult made = run_shell(
        gimp + "-b '(let ((p (car (gimp-palette-new \"made\")))) (gimp-palette-add-entry p "
               "\"a red\" (list 255 0 17)) (gimp-palette-add-entry p \"2\" (list 0 34 255)))' "
               "-b '(gimp-quit 0)' 2>&1",
        folder.path);
    ASSERT_TRUE(folder.exists("gimp/palettes/made.gpl")) << made.out;
    const RunResult put = run_pixpal({"-u", "-g", "2", "day.kcf", "gimp/palettes/made.gpl"}, folder);
    std::string file = day_kcf();
    file.replace(32 + 2 * 16 * 2, 4, rgb12(15, 0, 1) + rgb12(0, 2, 15));
    EXPECT_SAME_BYTES(put.out, file);
    EXPECT_EQ(put.err, "");
}

}  // namespace
