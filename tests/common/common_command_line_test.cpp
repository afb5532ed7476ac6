// The command-line conventions both programs keep as filters do: --help and --version on
// standard output, "-" as the input name for standard input, and words after the input name
// named on standard error as ignored.
#include <gtest/gtest.h>

#include "pixfold_fixtures.h"
#include "pixspill_fixtures.h"

namespace {

// A string the build defines, so the expected output follows the version being built.
const std::string version = PIXTOOLS_VERSION;
// Shared by both programs' help texts, so the two must word and align these lines alike.
const std::string long_help_lines =
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n";

// The exact line a program prints on standard error for one leftover word; several words give
// several such lines in order.
std::string ignored(const std::string& program, const std::string& word)
{
    return framed(program, "``" + word + "'' after the input name ignored!");
}

namespace spill_cases {

using namespace spill;

// Width 2 and height 1 as 16-bit numbers, low byte first, then one byte with two 4-bit pixels, the
// left one in the high half.
const std::string a_cel = bytes({2, 0, 1, 0, 0x12});  // pixels 1, 2
const std::string a_raw = ppm_head("P6", four_colors, 2, 1) + raw_pixels(four_colors, {1, 2});
// Pixel 1 is white and pixel 2 black in four_colors, written as decimal samples.
const std::string a_text = ppm_head("P3", four_colors, 2, 1) + "255 255 255 0 0 0\n";
// Compared byte for byte with the output, so any change to the program's help must be made here as
// well.
const std::string help_text =
    "Usage: pixspill [OPTION]... [CELL]\n"
    "Draw a KiSS cell (.cel) in the colours of a KiSS colour file (.kcf) and write\n"
    "the picture to standard output: a PPM picture, unless an option asks otherwise.\n"
    "\n"
    "  -a          write a text picture (P3) in place of a binary one\n"
    "  -b          write a binary picture (P6): the default\n"
    "  -t          write a PAM picture (P7) in which colour 0 is transparent\n"
    "  -p          write a PNG picture: indexed for a 4- or 8-bit cell, keeping every\n"
    "              index, colour 0 transparent; RGBA for a 32-bit cell\n"
    "  -c FILE     use this colour file (default: col.kcf here or beside the cell)\n"
    "  -g N        use palette group N of the colour file (0 is the first)\n"
    "  -i          leave out the cell's offset: draw the cell alone, with no margin\n"
    "  -v          name the files read on standard error\n"
    "  -?          show the short usage text on standard error and exit\n"
    "  -V          the same as -?\n" +
    long_help_lines +
    "\n"
    "With no CELL, or when CELL is -, read the cell from standard input; -c - reads\n"
    "the colour file from there. A binary picture is not written to a terminal:\n"
    "redirect it, as in  pixspill sun.cel > sun.ppm\n"
    "Exit status: 0 when done, 1 after the usage text, 255 after a failure.\n"
    "\n"
    "Read more: man pixspill, and the guide (doc/guide.md in the sources).\n";
// Option words are read letter by letter, so in --x the first letter after the dash is itself a
// dash, and that is the one reported. The spelling in the message is the program's own and has to
// match.
const std::string unknown_dash = message("unknow option '-'\n") + usage_text;
// What an empty standard input gives: the header can't be read, then the conversion is reported as
// failed under the name *stdin*.
const std::string stdin_no_cell =
    message("cell header error!") + message("``*stdin*'' convert error!");
// col.kcf is the default colour file, so cases without -c find their colours in the working
// folder.
const Files files = {{"col.kcf", kcf24(four_colors)}, {"a.cel", a_cel}};

// Each case lists a label, the arguments, standard input, the expected standard output and
// standard error, the exit status and, in some, extra files.
TEST(CommonCommandLine, PixspillHelpAndVersion)
{
    // Words are handled from left to right and the first one that ends the run decides: --help
    // before -x shows the help, -x before --help is an error. -c takes the next word whatever it
    // looks like, so --help becomes a file name there. none.kcf doesn't exist, and status 0 shows
    // that it wasn't opened before --version was met.
    run_cases({
        {"--help", {"--help"}, "", help_text, "", 0},
        {"--version", {"--version"}, "", "pixspill " + version + "\n", "", 0},
        {"--help reads and renders nothing", {"--help", "a.cel"}, a_cel, help_text, "", 0},
        {"--version after options, before the colour file is opened",
         {"-a", "-c", "none.kcf", "--version"}, "", "pixspill " + version + "\n", "", 0},
        {"--help stops the scan", {"--help", "-x"}, "", help_text, "", 0},
        {"an unknown letter before --help stops first", {"-x", "--help"}, "", "",
         message("unknow option 'x'\n") + usage_text, 1},
        {"-? is unchanged", {"-?"}, "", "", usage_text, 1},
        {"-V is unchanged", {"-V", "a.cel"}, "", "", usage_text, 1},
        {"-c takes --help as its name", {"-c", "--help", "a.cel"}, "", "",
         message("``--help'' open error!"), 255},
        {"--x is the unknown option '-'", {"--x", "a.cel"}, "", "", unknown_dash, 1},
        {"--helpx is no --help", {"--helpx"}, "", "", unknown_dash, 1},
        {"-- alone is the unknown option '-'", {"--", "a.cel"}, "", "", unknown_dash, 1},
    }, files);
}

TEST(CommonCommandLine, PixspillDashIsStandardInput)
{
    // The file named - holds no valid cell, so reading it in place of standard input would fail.
    // With -c - the colour file uses up standard input and closes it: the cell's bytes that follow
    // in the same stream are lost, and the run ends as it does for an empty input.
    run_cases({
        {"-", {"-"}, a_cel, a_raw, "", 0},
        {"- after options", {"-a", "-"}, a_cel, a_text, "", 0},
        {"-v shows *stdin*", {"-v", "-"}, a_cel, a_raw, "color file: col.kcf\ncell file: *stdin*\n",
         0},
        {"messages show *stdin*", {"-"}, "", "", stdin_no_cell, 255},
        {"a file named - is not read", {"-"}, a_cel, a_raw, "", 0, {{"-", "not a cell"}}},
        {"- ends the scan as a name does", {"-", "-a"}, a_cel, a_raw, ignored("pixspill", "-a"), 0},
        {"-c - then -: the colour file closed standard input", {"-c", "-", "-"},
         kcf24(four_colors) + a_cel, "", stdin_no_cell, 255},
        {"-c - then - with -v", {"-v", "-c", "-", "-"}, kcf24(four_colors) + a_cel, "",
         "color file: *stdin*\ncell file: *stdin*\n" + stdin_no_cell, 255},
    }, files);
}

TEST(CommonCommandLine, PixspillWordsAfterTheCellAreNamed)
{
    // Different from four_colors on purpose: if the late -c were obeyed, pixel 1 would come out as
    // 2 2 2 instead of white, and the output would no longer equal a_raw.
    const std::vector<Color> other_colors = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    // The ignored words are reported before any other work, so their lines come ahead of the -v
    // lines and of a later failure. They don't alter the exit status: 0 stays 0 and 255 stays 255.
    run_cases({
        {"one", {"a.cel", "b.cel"}, "", a_raw, ignored("pixspill", "b.cel"), 0},
        {"several, in order", {"a.cel", "-x", "b.cel", "two words"}, "", a_raw,
         ignored("pixspill", "-x") + ignored("pixspill", "b.cel") + ignored("pixspill", "two words"),
         0},
        {"an option after the cell is not acted on", {"a.cel", "-c", "other.kcf", "-a"}, "", a_raw,
         ignored("pixspill", "-c") + ignored("pixspill", "other.kcf") + ignored("pixspill", "-a"),
         0, {{"other.kcf", kcf24(other_colors)}}},
        {"before the -v lines", {"-v", "a.cel", "-i"}, "", a_raw,
         ignored("pixspill", "-i") + "color file: col.kcf\ncell file: a.cel\n", 0},
        {"before a failure, whose status stays", {"-c", "none.kcf", "a.cel", "b.cel"}, "", "",
         ignored("pixspill", "b.cel") + message("``none.kcf'' open error!"), 255},
    }, files);
}

// The name --version shows is the program's own, while the usage line of --help shows the
// name it was started by, as -? does.
TEST(CommonCommandLine, PixspillVersionKeepsItsNameUnderAnother)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    // A link gives the same program another name to be started by, with no second copy of it.
    std::filesystem::create_symlink(PIXSPILL_PATH, folder.path / "PIXSPILL.EXE");
    RunResult got = run_shell("./PIXSPILL.EXE --version", folder.path);
    expect_run(got, "pixspill " + version + "\n", "", 0);
    got = run_shell("./PIXSPILL.EXE --help", folder.path);
    // Compares just the first line, its newline included. The usage line shows the name without
    // the ./ it was started with. If there were no newline, npos + 1 would wrap to 0 and the empty
    // result would fail the comparison.
    EXPECT_SAME_BYTES(got.out.substr(0, got.out.find('\n') + 1), "Usage: PIXSPILL.EXE [OPTION]... [CELL]\n");
    EXPECT_EQ(got.status, 0);
}

}  // namespace spill_cases

namespace fold_cases {

using namespace fold;

using namespace fold::red_blue;
// The -v lines for picture: its size and largest sample, then the palette in index order, red at 0
// and blue at 1.
const std::string verbose_run = "2 x 1 255\n# color:0 255 0 0\n# color:1 0 0 255\n";
// Also compared byte for byte; pixfold's help has to change together with this text.
const std::string help_text =
    "Usage: pixfold [OPTION]... [PICTURE]\n"
    "Turn a picture (PNG, PPM, PGM, PBM or PAM) of up to 256 colours into a KiSS cell\n"
    "on standard output. No colour is changed: the colours of a colour file, or those\n"
    "that pixspill lists in the picture, keep their places in the cell's palette; an\n"
    "indexed PNG (pixspill -p) keeps its indices, and without -c its palette.\n"
    "\n"
    "  -c FILE     keep the colours' indices from this colour file\n"
    "  -d N        make a cell of N bits a pixel: 8 (default), 4 or 32 (full colour)\n"
    "  -g N        read the colour file from its palette group N (0 is the first)\n"
    "  -k FILE     also write the cell's palette as this colour file; with -c, in\n"
    "              that file's layout, every group kept and new colours added to\n"
    "              group N (-g); FILE may be the -c file itself\n"
    "  -m          give a colour not in the colour file its nearest colour's index\n"
    "  -o          cut off the transparent edges and keep their size as the offset\n"
    "  -T COLOR    make COLOR's pixels transparent, as with alpha 0 (#rrggbb, or r,g,b\n"
    "              in the picture's samples): for a picture flattened onto a background\n"
    "  -u CELL     fold onto the cell the picture was drawn from; give -c FILE unless\n"
    "              the picture is pixspill's indexed PNG\n"
    "  -v          name the files, the size and the palette on standard error\n"
    "  -?          show the short usage text on standard error and exit\n"
    "  -V          the same as -?\n" +
    long_help_lines +
    "\n"
    "With no PICTURE, or when PICTURE is -, read the picture from standard input.\n"
    "-c - reads the colour file from there, and -k - writes it after the cell. The\n"
    "cell is binary, so it is not written to a terminal: redirect it, as in\n"
    "  pixfold sun.ppm > sun.cel\n"
    "Exit status: 0 when done, 1 after the usage text, 255 after a failure.\n"
    "\n"
    "Read more: man pixfold, and the guide (doc/guide.md in the sources).\n";
const std::string unknown_dash = message("unknow option '-'\n") + usage_text;
// blue.kcf holds blue alone. Used with -c it would give blue index 0, where a plain run gives it
// index 1, so a case that must ignore the file would notice if it were read.
const Files files = {{"in.ppm", picture}, {"blue.kcf", kcf24({blue})}};

TEST(CommonCommandLine, PixfoldHelpAndVersion)
{
    // As for pixspill, the first deciding word wins. -k takes --version as the name of the colour
    // file to write, so that run folds the picture as usual and ends with status 0.
    run_cases({
        {"--help", {"--help"}, "", help_text, "", 0},
        {"--version", {"--version"}, "", "pixfold " + version + "\n", "", 0},
        {"--help reads and folds nothing", {"--help"}, picture, help_text, "", 0},
        {"--version after options, before the align file is opened",
         {"-k", "o.kcf", "-c", "none.kcf", "--version"}, "", "pixfold " + version + "\n", "", 0},
        {"an unknown letter before --version stops first", {"-y", "--version"}, "", "",
         message("unknow option 'y'\n") + usage_text, 1},
        {"-? is unchanged", {"-?"}, picture, "", usage_text, 1},
        {"-V is unchanged", {"-V"}, picture, "", usage_text, 1},
        {"-k takes --version as its name", {"-k", "--version", "in.ppm"}, "", cell, "", 0},
        {"--x is the unknown option '-'", {"--x"}, picture, "", unknown_dash, 1},
        {"--versions is no --version", {"--versions"}, picture, "", unknown_dash, 1},
    }, files);
}

TEST(CommonCommandLine, PixfoldDashIsStandardInput)
{
    // Here the file named - is a valid picture of one pixel: reading it by mistake would succeed,
    // and only the differing cell would tell. With -k - the colour file follows the cell on the
    // same stream, hence cell + colors. After -c - the picture's bytes are lost with the closed
    // standard input, which gives the same header error as a picture cut short.
    run_cases({
        {"-", {"-"}, picture, cell, "", 0},
        {"-v shows *stdin*", {"-v", "-"}, picture, cell, "input (ppm): *stdin*\n" + verbose_run,
         0},
        {"messages show *stdin*", {"-"}, "P5\n", "", header_error, 255},
        {"a file named - is not read", {"-"}, picture, cell, "", 0, {{"-", "P6\n1 1\n255\nabc"}}},
        {"-k - then -: cell and colour file on standard output", {"-k", "-", "-"}, picture,
         cell + colors, "", 0},
        {"-c - then -: the align file closed standard input", {"-c", "-", "-"},
         kcf24({blue}) + picture, "", header_error, 255},
        {"- ends the scan as a name does", {"-", "-k", "o.kcf"}, picture, cell,
         ignored("pixfold", "-k") + ignored("pixfold", "o.kcf"), 0},
    }, files);
}

TEST(CommonCommandLine, PixfoldWordsAfterTheInputAreNamed)
{
    // Even an empty word is named, with nothing between the quotes. -k - after the input must not
    // add the colour file to standard output, so the expected output is the cell alone. In the
    // last case in.ppm exists but comes second, and it is not tried in place of the missing file.
    run_cases({
        {"one", {"in.ppm", "other.ppm"}, "", cell, ignored("pixfold", "other.ppm"), 0},
        {"several, in order", {"in.ppm", "missing.ppm", "-x", ""}, "", cell,
         ignored("pixfold", "missing.ppm") + ignored("pixfold", "-x") + ignored("pixfold", ""), 0},
        {"-c after the input is not acted on", {"in.ppm", "-c", "blue.kcf"}, "", cell,
         ignored("pixfold", "-c") + ignored("pixfold", "blue.kcf"), 0},
        {"before the -v lines", {"-v", "in.ppm", "-k", "-"}, "", cell,
         ignored("pixfold", "-k") + ignored("pixfold", "-") + "input (ppm): in.ppm\n" + verbose_run,
         0},
        {"before a failure, whose status stays", {"missing.ppm", "in.ppm"}, "", "",
         ignored("pixfold", "in.ppm") + message("``missing.ppm'' open error!"), 255},
    }, files);
}

// The request users meant: -k given after the input writes no colour file, and says so.
TEST(CommonCommandLine, PixfoldKeepAfterTheInputWritesNoColourFile)
{
    TempFolder folder;
    folder.write("in.ppm", picture);
    // The cell must be written as if -k weren't there, and both the option and its file name are
    // reported, since neither is acted on.
    expect_run(run_fold(folder, {"in.ppm", "-k", "out.kcf"}), cell,
               ignored("pixfold", "-k") + ignored("pixfold", "out.kcf"), 0);
    EXPECT_FALSE(folder.exists("out.kcf"));
}

}  // namespace fold_cases

// --help has a line of its own for every option letter the program takes, the legacy usage
// text's and the others, and none of the legacy banner.
TEST(CommonCommandLine, HelpListsEveryOptionOnce)
{
    // The letters to look for in each program's help; a letter put in this list is required to
    // have exactly one line.
    const std::pair<const char*, const char*> programs[] = {
        {PIXSPILL_PATH, "abcgiptv?V"},
        {PIXFOLD_PATH, "cdkov?V"},
    };
    // An empty folder: --help must need no colour file and no picture.
    TempFolder folder;
    for (const auto& [program, letters] : programs) {
        SCOPED_TRACE(program);
        const RunResult got = run_program(program, {"--help"}, folder.path);
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.out.find("$Revision"), std::string::npos);
        for (const char* letter = letters; *letter; ++letter) {
            // The newline and two spaces tie the match to the start of an option's line. Mentions
            // inside a description, or the closing text's line that begins with -c at the margin,
            // are not counted.
            const std::string line = std::string("\n  -") + *letter + " ";
            const size_t at = got.out.find(line);
            EXPECT_NE(at, std::string::npos) << "no line for -" << *letter;
            // When no line was found, at is npos and at + 1 wraps to 0. The search then starts
            // over and again finds nothing, so only the expectation above fails.
            EXPECT_EQ(got.out.find(line, at + 1), std::string::npos) << "two lines for -" << *letter;
        }
    }
}

// Text asked for on standard output that does not arrive there is no success, however standard
// output is buffered: fully as for a file, by line (then each line's write fails as it is
// made, and nothing is left for the last flush to fail on) or not at all (stdbuf sets it).
TEST(CommonCommandLine, HelpAndVersionOnAFullStandardOutputFail)
{
    PIX_NEEDS_POSIX("a device that is always full (/dev/full)");
    const bool have_stdbuf = have_tool("stdbuf");
    RunOptions options;
    // Each write to this device fails for lack of space, while opening it succeeds, so the failure
    // shows only when the text is written out.
    options.stdout_path = "/dev/full";
    options.environment = preloading("");  // stdbuf preloads its own library
    TempFolder folder;
    for (const char* program : {PIXSPILL_PATH, PIXFOLD_PATH}) {
        for (const char* word : {"--help", "--version"}) {
            // The empty string runs the program directly with its usual buffering; -oL asks stdbuf
            // for line buffering and -o0 for none.
            for (const std::string buffering : {"", "-oL", "-o0"}) {
                SCOPED_TRACE(std::string(program) + " " + word + " " + buffering);
                // Checked inside the loop, so that the direct run is still tested where stdbuf
                // isn't installed.
                if (!buffering.empty() && !have_stdbuf)
                    continue;
                // The program and the word reach the shell as $0 and $1, so a path with spaces
                // needs no quoting in the command text. exec puts stdbuf in the shell's place,
                // which leaves no shell between the program and the status checked below.
                const RunResult got =
                    buffering.empty()
                        ? run_program(program, {word}, folder.path, options)
                        : run_program("/bin/sh", {"-c", "exec stdbuf " + buffering + " \"$0\" \"$1\"", program, word},
                                      folder.path, options);
                EXPECT_EQ(got.err, "");
                // The same status as any other failure, and with nothing on standard error it is
                // the only sign that the text was lost.
                EXPECT_EQ(got.status, 255);
            }
        }
    }
}

}  // namespace
