// pixset's command line and its failures: each names the file and the .cnf's line, exits with
// 255 and writes no picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kiss_bytes.h"
#include "pixset_fixtures.h"
#include "program_cases.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// The text a case expects on standard error, framed under the program's name. Where the command
// line's form is at fault, the cases append usage to it; where a file or a page fails, it stands
// alone.
std::string message(const std::string& text)
{
    return framed("pixset", text);
}

// A 2 x 1 screen whose colour 0 is (9, 8, 7), with an 8-bit cell of colour 1 at its right.
const Files set_files = {
    {"c.kcf", kcf24({{9, 8, 7}, {200, 100, 50}})},
    {"a.cel", cel_header(8, 1, 1, 1, 0) + bytes({1})},
    {"s.cnf", "(2,1)\n%c.kcf\n#0 a.cel\n$0 0,0\n"},
};
// The cell lies at position 0,0 plus its offset 1,0, so it covers column 1 only: the left pixel
// stays the screen's colour 0 (9, 8, 7) and the right one is colour 1 (200, 100, 50).
const std::string page = "P6\n2 1\n255\n" + bytes({9, 8, 7, 200, 100, 50});
// The same screen with no cell drawn, so both pixels are colour 0. It tells a skipped cell from a
// cell drawn in the wrong place.
const std::string background = "P6\n2 1\n255\n" + bytes({9, 8, 7, 9, 8, 7});

// Expected whole on standard error, so a change to pixset's help text has to be made here too. It
// comes alone for -? and -V, and after a message for an unknown option or one that lacks its word.
const char* const usage =
    "usage: pixset [-s N] [-a | -b | -p] [-v] [SET.cnf] > page.ppm\n"
    "       pixset -x DIR [-s N] [-v] [SET.cnf]\n"
    "       pixset -l [-v] [SET.cnf | CELL.cel | COLORS.kcf]\n"
    "options:\n"
    "  -s N     page N of the set (0 to 9, default 0)\n"
    "  -a       text picture (P3)\n"
    "  -b       binary picture (P6, the default)\n"
    "  -p       PNG picture (RGB)\n"
    "  -x DIR   every cell file as a PNG in DIR, in page N's palette group\n"
    "  -l       list and check the set, or describe a cell or colour file\n"
    "  -v       name the files read on standard error\n"
    "  -?, -V   this text\n";

// Two outcomes are told apart by status: 0 with a picture or the version on standard output, and 1
// with the usage text and nothing on standard output. A word after the set's name is only warned
// of: ``s.cnf -a'' still gives P6 with status 0.
TEST(PixsetDriver, FormsPagesAndTheCommandLine)
{
    // A case lists its label, arguments, standard input, expected output, expected messages,
    // status and, if need be, files of its own. Such a file takes the place of the one of that
    // name in set_files: the -s 1 case needs its own s.cnf, since the shared one has no page 1.
    // There ``:0'' keeps the cell to page 0, so page 1 is bare background although its page line
    // gives the object a position.
    run_program_cases(PIXSET_PATH, {
        {"P6 by default", {"s.cnf"}, "", page, "", 0},
        {"-a: P3", {"-a", "s.cnf"}, "", "P3\n2 1\n255\n9 8 7 200 100 50\n", "", 0},
        {"-b after -a: P6", {"-a", "-b", "s.cnf"}, "", page, "", 0},
        {"the .cnf from standard input, files here", {}, "(2,1)\n%c.kcf\n#0 a.cel\n$0 0,0\n", page, "", 0},
        {"-s 1: the second page line", {"-s", "1", "s.cnf"}, "", "P6\n2 1\n255\n" + bytes({9, 8, 7, 9, 8, 7}), "", 0,
         {{"s.cnf", "(2,1)\n%c.kcf\n#0 a.cel :0\n$0 0,0\n$0 0,0\n"}}},
        {"an object without a position is not drawn", {"s.cnf"}, "", background, "", 0,
         {{"s.cnf", "(2,1)\n%c.kcf\n#0 a.cel\n$0 *\n"}}},
        {"-v names the files read", {"-v", "s.cnf"}, "", page,
         "set: s.cnf\ncolor file: c.kcf\ncell file: a.cel\n", 0},
        // A set's file called "-" is that file: only the .cnf comes from standard input.
        {"a cell file called -", {"-v"}, "(2,1)\n%c.kcf\n#0 -\n$0 0,0\n", page,
         "set: *stdin*\ncolor file: c.kcf\ncell file: -\n", 0,
         {{"-", cel_header(8, 1, 1, 1, 0) + bytes({1})}}},
        {"--version", {"--version"}, "", "pixset " PIXTOOLS_VERSION "\n", "", 0},
        {"-?", {"-?"}, "", "", usage, 1},
        {"-V", {"-V"}, "", "", usage, 1},
        {"an unknown option", {"-q", "s.cnf"}, "", "", message("unknown option ``-q''!") + usage, 1},
        {"an unknown long option is named whole", {"--bogus", "s.cnf"}, "", "",
         message("unknown option ``--bogus''!") + usage, 1},
        {"-- alone is an unknown option", {"--", "s.cnf"}, "", "", message("unknown option ``--''!") + usage, 1},
        {"-x as the last word", {"-x"}, "(2,1)\n%c.kcf\n#0 a.cel\n$0 0,0\n", "",
         message("option ``-x'' needs a word after it!") + usage, 1},
        {"-s as the last word, after the set's options", {"-p", "-s"}, "", "",
         message("option ``-s'' needs a word after it!") + usage, 1},
        {"a word after the set", {"s.cnf", "-a"}, "", page, message("``-a'' after the input name ignored!"), 0},
    }, set_files);
}

TEST(PixsetDriver, FailuresNameTheFileAndTheLineAndWriteNothing)
{
    // How much of a cell must be there depends on the screen. A 2 x 2 cell with 3 of its 4 bytes
    // fails on a 2 x 2 screen, but a 1 x 2 cell with 1 byte is drawn on a screen one pixel high,
    // because its second row is never wanted; that is the one case here with status 0. When a cell
    // is cut short, the line named is the cell's own (4), not that of the colour file read for it
    // (3).
    run_program_cases(PIXSET_PATH, {
        {"no .cnf", {"none.cnf"}, "", "", message("``none.cnf'' open error!"), 255},
        {"a missing cell", {"s.cnf"}, "", "", message("s.cnf line 3: ``Gone.cel'' open error!"), 255,
         {{"s.cnf", "(2,1)\n%c.kcf\n#0 Gone.cel\n$0 0,0\n"}}},
        {"a missing colour file", {"s.cnf"}, "", "", message("s.cnf line 2: ``gone.kcf'' open error!"), 255,
         {{"s.cnf", "(2,1)\n%gone.kcf\n#0 a.cel\n$0 0,0\n"}}},
        {"a broken colour file", {"s.cnf"}, "", "", message("s.cnf line 3: ``b.kcf'' read error!"), 255,
         {{"b.kcf", kcf_header(24, 16, 1) + zeros(5)},
          {"s.cnf", "(2,1)\n%c.kcf\n%b.kcf\n#0 a.cel *1\n$0 0,0\n"}}},
        {"a colour file as the cell", {"s.cnf"}, "", "", message("s.cnf line 3: ``c.kcf'' cell header error!"), 255,
         {{"s.cnf", "(2,1)\n%c.kcf\n#0 c.kcf\n$0 0,0\n"}}},
        {"a cell cut short", {"s.cnf"}, "", "", message("s.cnf line 3: ``t.cel'' pixel read error!"), 255,
         {{"t.cel", cel_header(8, 2, 2, 0, 0) + bytes({1, 1, 1})},
          {"s.cnf", "(2,2)\n%c.kcf\n#0 t.cel\n$0 0,0\n"}}},
        {"a cell cut short through a colour file read for it", {"s.cnf"}, "", "",
         message("s.cnf line 4: ``t.cel'' pixel read error!"), 255,
         {{"t.cel", cel_header(8, 2, 2, 0, 0) + bytes({1, 1, 1})},
          {"s.cnf", "(2,2)\n%c.kcf\n%c.kcf\n#0 t.cel *1\n$0 0,0\n"}}},
        {"rows below the screen are not read", {"s.cnf"}, "", page, "", 0,
         {{"t.cel", cel_header(8, 1, 2, 1, 0) + bytes({1})},
          {"s.cnf", "(2,1)\n%c.kcf\n#0 t.cel\n$0 0,0\n"}}},
        {"no % line for a palette cell's colour file", {"s.cnf"}, "", "",
         message("s.cnf line 3: no color file 4 for ``a.cel'': no % line gives it!"), 255,
         {{"s.cnf", "(2,1)\n%c.kcf\n#0 a.cel *4\n$0 0,0\n"}}},
        {"a name holding MS-DOS's folder separator names no file", {"s.cnf"}, "", "",
         message("s.cnf line 3: ``..\\a.cel'' open error!"), 255,
         {{"..\\a.cel", cel_header(8, 1, 1, 1, 0) + bytes({1})}, {"s.cnf", "(2,1)\n%c.kcf\n#0 ..\\a.cel\n$0 0,0\n"}}},
        {"a page without its page line", {"-s", "1", "s.cnf"}, "", "", message("no page 1 in ``s.cnf''!"), 255},
        {"no page line at all", {"s.cnf"}, "", "", message("no page 0 in ``s.cnf''!"), 255,
         {{"s.cnf", "(2,1)\n%c.kcf\n#0 a.cel\n"}}},
        {"a page that is no page", {"-s", "10", "s.cnf"}, "", "", message("bad page ``10'': pages are 0 to 9!"), 255},
        {"a screen past 16384", {"s.cnf"}, "", "",
         message("s.cnf line 1: screen 16385 x 1 not drawn: 1 to 16384 pixels a side!"), 255,
         {{"s.cnf", "(16385,1)\n%c.kcf\n#0 a.cel\n$0 0,0\n"}}},
        {"an empty screen", {"s.cnf"}, "", "",
         message("s.cnf line 2: screen 0 x 5 not drawn: 1 to 16384 pixels a side!"), 255,
         {{"s.cnf", "; empty\n(0,5)\n%c.kcf\n#0 a.cel\n$0 0,0\n"}}},
    }, set_files);
}

// A folder whose name matches a cell's or colour file's, in its case or another, hides no file:
// the page, the listing and -x are as without it.
TEST(PixsetDriver, AFolderOfAFilesNameIsPassedOver)
{
    // Body.kcf has to be able to stand beside body.kcf; where case is ignored, creating the folder
    // would collide with the file.
    PIX_NEEDS_POSIX("a file system that tells names apart by case");
    TempFolder folder;
    copy_doll(folder.path);
    // Made before the first round, so that both rounds of -x find the same folder and the only
    // difference between them is the folders added below.
    fs::create_directory(folder.path / "out");
    const std::vector<std::vector<std::string>> runs = {{"doll.cnf"}, {"-l", "doll.cnf"}, {"-x", "out", "doll.cnf"}};
    // Results taken before the misleading folders exist; plain[i] belongs to runs[i], so the two
    // must keep one order.
    std::vector<RunResult> plain;
    for (const auto& args : runs)
        plain.push_back(run_program(PIXSET_PATH, args, folder.path));
    // Each name differs from a doll file's only in case (shirt.cel, body.kcf, dress.cel), so a
    // search that ignores case meets both the folder and the file.
    for (const char* name : {"SHIRT.CEL", "Body.kcf", "DRESS.CEL"})
        fs::create_directory(folder.path / name);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i][0]);
        expect_run(run_program(PIXSET_PATH, runs[i], folder.path), plain[i].out, plain[i].err, plain[i].status);
    }
    // Without this, two rounds that failed alike would pass as equal.
    EXPECT_EQ(plain[0].status, 0);
}

// A page or -x without lines of the .cnf that were left out says once how many, status 0; -l
// names each (a NUL line too); a colour file whose % line was left out is named by its line.
TEST(PixsetDriver, LinesLeftOutAreToldOnce)
{
    // Built by count, because a string made from the literal "\0" would end at the NUL and be
    // empty.
    const std::string nul(1, '\0');
    // The two lines are 3 and 5 of cnf below, the ones holding a NUL.
    const std::string said = message("s.cnf: 2 lines left out, whole or in part: pixset -l lists them!");
    const std::string cnf = "(2,1)\n%c.kcf\n" + nul + "#0 b.cel\n#0 a.cel\n#0 b.cel" + nul + "\n$0 0,0\n";
    // The count in the message covers left-out lines only, while -l counts every problem: for cnf
    // that is 2 against 3, the third being the 8-bit cell drawn through a file of 2 colours. -l
    // writes its problems to standard output and ends with 255, where the page drawn from the same
    // set ends with 0.
    run_program_cases(PIXSET_PATH, {
        {"a page", {"s.cnf"}, "", page, said, 0, {{"s.cnf", cnf}}},
        {"-x", {"-x", ".", "s.cnf"}, "", "", said, 0, {{"s.cnf", cnf}}},
        {"one line", {"s.cnf"}, "", page, message("s.cnf: 1 line left out, whole or in part: pixset -l lists it!"), 0,
         {{"s.cnf", "(2,1)\n%c.kcf\n#0 a.cel\n#x\n$0 0,0\n"}}},
        {"a failure says only itself", {"s.cnf"}, "", "", message("s.cnf line 4: ``gone.cel'' open error!"), 255,
         {{"s.cnf", "(2,1)\n%c.kcf\n#x\n#0 gone.cel\n$0 0,0\n"}}},
        {"-l names them", {"-l", "s.cnf"}, "",
         "set: s.cnf\nscreen: 2 x 1\ncolor file 0, line 2: c.kcf: headered, 24-bit colors, 2 colors a group, 1 group\n"
         "  group 0: #090807 #c86432\n"
         "page 0, line 6: palette group 0\n"
         "cell line 4: object 0, a.cel: headered, 8 bits, 1 x 1, offset 1,0, highest value 1; color file 0; every page: page 0 at 0,0\n"
         "problems: 3\nline 3: line holding a NUL byte, left out\n"
         "line 4: 8-bit cell ``a.cel'' drawn through color file 0 of 2 colors a group\n"
         "line 5: line holding a NUL byte, left out\n", "", 255,
         {{"s.cnf", cnf}}},
        {"a colour file's line left out", {"s.cnf"}, "", "",
         message("s.cnf line 2: no file name read from this line: pixset -l says why!"), 255,
         {{"s.cnf", "(2,1)\n%c.kcf" + nul + "\n#0 a.cel\n$0 0,0\n"}}},
        // The line is the one problem: no file of an empty name was looked for.
        {"-l of a colour file's line left out", {"-l", "s.cnf"}, "",
         "set: s.cnf\nscreen: 2 x 1\ncolor file 0, line 2: no name read\n"
         "page 0, line 4: palette group 0\n"
         "cell line 3: object 0, a.cel: headered, 8 bits, 1 x 1, offset 1,0, highest value 1; color file 0; every page: page 0 at 0,0\n"
         "problems: 1\nline 2: line holding a NUL byte, left out\n", "", 255,
         {{"s.cnf", "(2,1)\n%c.kcf" + nul + "\n#0 a.cel\n$0 0,0\n"}}},
    }, set_files);
}

// The page is just 17 bytes, so a buffered write may seem to succeed and fail only when the buffer
// is flushed. The error must be caught there too, or a lost picture would end with status 0.
TEST(PixsetDriver, AFullStandardOutputIsAWriteError)
{
    // The device opens normally and refuses every write, so it is the writing that fails here, not
    // the opening.
    PIX_NEEDS_POSIX("a device that is always full (/dev/full)");
    RunOptions options;
    options.stdout_path = "/dev/full";
    // Standard output goes to the device, so the expected output is empty throughout. The -x case
    // shows the other side: its PNGs go to the folder and nothing is written to standard output,
    // so a full one does no harm and the status is 0.
    run_program_cases(PIXSET_PATH, {
        {"render", {"s.cnf"}, "", "", message("``*stdout*'' write error!"), 255},
        {"list", {"-l", "s.cnf"}, "", "", message("``*stdout*'' write error!"), 255},
        {"PNG", {"-p", "s.cnf"}, "", "", message("``*stdout*'' write error!"), 255},
        {"-x writes nothing there", {"-x", ".", "s.cnf"}, "", "", "", 0},
    }, set_files, options);
}

}  // namespace
