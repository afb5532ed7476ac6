// The -k colour file's guards and its replacement, run without a shell so that they hold on
// Windows too (pixfold_keep_file_test.cpp has the POSIX cases: links, FIFOs, modes): the
// picture, the cell of -u, standard input's file and standard output's file are never
// overwritten, and an old file is replaced whole, leaving nothing beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixfold_fixtures.h"

using namespace fold;
using namespace fold::red_blue;

namespace {

TEST(PixfoldKeepGuard, TheFilesReadOrWrittenAreRefused)
{
    struct Refusal {
        const char* what;
        std::vector<std::string> args;
        std::string name;            // the -k name
        bool from_stdin = false;     // the picture comes on standard input (.run.stdin)
        bool stdout_to_out = false;  // standard output goes to out.cel
    };
    const Refusal refusals[] = {
        {"the picture by name", {"-k", "in.ppm", "in.ppm"}, "in.ppm"},
        {"the picture by another spelling", {"-k", "./in.ppm", "in.ppm"}, "./in.ppm"},
        {"standard input's file", {"-k", ".run.stdin"}, ".run.stdin", true},
        {"standard output's file", {"-k", "out.cel", "in.ppm"}, "out.cel", false, true},
        {"the cell of -u", {"-c", "col.kcf", "-u", "old.cel", "-k", "old.cel", "in.ppm"}, "old.cel"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        TempFolder folder;
        folder.write("in.ppm", picture);
        folder.write("old.cel", cell);
        folder.write("col.kcf", colors);
        RunOptions options;
        if (r.from_stdin)
            options.input = picture;
        if (r.stdout_to_out)
            options.stdout_path = (folder.path / "out.cel").u8string();
        const RunResult got = run_program(PIXFOLD_PATH, r.args, folder.path, options);
        EXPECT_EQ(got.err, message("``" + r.name + "'' is the input or the output!"));
        EXPECT_EQ(got.status, 255);
        EXPECT_EQ(got.out, "");
        EXPECT_SAME_BYTES(folder.read("in.ppm"), picture);
        EXPECT_SAME_BYTES(folder.read("old.cel"), cell);
        EXPECT_SAME_BYTES(folder.read("col.kcf"), colors);
    }
}

// An old file is replaced (on Windows too, where a plain rename does not replace), and a new
// one made; nothing else is left in the folder.
TEST(PixfoldKeepGuard, AnOldFileIsReplacedAndNothingIsLeftBeside)
{
    TempFolder folder;
    folder.write("in.ppm", picture);
    folder.write("o.kcf", old_bytes);
    expect_run(run_fold(folder, {"-k", "o.kcf", "in.ppm"}), cell, "", 0);
    EXPECT_SAME_BYTES(folder.read("o.kcf"), colors);
    expect_run(run_fold(folder, {"-k", "new.kcf", "in.ppm"}), cell, "", 0);
    EXPECT_SAME_BYTES(folder.read("new.kcf"), colors);
    EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"in.ppm", "new.kcf", "o.kcf"}));
}

// -o's spool is a temporary file in the system's folder for them: on Windows %TEMP%, so that
// one that cannot be made there fails the run (the C library's tmpfile would use the drive's
// root instead).
TEST(PixfoldKeepGuard, TheSpoolOfMinusOLivesInTemp)
{
    if (posix_system)
        GTEST_SKIP() << "the C library's tmpfile picks its own folder on POSIX systems";
    TempFolder folder;
    folder.write("in.ppm", picture);
    const RunResult plain = run_fold(folder, {"-o", "in.ppm"});
    ASSERT_EQ(plain.status, 0);
    RunOptions options;
    const std::string nowhere = (folder.path / "no such folder").u8string();
    options.environment = {"TEMP=" + nowhere, "TMP=" + nowhere};
    const RunResult got = run_program(PIXFOLD_PATH, {"-o", "in.ppm"}, folder.path, options);
    EXPECT_EQ(got.err, message("temporary file error!") + message("``in.ppm'' convert error!"));
    EXPECT_EQ(got.status, 255);
    options.environment = {"TEMP=" + folder.path.u8string(), "TMP=" + folder.path.u8string()};
    expect_run(run_program(PIXFOLD_PATH, {"-o", "in.ppm"}, folder.path, options), plain.out, "", 0);
    EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"in.ppm"}));
}

}  // namespace
