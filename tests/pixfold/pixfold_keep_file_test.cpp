// The -k colour file never costs data: a name that is the picture, the cell of -u or the file
// standard output goes to is refused before anything is read or written, a file is replaced only once the new
// one is written whole, and devices and FIFOs are written directly.
#include <gtest/gtest.h>

#ifdef _WIN32
// Windows keeps these promises by its own means; pixfold_keep_guard_test.cpp and the
// other tests that run there check them.
TEST(PixfoldKeepFile, NeedsPosix)
{
    GTEST_SKIP() << "needs a POSIX shell, FIFOs, symbolic links and file modes, which Windows lacks";
}
#else
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pixfold_fixtures.h"

using namespace fold;
namespace fs = std::filesystem;

namespace {

using namespace fold::red_blue;



unsigned mode_of(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

// Each run is refused before the picture is read: nothing on standard output, nothing
// written anywhere, every file as it was.
TEST(PixfoldKeepFile, TheInputOrTheOutputIsRefused)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    struct Refusal {
        const char* what;
        std::string command;  // run by the shell in a folder holding in.ppm and link.ppm
        std::string name;     // the -k name as the message shows it
    };
    const Refusal refusals[] = {
        {"the input by name", pixfold_word + " -k in.ppm in.ppm > out.cel", "in.ppm"},
        {"the input by a link", pixfold_word + " -k link.ppm in.ppm > out.cel", "link.ppm"},
        {"the input as standard input", pixfold_word + " -k in.ppm < in.ppm > out.cel", "in.ppm"},
        {"the file standard output goes to", pixfold_word + " -k out.cel in.ppm > out.cel", "out.cel"},
        {"standard output by its device name", pixfold_word + " -k /dev/stdout in.ppm > out.cel",
         "/dev/stdout"},
        {"standard output appended to", "echo old > out.cel; " + pixfold_word + " -k out.cel in.ppm >> out.cel",
         "out.cel"},
        // -u's cell is read along with the picture.
        {"the cell of -u by name", pixfold_word + " -c col.kcf -u old.cel -k old.cel in.ppm > out.cel",
         "old.cel"},
        {"the cell of -u by a link", pixfold_word + " -c col.kcf -u old.cel -k link.cel in.ppm > out.cel",
         "link.cel"},
        {"the cell of -u as standard input",
         pixfold_word + " -c col.kcf -u - -k old.cel in.ppm < old.cel > out.cel", "old.cel"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        TempFolder folder;
        folder.write("in.ppm", picture);
        fs::create_symlink("in.ppm", folder.path / "link.ppm");
        folder.write("old.cel", cell);
        fs::create_symlink("old.cel", folder.path / "link.cel");
        folder.write("col.kcf", colors);
        const RunResult got = run_shell(r.command, folder.path);
        EXPECT_EQ(got.err, message("``" + r.name + "'' is the input or the output!"));
        EXPECT_EQ(got.status, 255);
        EXPECT_SAME_BYTES(folder.read("in.ppm"), picture);
        EXPECT_SAME_BYTES(folder.read("old.cel"), cell);
        const std::string out = folder.read("out.cel");
        EXPECT_TRUE(out.empty() || out == "old\n") << out;
        EXPECT_EQ(names_in(folder.path),
                  (std::vector<std::string>{"col.kcf", "in.ppm", "link.cel", "link.ppm", "old.cel",
                                            "out.cel"}));
    }

    // Captured standard output too, with -v: its line for the input comes first.
    TempFolder folder;
    folder.write("in.ppm", picture);
    expect_run(run_fold(folder, {"-v", "-k", "in.ppm", "in.ppm"}), "",
               "input (ppm): in.ppm\n" + message("``in.ppm'' is the input or the output!"), 255);
    EXPECT_SAME_BYTES(folder.read("in.ppm"), picture);
}

// A pipe is not a file that standard output writes to: -k /dev/stdout puts the colour file
// after the cell, as -k - does; a file name beside it is written as usual.
TEST(PixfoldKeepFile, APipeAsStandardOutputIsNoFileToRefuse)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    folder.write("in.ppm", picture);
    RunResult got = run_shell(pixfold_word + " -k /dev/stdout in.ppm | cat > both.bin", folder.path);
    expect_run(got, "", "", 0);
    EXPECT_SAME_BYTES(folder.read("both.bin"), cell + colors);

    got = run_shell(pixfold_word + " -k o.kcf < in.ppm | cat > out.cel", folder.path);
    expect_run(got, "", "", 0);
    EXPECT_SAME_BYTES(folder.read("out.cel"), cell);
    EXPECT_SAME_BYTES(folder.read("o.kcf"), colors);

    expect_run(run_fold(folder, {"-k", "-", "in.ppm"}), cell + colors, "", 0);
}

// A write that fails part way (the file size limit stops the 800-byte colour file of 256
// colours at 512 bytes, while the cell goes to /dev/null) leaves an old file as it was,
// never creates a new name and leaves no temporary file behind.
TEST(PixfoldKeepFile, AFailedWriteKeepsTheOldFileAndLeavesNothingNew)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    std::vector<Color> pixels;
    for (int i = 0; i < 256; ++i)
        pixels.push_back({i, 255 - i, i / 2});
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "an old file" : "a new name");
        TempFolder folder;
        folder.write("in.ppm", ppm6(16, 16, pixels));
        if (existing)
            folder.write("o.kcf", old_bytes);
        const RunResult got = run_shell(
            "trap '' XFSZ; ulimit -f 1; exec " + pixfold_word + " -k o.kcf in.ppm > /dev/null",
            folder.path);
        expect_run(got, "", message("``o.kcf'' write error!"), 255);
        if (existing) {
            EXPECT_SAME_BYTES(folder.read("o.kcf"), old_bytes);
            EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"in.ppm", "o.kcf"}));
        } else {
            EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"in.ppm"}));
        }
    }
}

// The new file gets what a plain create gives under the umask; a file replaced keeps its mode.
TEST(PixfoldKeepFile, ModesAreThoseOfAPlainCreateOrOfTheOldFile)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const struct {
        const char* umask;
        int old_mode;  // -1: no old file
        unsigned mode;
    } cases[] = {
        {"022", -1, 0644},
        {"077", -1, 0600},
        {"002", -1, 0664},
        {"022", 0640, 0640},
        {"077", 0666, 0666},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("umask ") + c.umask + ", old mode " + std::to_string(c.old_mode));
        TempFolder folder;
        folder.write("in.ppm", picture);
        if (c.old_mode >= 0) {
            folder.write("o.kcf", old_bytes);
            fs::permissions(folder.path / "o.kcf", static_cast<fs::perms>(c.old_mode));
        }
        const RunResult got = run_shell(
            std::string("umask ") + c.umask + "; exec " + pixfold_word + " -k o.kcf in.ppm", folder.path);
        expect_run(got, cell, "", 0);
        EXPECT_SAME_BYTES(folder.read("o.kcf"), colors);
        EXPECT_EQ(mode_of(folder.path / "o.kcf"), c.mode);
    }
}

// A file that a plain open could not write is not replaced behind its back.
TEST(PixfoldKeepFile, AReadOnlyFileIsNotReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser may write any file";
    TempFolder folder;
    folder.write("in.ppm", picture);
    folder.write("o.kcf", old_bytes);
    fs::permissions(folder.path / "o.kcf", fs::perms::owner_read);
    expect_run(run_fold(folder, {"-k", "o.kcf", "in.ppm"}), cell, message("``o.kcf'' open error!"),
               255);
    EXPECT_SAME_BYTES(folder.read("o.kcf"), old_bytes);
}

// A link stays a link and its target is replaced, in the target's own folder.
TEST(PixfoldKeepFile, ALinkStaysALink)
{
    PIX_NEEDS_POSIX("symbolic links");
    TempFolder folder;
    folder.write("in.ppm", picture);
    fs::create_directory(folder.path / "sets");
    folder.write("sets/real.kcf", old_bytes);
    fs::create_symlink("sets/real.kcf", folder.path / "link.kcf");
    expect_run(run_fold(folder, {"-k", "link.kcf", "in.ppm"}), cell, "", 0);
    EXPECT_TRUE(fs::is_symlink(folder.path / "link.kcf"));
    EXPECT_SAME_BYTES(folder.read("sets/real.kcf"), colors);
    EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"in.ppm", "link.kcf", "sets"}));
    EXPECT_EQ(names_in(folder.path / "sets"), (std::vector<std::string>{"real.kcf"}));
}

// Devices and FIFOs are written directly, never replaced.
TEST(PixfoldKeepFile, DevicesAndFifosAreWrittenDirectly)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    folder.write("in.ppm", picture);
    expect_run(run_fold(folder, {"-k", "/dev/null", "in.ppm"}), cell, "", 0);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    ASSERT_EQ(mkfifo((folder.path / "k.fifo").c_str(), 0600), 0);
    const RunResult got = run_shell("cat k.fifo > got.kcf & " + pixfold_word +
                                        " -k k.fifo in.ppm > out.cel; status=$?; wait; exit $status",
                                    folder.path);
    expect_run(got, "", "", 0);
    EXPECT_SAME_BYTES(folder.read("out.cel"), cell);
    EXPECT_SAME_BYTES(folder.read("got.kcf"), colors);
    EXPECT_TRUE(fs::is_fifo(folder.path / "k.fifo"));
}

}  // namespace

#endif
