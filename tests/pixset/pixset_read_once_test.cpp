// pixset reads each file once: a .cnf, cell or colour file that is a FIFO or a pipe is read as
// a file is, -l's guess of what it was given included, and nothing hangs waiting for a second
// writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pixset_fixtures.h"
#include "program_cases.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

std::string message(const std::string& text)
{
    return framed("pixset", text);
}

// One of the doll's files made a FIFO that a writer fills once, and the run that reads it.
struct FifoCase {
    const char* what;
    const char* file;
    std::string args;  // pixset's words, in the shell
};

// Each run with one file a FIFO shows what it shows with the file itself, byte for byte, and
// ends (a second open of the FIFO would wait for ever: the time limit makes that status 124).
TEST(PixsetReadOnce, AFifoReadsAsItsFile)
{
    PIX_NEEDS_POSIX("FIFOs and a POSIX shell");
    const FifoCase cases[] = {
        {"-l of the set, the .cnf a FIFO", "doll.cnf", "-l doll.cnf"},
        {"-l of the set, a colour file a FIFO", "body.kcf", "-l doll.cnf"},
        {"-l of the set, a cell a FIFO", "dress.cel", "-l doll.cnf"},
        {"-l of a cell that is a FIFO", "shirt.cel", "-l shirt.cel"},
        {"-l of a colour file that is a FIFO", "clothes.kcf", "-l clothes.kcf"},
        {"a page, the .cnf a FIFO", "doll.cnf", "-s 1 doll.cnf"},
        {"a page, a cell a FIFO", "shirt.cel", "-s 0 doll.cnf"},
        {"a page, its colour file 0 a FIFO", "body.kcf", "-s 1 doll.cnf"},
        {"-x, a cell and its colour file", "dress.cel", "-x out doll.cnf"},
    };
    for (const FifoCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        copy_doll(folder.path);
        fs::create_directory(folder.path / "out");
        const std::string run = std::string("'") + PIXSET_PATH + "' " + c.args;
        const RunResult plain = run_shell(run, folder.path);
        const std::string plain_pngs = folder.read("out/dress.png");
        fs::remove_all(folder.path / "out");
        fs::create_directory(folder.path / "out");

        const std::string file = c.file;
        fs::rename(folder.path / file, folder.path / (file + ".data"));
        ASSERT_TRUE(make_fifo(folder.path / file));
        const RunResult piped = run_shell("timeout 10 sh -c 'cat " + file + ".data > " + file +
                                              "' & timeout 10 " + run,
                                          folder.path);
        EXPECT_SAME_BYTES(piped.out, plain.out);
        EXPECT_EQ(piped.err, plain.err);
        EXPECT_EQ(piped.status, plain.status);
        EXPECT_SAME_BYTES(folder.read("out/dress.png"), plain_pngs);
    }
}

// -l reads standard input as the .cnf without a name or with "-", and a pipe named as a file
// (/dev/stdin) once: its lines are listed, the files looked for beside it. Only -l describes a
// cell: drawing takes every file it is given for a .cnf.
TEST(PixsetReadOnce, StandardInputAndPipesAreReadOnce)
{
    TempFolder folder;
    copy_doll(folder.path);
    const std::string listed = run_program(PIXSET_PATH, {"-l", "doll.cnf"}, folder.path).out;
    const std::string body = "screen: 80 x 110\n";
    ASSERT_EQ(listed.rfind("set: doll.cnf\n" + body, 0), 0u);
    const std::string cnf = folder.read("doll.cnf");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-l"}, std::vector<std::string>{"-l", "-"}}) {
        RunOptions input;
        input.input = cnf;
        expect_run(run_program(PIXSET_PATH, args, folder.path, input),
                   "set: *stdin*\n" + listed.substr(std::string("set: doll.cnf\n").size()), "", 0);
    }
    // A pipe by name needs a POSIX shell and /dev/stdin.
    if (posix_system) {
        const RunResult piped = run_shell(std::string("cat doll.cnf | '") + PIXSET_PATH + "' -l /dev/stdin", folder.path);
        EXPECT_EQ(piped.out.rfind("set: /dev/stdin\n" + body, 0), 0u) << piped.out;
        EXPECT_NE(piped.out.find("cell line 10: object 0, body.cel: not found;"), std::string::npos) << piped.out;
        EXPECT_EQ(piped.status, 255);
    }

    expect_run(run_program(PIXSET_PATH, {"shirt.cel"}, folder.path), "", message("no page 0 in ``shirt.cel''!"),
               255);
}

// The guess takes a file that starts with the magic for a cell or colour file, however short:
// "KiSS" alone is a cell whose header is cut short, never a .cnf.
TEST(PixsetReadOnce, TheMagicAloneIsACell)
{
    run_program_cases(PIXSET_PATH, {
        {"the magic alone", {"-l", "x"}, "", "", message("``x'' cell header error!"), 255, {{"x", "KiSS"}}},
        {"the magic and a colour file's mark", {"-l", "x"}, "", "", message("``x'' read error!"), 255,
         {{"x", std::string("KiSS\x10", 5)}}},
        {"no magic, no ending", {"-l", "x"}, "",
         "set: x\nscreen: 448 x 320 (none given: the default)\nproblems: 1\nno page line: the set has no page\n", "",
         255, {{"x", "KiS"}}},
    });
}

}  // namespace
