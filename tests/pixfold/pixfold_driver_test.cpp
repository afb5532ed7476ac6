// pixfold's command line, its files and streams, every failure message and the colour file
// it writes with -k.
#include <gtest/gtest.h>

#include "pixfold_fixtures.h"

using namespace fold;

namespace {

using namespace fold::red_blue;
// What -v prints while folding picture: width, height and maxval, then a line for each colour with
// its index and its red, green and blue. Red is met first and gets 0, blue gets 1; a run with -c
// blue.kcf lists them the other way round and can't use this string.
const std::string verbose_run = "2 x 1 255\n# color:0 255 0 0\n# color:1 0 0 255\n";

const std::vector<std::pair<std::string, std::string>> files = {
    {"in.ppm", picture},
    {"blue.kcf", kcf24({blue})},
    {"short.kcf", "KiS"},
    {"cel.kcf", cel_header(8, 1, 1, 0, 0) + bytes({0})},
    {"bad.ppm", "P8\n2 1\n255\n"},
    {"few.ppm", "P6\n2 1\n255\n" + bytes({1, 2, 3})},
};

// The rows fix how words are consumed: -c and -k take the next word whatever it looks like, so in
// "-c -k" the second word is a file name and the run ends with an open error for it. The first
// word that is no option is the input, and it ends the scan.
TEST(PixfoldDriver, OptionScanning)
{
    // Command line errors print the usage and exit with 1, while failures of the conversion itself
    // exit with 255.
    const std::string unknown_x = message("unknow option 'x'\n") + usage_text;
    // A row holds its title, the arguments, standard input, then the expected standard output,
    // standard error and exit status.
    run_cases(
        {
            {"no arguments: standard input to standard output", {}, picture, cell, "", 0},
            {"-?", {"-?"}, picture, "", usage_text, 1},
            {"-V", {"-V"}, picture, "", usage_text, 1},
            {"only the first letter counts", {"-Vk", "-"}, picture, "", usage_text, 1},
            {"usage stops the scan", {"-?", "-x"}, picture, "", usage_text, 1},
            {"unknown letter", {"-x"}, picture, "", unknown_x, 1},
            {"pixspill's -a is unknown here", {"-a"}, picture, "",
             message("unknow option 'a'\n") + usage_text, 1},
            {"pixspill's -i is unknown here", {"-i", "in.ppm"}, "", "",
             message("unknow option 'i'\n") + usage_text, 1},
            {"letters are case-sensitive", {"-K", "-"}, picture, "",
             message("unknow option 'K'\n") + usage_text, 1},
            {"the first unknown letter stops the scan", {"-v", "-x", "-y"}, picture, "", unknown_x,
             1},
            {"-c as the last word is ignored", {"-c"}, picture, cell, "", 0},
            {"-k as the last word is ignored", {"-k"}, picture, cell, "", 0},
            {"-v -c as the last words", {"-v", "-c"}, picture, cell,
             "input (ppm): *stdin*\n" + verbose_run, 0},
            {"a name may begin with '-'", {"-c", "-k"}, picture, "",
             message("``-k'' open error!\n"), 255},
            {"-k with more letters", {"-kx", "-"}, picture, cell + colors, "", 0},
            {"a later -c overrides", {"-c", "missing.kcf", "-c", "blue.kcf"}, picture,
             cel8(2, 1, {1, 0}), "", 0},
            {"words after the input are ignored", {"in.ppm", "missing.ppm", "-x"}, "", cell,
             message("``missing.ppm'' after the input name ignored!") +
                 message("``-x'' after the input name ignored!"),
             0},
            {"-v names the files", {"-v", "-c", "blue.kcf", "-k", "-", "in.ppm"}, "",
             cel8(2, 1, {1, 0}) + kcf24({blue, red}),
             "input (kcf): blue.kcf\ninput (ppm): in.ppm\n2 x 1 255\n# color:0 0 0 255\n"
             "# color:1 255 0 0\noutput (kcf): -\n",
             0},
        },
        files);
}

// The two align-file messages end in a newline of their own, so a blank line comes before the
// bell's line; the others do not.
TEST(PixfoldDriver, EveryFailureMessage)
{
    // The device is needed by one row: /dev/full can be opened but takes no data, which separates
    // the write error from the open error of no/such/o.kcf.
    PIX_NEEDS_POSIX("a device that is always full (/dev/full)");
    // The expected output shows how far each run got: nothing when an input can't be opened or its
    // header read, the bare cell header when the rows run short, and the whole cell when just the
    // colour file fails, since that is written last.
    run_cases(
        {
            {"align file missing: the PPM is not opened", {"-c", "missing.kcf", "missing.ppm"}, "",
             "", message("``missing.kcf'' open error!\n"), 255},
            {"align file too short", {"-c", "short.kcf", "in.ppm"}, "", "",
             message("``short.kcf'' read error!\n"), 255},
            {"a cell for an align file", {"-c", "cel.kcf", "in.ppm"}, "", "",
             message("``cel.kcf'' read error!\n"), 255},
            {"empty align file on standard input", {"-c", "-", "in.ppm"}, "", "",
             message("``-'' read error!\n"), 255},
            {"PPM missing", {"missing.ppm"}, "", "", message("``missing.ppm'' open error!"), 255},
            {"PPM header", {"bad.ppm"}, "", "", message("``bad.ppm'' ppm header read error!"), 255},
            {"PPM rows", {"few.ppm"}, "", cel8(2, 1, {}), message("``few.ppm'' convert error!"),
             255},
            {"output colour file not opened", {"-k", "no/such/o.kcf", "in.ppm"}, "", cell,
             message("``no/such/o.kcf'' open error!"), 255},
            {"output colour file not written", {"-k", "/dev/full", "in.ppm"}, "", cell,
             message("``/dev/full'' write error!"), 255},
            {"verbose lines come first", {"-v", "-c", "missing.kcf"}, "", "",
             "input (kcf): missing.kcf\n" + message("``missing.kcf'' open error!\n"), 255},
            {"verbose: PPM missing", {"-v", "missing.ppm"}, "", "",
             "input (ppm): missing.ppm\n" + message("``missing.ppm'' open error!"), 255},
            {"verbose: output not opened", {"-v", "-k", "no/such/o.kcf", "in.ppm"}, "", cell,
             "input (ppm): in.ppm\n" + verbose_run + "output (kcf): no/such/o.kcf\n" +
                 message("``no/such/o.kcf'' open error!"),
             255},
        },
        files);
}

// The align colour file read from standard input closes it: no PPM can follow from there.
TEST(PixfoldDriver, AlignFileFromStandardInput)
{
    // With in.ppm named, blue from standard input holds index 0 and red is added as 1, hence the
    // cell 1, 0. In the other two rows the picture does follow the colours in the stream, yet the
    // header read still fails.
    run_cases(
        {
            {"with an input name", {"-c", "-", "in.ppm"}, kcf24({blue}), cel8(2, 1, {1, 0}), "",
             0},
            {"without one", {"-c", "-"}, kcf24({blue}) + picture, "",
             message("``*stdin*'' ppm header read error!"), 255},
            {"without one, verbose", {"-v", "-c", "-"}, kcf24({blue}) + picture, "",
             "input (kcf): -\ninput (ppm): *stdin*\n" +
                 message("``*stdin*'' ppm header read error!"),
             255},
        },
        files);
}

TEST(PixfoldDriver, WritesTheColourFile)
{
    TempFolder folder;
    folder.write("in.ppm", picture);
    expect_run(run_fold(folder, {"-k", "o.kcf", "in.ppm"}), cell, "", 0);
    EXPECT_SAME_BYTES(folder.read("o.kcf"), colors);
    // 32 bytes of header and 2 colours of 3 bytes.
    EXPECT_EQ(colors.size(), 38u);

    // An existing file is emptied first; a repeated -k writes only the last name.
    folder.write("o.kcf", std::string(1000, 'x'));
    // The old 1000 bytes are far longer than the new 38, so a file that was overwritten without
    // being emptied would keep a tail and fail the comparison.
    expect_run(run_fold(folder, {"-k", "p.kcf", "-k", "o.kcf", "in.ppm"}), cell, "", 0);
    EXPECT_SAME_BYTES(folder.read("o.kcf"), colors);
    EXPECT_FALSE(folder.exists("p.kcf"));
}

// The headerless layout: 10 groups of 16 colours in the 12-bit packing. -k keeps it, the
// spare half of each colour's second byte written 0; the colours compared are group 0's own.
TEST(PixfoldDriver, AHeaderlessAlignFileIsKeptAsItWas)
{
    // packed is the file given to -c, kept is what -k should write, and wide holds the same
    // colours as 8-bit components for building the picture.
    std::string packed;
    std::string kept;
    std::vector<Color> wide;
    // Red runs through 0 to 15 within a group and green is the group number, so all 160 colours
    // differ and each can be found at one index only.
    for (int i = 0; i < 160; ++i) {
        const int r = i % 16;
        const int g = i / 16;
        const int b = (i * 5) % 16;
        packed += rgb12(r, g, b, 0xF);
        kept += rgb12(r, g, b);
        // Times 17 stretches 0..15 to 0..255: entry 15 has r 15, g 0, b 75 % 16 = 11 and becomes
        // 255, 0, 187.
        wide.push_back({r * 17, g * 17, b * 17});
    }
    TempFolder folder;
    folder.write("set.kcf", packed);
    // All three colours are in the set already, so no entry is added and the written file keeps
    // its 160 colours.
    folder.write("in.ppm", ppm6(3, 1, {wide[15], wide[0], wide[1]}));
    expect_run(run_fold(folder, {"-c", "set.kcf", "-k", "new.kcf", "in.ppm"}),
               cel8(3, 1, {15, 0, 1}), "", 0);
    EXPECT_SAME_BYTES(folder.read("new.kcf"), kept);
}

TEST(PixfoldDriver, NoColourFileAfterAFailure)
{
    struct Failure {
        const char* what;
        std::vector<std::string> args;
        std::string input;
    };
    std::vector<Color> many;
    // Entry 256 is (0, 1, 0), different from entry 0, so there really are 257 colours.
    for (int i = 0; i < 257; ++i)
        many.push_back({i & 0xFF, i >> 8, 0});
    const Failure failures[] = {
        {"align file", {"-c", "short.kcf"}, picture},
        {"PPM open", {"missing.ppm"}, ""},
        {"header", {}, "P6\n2 1\n"},
        {"rows", {}, "P6\n2 1\n255\n" + bytes({1, 2, 3})},
        {"257 colours", {}, ppm6(257, 1, many)},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        // Run without and with an old o.kcf: a failed run must neither create the file nor empty
        // one that was there.
        for (const bool existing : {false, true}) {
            TempFolder folder;
            folder.write("short.kcf", "KiS");
            if (existing)
                folder.write("o.kcf", "old");
            // -k has to come before the row's own words, because anything after an input name such
            // as missing.ppm is ignored.
            std::vector<std::string> args = {"-k", "o.kcf"};
            args.insert(args.end(), f.args.begin(), f.args.end());
            const RunResult got = run_fold(folder, args, f.input);
            EXPECT_EQ(got.status, 255);
            EXPECT_EQ(folder.exists("o.kcf"), existing);
            if (existing) {
                EXPECT_SAME_BYTES(folder.read("o.kcf"), "old");
            }
        }
    }
}

// Output that standard output does not take is a failure, found at the latest by the flush.
TEST(PixfoldDriver, FullStandardOutputFailsTheConversion)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    // The large cell has 20000 pixel bytes, more than a usual stdio buffer, so writing can fail
    // while rows are still being converted; the cell of picture is small enough to wait in the
    // buffer until the flush.
    std::vector<Color> pixels(20000, red);
    pixels.back() = blue;
    const std::string large = ppm6(200, 100, pixels);
    for (const std::string& input : {picture, large}) {
        TempFolder folder;
        folder.write("in.ppm", input);
        RunOptions options;
        options.stdout_path = "/dev/full";
        const RunResult got = run_program(PIXFOLD_PATH, {"-k", "o.kcf", "in.ppm"}, folder.path, options);
        EXPECT_EQ(got.err, message("``in.ppm'' convert error!"));
        EXPECT_EQ(got.status, 255);
        EXPECT_FALSE(folder.exists("o.kcf"));
    }
    TempFolder folder;
    folder.write("in.ppm", picture);
    // The shell starts pixfold with standard output closed rather than full. exec puts pixfold in
    // the shell's place, so the status is its own.
    const RunResult closed =
        run_shell("exec '" PIXFOLD_PATH "' -k o.kcf in.ppm >&-", folder.path);
    EXPECT_EQ(closed.err, message("``in.ppm'' convert error!"));
    EXPECT_EQ(closed.status, 255);
    EXPECT_FALSE(folder.exists("o.kcf"));
}

// With -k - the cell reaches standard output and then the file size limit stops the colour
// file: that is the write error, not success.
TEST(PixfoldDriver, ColourFileOnStandardOutputThatFails)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    std::vector<Color> pixels;
    std::vector<int> indices;
    // 256 different greys make the colour file as long as it can be here: 32 + 768 = 800 bytes
    // after a cell of 32 + 256 = 288, 1088 in all.
    for (int i = 0; i < 256; ++i) {
        pixels.push_back({i, i, i});
        indices.push_back(i);
    }
    const std::string expected = cel8(16, 16, indices) + kcf24(pixels);
    TempFolder folder;
    folder.write("in.ppm", ppm6(16, 16, pixels));
    // The limit is one block, 512 or 1024 bytes depending on the shell; both lie between 288 and
    // 1088, so the cell fits and the colours do not. The signal must be ignored, which exec
    // preserves: otherwise it would kill pixfold before the write could return an error.
    const RunResult got = run_shell(
        "trap '' XFSZ; ulimit -f 1; exec '" PIXFOLD_PATH "' -k - in.ppm > out.bin", folder.path);
    EXPECT_EQ(got.err, message("``-'' write error!"));
    EXPECT_EQ(got.status, 255);
    const std::string out = folder.read("out.bin");
    // The exact length is left open, as it depends on the block size and on how much of the last
    // write gets through. What did arrive must hold the whole cell and be a true beginning of the
    // full output.
    EXPECT_GE(out.size(), cel8(16, 16, indices).size());
    EXPECT_LT(out.size(), expected.size());
    EXPECT_EQ(out, expected.substr(0, out.size()));
}

}  // namespace
