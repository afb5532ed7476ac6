// The command line of pixspill: option scanning, the usage text, -v lines, the default colour
// file and the colour file read from standard input.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "pixspill_fixtures.h"

using namespace spill;

namespace {

// Runs pixspill with many command lines and checks output, messages and exit status together. Most
// tests are tables given to run_cases, in which two colour tables with different values reveal
// from the pixels alone which colour file was loaded. The default colour file gets tests of its
// own: the current folder is searched first, then the folder of the named cell, in any case and up
// to the system's path limit. Status 1 goes with the usage text, 255 with a file that fails to
// open, load or convert.
const std::vector<Color> other_colors = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}};
// The first four bytes are width 3 and height 1, low byte first. The pixels are nibbles, high one
// first, so the last 0 only fills up the byte.
const std::string a_cel = bytes({3, 0, 1, 0, 0x12, 0x30});     // pixels 1, 2, 3
// Index 4 is the fifth entry: (5, 5, 5) in other_colors, but black with four_colors, as the -i
// case below expects.
const std::string b_cel = cel_header(8, 1, 1, 0, 0) + "\x04";  // pixel 4

// The raw picture of a_cel under a given table. The header is built from the whole table, not just
// from the three colours used, so pass the table that the run really loads.
std::string a_raw(const std::vector<Color>& colors = four_colors)
{
    const std::vector<Color> pixels = {colors[1], colors[2], colors[3]};
    return ppm_head("P6", colors, 3, 1) + rgb_bytes(pixels);
}

// Three pixels stay below the 58 characters at which a text line ends, so the line ends with the
// picture, its last space turned into a newline.
const std::string a_text = ppm_head("P3", four_colors, 3, 1) + "255 255 255 0 0 0 10 20 30\n";
const std::string unknown_x = message("unknow option 'x'\n") + usage_text;
// Input that ends before the first four bytes of a cell gives two messages, the header's and then
// the conversion's.
const std::string stdin_no_cell =
    message("cell header error!") + message("``*stdin*'' convert error!");

// Only the letter right after the dash counts, so -ab is -a and -cxyz is -c, and later options
// override earlier ones. Files are opened after the scan: in the repeated -c case none.kcf does
// not exist, yet the run succeeds. Words after the cell name are reported but leave the status at
// 0.
TEST(PixspillOptions, Scanning)
{
    const std::string other_kcf = kcf24(other_colors);
    // Each row gives a name, the arguments, standard input, then the expected output, messages and
    // status. The list after the rows holds the files that all of them share.
    run_cases({
        {"no arguments: col.kcf and the cell from standard input", {}, a_cel, a_raw(), "", 0},
        {"raw by default", {"a.cel"}, "", a_raw(), "", 0},
        {"-a", {"-a", "a.cel"}, "", a_text, "", 0},
        {"-ab is -a", {"-ab", "a.cel"}, "", a_text, "", 0},
        {"-a then -b", {"-a", "-b", "a.cel"}, "", a_raw(), "", 0},
        {"-b then -a", {"-b", "-a", "a.cel"}, "", a_text, "", 0},
        {"-c as the last word is ignored", {"-c"}, a_cel, a_raw(), "", 0},
        {"-a then -c as the last word", {"-a", "-c"}, a_cel, a_text, "", 0},
        {"-c name", {"-c", "other.kcf", "a.cel"}, "", a_raw(other_colors), "", 0},
        {"-c repeated: the last wins", {"-c", "none.kcf", "-c", "other.kcf", "a.cel"}, "",
         a_raw(other_colors), "", 0},
        {"-cxyz is -c", {"-cxyz", "other.kcf", "a.cel"}, "", a_raw(other_colors), "", 0},
        {"-c takes the next word whatever it begins with", {"-c", "-a", "a.cel"}, "", "",
         message("``-a'' open error!"), 255},
        {"-c - reads the colour file from standard input", {"-c", "-", "a.cel"}, other_kcf,
         a_raw(other_colors), "", 0},
        {"-c - and an empty standard input", {"-c", "-", "a.cel"}, "", "",
         message("``*stdin*'' read error!"), 255},
        {"-c - and no cell name: the cell sees the end of input", {"-c", "-"}, other_kcf + a_cel,
         "", stdin_no_cell, 255},
        {"two cell names: only the first is converted", {"a.cel", "b.cel"}, "", a_raw(),
         message("``b.cel'' after the input name ignored!"), 0},
        {"words after the cell name are ignored", {"a.cel", "-x", "none.cel"}, "", a_raw(),
         message("``-x'' after the input name ignored!") +
             message("``none.cel'' after the input name ignored!"), 0},
        {"-i on a cell without offsets", {"-i", "b.cel"}, "",
         ppm_head("P6", four_colors, 1, 1) + std::string(3, '\0'), "", 0},
        {"unknown letter", {"-x", "a.cel"}, "", "", unknown_x, 1},
        {"unknown letter after good options", {"-a", "-v", "-z"}, "", "",
         message("unknow option 'z'\n") + usage_text, 1},
        {"letters are case sensitive", {"-A", "a.cel"}, "", "",
         message("unknow option 'A'\n") + usage_text, 1},
        {"unknown letter given as a -c name is no option", {"-c", "-x"}, "", "",
         message("``-x'' open error!"), 255},
        {"-?", {"-?"}, "", "", usage_text, 1},
        {"-V", {"-V", "a.cel"}, "", "", usage_text, 1},
        {"-Vx is -V", {"-Vx"}, "", "", usage_text, 1},
        {"usage comes before the colour file is opened", {"-c", "none.kcf", "-?"}, "", "",
         usage_text, 1},
        {"scanning stops at the usage text", {"-?", "-x"}, "", "", usage_text, 1},
    }, {{"col.kcf", kcf24(four_colors)},
                 {"other.kcf", other_kcf},
                 {"a.cel", a_cel},
                 {"b.cel", b_cel}});
}

// The -v lines go to standard error with the other messages, and each comes before its file is
// dealt with. So a colour file that fails still has its line, while the cell's line is missing
// because the run ends there.
TEST(PixspillOptions, VerboseLines)
{
    run_cases({
        {"named cell", {"-v", "a.cel"}, "", a_raw(), "color file: col.kcf\ncell file: a.cel\n", 0},
        {"cell from standard input", {"-v"}, a_cel, a_raw(),
         "color file: col.kcf\ncell file: *stdin*\n", 0},
        {"colour file from standard input", {"-v", "-c", "-", "a.cel"}, kcf24(four_colors),
         a_raw(), "color file: *stdin*\ncell file: a.cel\n", 0},
        {"both from standard input", {"-c", "-", "-v"}, kcf24(four_colors) + a_cel, "",
         "color file: *stdin*\ncell file: *stdin*\n" + stdin_no_cell, 255},
        {"-v after the cell name is no option", {"a.cel", "-v"}, "", a_raw(),
         message("``-v'' after the input name ignored!"), 0},
        {"a colour file that fails to load", {"-v", "-c", "a.cel", "a.cel"}, "", "",
         "color file: a.cel\n" + message("``a.cel'' read error!"), 255},
        {"a cell that fails to convert", {"-v", "-c", "col.kcf", "col.kcf"}, "", "",
         "color file: col.kcf\ncell file: col.kcf\n" + message("``col.kcf'' convert error!"), 255},
    }, {{"col.kcf", kcf24(four_colors)}, {"a.cel", a_cel}});
}

// The second run starts inside sub, so the same col.kcf that the first run could not find is now
// the current folder's.
TEST(PixspillOptions, DefaultColorFileIsTheCurrentFolders)
{
    TempFolder folder;
    folder.write("a.cel", a_cel);
    std::filesystem::create_directory(folder.path / "sub");
    folder.write("sub/col.kcf", kcf24(other_colors));
    // col.kcf lies beside the cell's folder, not in the current one.
    expect_run(run_spill(folder, {"sub/../a.cel"}), "", message("``col.kcf'' open error!"), 255);
    expect_run(run_program(PIXSPILL_PATH, {"../a.cel"}, folder.path / "sub"), a_raw(other_colors),
               "", 0);
}

// Without -c, a col.kcf beside the named cell serves when the current folder has none.
TEST(PixspillOptions, DefaultColorFileBesideTheCell)
{
    // The pixel is stored as blue, green, red, alpha, so 3, 2, 1, 255 comes out as 1, 2, 3. Such a
    // cell needs no colour file, which the case with neither file relies on.
    const std::string c32 = cel_header(32, 1, 1, 0, 0, 33) + bytes({3, 2, 1, 255});
    const Files beside = {{"set/col.kcf", kcf24(other_colors)}};
    // The two files differ in their colours, so the expected pixels tell which one won.
    const Files both = {{"set/col.kcf", kcf24(other_colors)}, {"col.kcf", kcf24(four_colors)}};
    // A seventh column adds files for one row only; rows without it have no colour file at all.
    // When both places fail, the message names plain col.kcf, not the path beside the cell. Groups
    // count from 0, so -g 1 asks for a second group that the file does not have. A cell from
    // standard input has no folder to search.
    run_cases({
        {"beside the cell", {"set/a.cel"}, "", a_raw(other_colors), "", 0, beside},
        {"-v names the one used", {"-v", "set/a.cel"}, "", a_raw(other_colors),
         "color file: set/col.kcf\ncell file: set/a.cel\n", 0, beside},
        {"the current folder's first", {"-v", "set/a.cel"}, "", a_raw(),
         "color file: col.kcf\ncell file: set/a.cel\n", 0, both},
        {"a broken one beside the cell", {"set/a.cel"}, "", "",
         message("``set/col.kcf'' read error!"), 255, {{"set/col.kcf", "abc"}}},
        {"a group it does not hold", {"-g", "1", "set/a.cel"}, "", "",
         message("no palette group 1 in ``set/col.kcf''!"), 255, beside},
        {"neither: the colour file's message", {"-v", "set/a.cel"}, "", "",
         "color file: col.kcf\n" + message("``col.kcf'' open error!"), 255},
        {"neither, a 32-bit cell", {"set/c.cel"}, "", "P6\n1 1\n255\n" + bytes({1, 2, 3}), "", 0},
        {"a missing cell beside a colour file", {"set/none.cel"}, "", "",
         message("``set/none.cel'' open error!"), 255, beside},
        {"not with -c", {"-c", "none.kcf", "set/a.cel"}, "", "",
         message("``none.kcf'' open error!"), 255, beside},
        {"not for standard input", {}, a_cel, "", message("``col.kcf'' open error!"), 255, beside},
    }, {{"set/a.cel", a_cel}, {"set/c.cel", c32}});
}

// Sets unpacked from MS-DOS archives name their files in capitals: the default col.kcf is found
// in any case, here and then beside the cell, an exact match first, else the least name in
// byte order; -v names the file found.
TEST(PixspillOptions, DefaultColorFileInAnyCase)
{
    // One row puts Col.kcf and COL.KCF in the same folder, which would be a single file where case
    // is ignored.
    PIX_NEEDS_POSIX("a file system that tells names apart by case");
    const std::string four = kcf24(four_colors);
    const std::string other = kcf24(other_colors);
    // The folder outranks the spelling: COL.KCF here beats an exact col.kcf beside the cell.
    // Within a folder, COL.KCF comes before Col.kcf because capital O is a smaller byte than small
    // o.
    run_cases({
        {"COL.KCF here", {"-v", "a.cel"}, "", a_raw(other_colors), "color file: COL.KCF\ncell file: a.cel\n",
         0, {{"COL.KCF", other}}},
        {"Col.Kcf beside the cell", {"-v", "set/a.cel"}, "", a_raw(other_colors),
         "color file: set/Col.Kcf\ncell file: set/a.cel\n", 0, {{"set/Col.Kcf", other}, {"set/a.cel", a_cel}}},
        {"the exact name first", {"-v", "a.cel"}, "", a_raw(), "color file: col.kcf\ncell file: a.cel\n", 0,
         {{"col.kcf", four}, {"COL.KCF", other}}},
        {"else the least in byte order", {"-v", "a.cel"}, "", a_raw(other_colors),
         "color file: COL.KCF\ncell file: a.cel\n", 0, {{"Col.kcf", four}, {"COL.KCF", other}}},
        {"here in any case before beside", {"set/a.cel"}, "", a_raw(), "", 0,
         {{"COL.KCF", four}, {"set/col.kcf", other}, {"set/a.cel", a_cel}}},
        {"a broken one named as found", {"a.cel"}, "", "", message("``COL.KCF'' read error!"), 255,
         {{"COL.KCF", "abc"}}},
    }, {{"a.cel", a_cel}});
}

#ifndef _WIN32
// Writes files into a chain of new folders under root that, with its slashes, is length
// characters long (at least 2), each file given by name and bytes; the chain's relative path.
// Folders are made one inside the other, so no path longer than the system takes is named.
std::string write_deep(const std::filesystem::path& root, size_t length, const Files& files)
{
    std::string chain;
    int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    while (folder >= 0 && chain.size() < length) {
        const size_t left = length - chain.size();
        // Each step adds a name and its slash, 200 characters while more than 400 are left. The
        // rest is halved if it is over 201, so that no step is left with room for a slash alone.
        // For a length of 4087, nineteen steps make 3800, and the last 287 split into 143 and 144.
        const size_t name_length = (left > 201 ? (left > 400 ? 200 : left / 2) : left) - 1;
        const std::string name(name_length, static_cast<char>('a' + chain.size() / 200 % 26));
        // Both calls work from the open parent folder, so the system sees one short name at a
        // time. A failure gives -1, which ends the loop and is reported below it.
        const int inner = mkdirat(folder, name.c_str(), 0755) == 0
                              ? openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY)
                              : -1;
        close(folder);
        folder = inner;
        chain += name + "/";
    }
    EXPECT_GE(folder, 0) << "cannot make the folders";
    for (const auto& file : files) {
        const int fd = openat(folder, file.first.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(write(fd, file.second.data(), file.second.size()),
                  static_cast<ssize_t>(file.second.size()));
        close(fd);
    }
    close(folder);
    return chain;
}

// The col.kcf beside a cell whose path (folders and "col.kcf") is just short of the system's
// limit of 4096 bytes with the closing NUL is read; one that reaches it has no name the system
// could open, so it is as if there were none, and no name cut short is opened in its place.
TEST(PixspillOptions, DefaultColorFileBesideTheCellAtTheLengthLimit)
{
    // Decoys under the names that a path cut to 4095 characters would end in: col.kc at length
    // 4096, col.k at 4097. If one were opened, the run would succeed with these colours instead of
    // failing.
    const std::vector<Color> cut_colors = {{7, 7, 7}, {8, 8, 8}, {9, 9, 9}, {6, 6, 6}};
    const Files files = {{"a.cel", a_cel}, {"col.kcf", kcf24(other_colors)},
                         {"col.kc", kcf24(cut_colors)}, {"col.k", kcf24(cut_colors)}};
    // The length counts the folders and "col.kcf" without the closing NUL, so 4095 is the last
    // that fits. The cell's own name is two characters shorter, so even at 4097 its path has 4095
    // and can still be opened; only the colour file is out of reach.
    const struct {
        size_t length;
        std::string out;
        std::string err;
        int status;
    } cases[] = {
        {4094, a_raw(other_colors), "", 0},
        {4095, a_raw(other_colors), "", 0},
        {4096, "", message("``col.kcf'' open error!"), 255},
        {4097, "", message("``col.kcf'' open error!"), 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TempFolder folder;
        // The 7 is the length of "col.kcf"; the chain already ends in a slash.
        const std::string chain = write_deep(folder.path, c.length - 7, files);
        ASSERT_EQ(chain.size() + 7, c.length);
        expect_run(run_spill(folder, {chain + "a.cel"}), c.out, c.err, c.status);
    }
}
#else
// The same test name is kept here, so the test is listed as skipped rather than absent.
TEST(PixspillOptions, DefaultColorFileBesideTheCellAtTheLengthLimit)
{
    GTEST_SKIP() << "needs paths of 4096 bytes (openat, mkdirat), which Windows lacks";
}
#endif

TEST(PixspillOptions, MessagesCarryTheBaseNameOfTheProgram)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    std::filesystem::create_directory(folder.path / "tools");
    // The link gives the program another name to be called by. The messages must show that name
    // without its folder, and with its capitals and extension unchanged.
    std::filesystem::create_symlink(PIXSPILL_PATH, folder.path / "tools" / "PIXSPILL.EXE");
    const RunResult got = run_shell("tools/PIXSPILL.EXE -q", folder.path);
    EXPECT_SAME_BYTES(got.out, "");
    // The message is spelt out here, with its leading newline and closing bell, because the shared
    // strings carry the usual program name. From "option:" on, the usage text does not depend on
    // the name and is reused; substr throws if that heading is ever missing from usage_text.
    EXPECT_EQ(got.err,
              "\nPIXSPILL.EXE: unknow option 'q'\n\a\n"
              "* PIXSPILL.EXE $Revision: 1.3 $ *\n"
              "usage : PIXSPILL.EXE [option...] [input.cel]\n" +
                  usage_text.substr(usage_text.find("option:\n")));
    EXPECT_EQ(got.status, 1);
}

}  // namespace
