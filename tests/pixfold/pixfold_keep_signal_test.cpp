// A signal that ends pixfold while the -k colour file's temporary file exists (SIGHUP, SIGINT,
// SIGTERM, or SIGXFSZ at the file size limit) removes that file first and then ends pixfold by
// the same signal; an old file keeps its bytes. A signal that was ignored stays ignored.
#include <gtest/gtest.h>

#ifdef _WIN32
// Windows keeps these promises by its own means; pixfold_keep_guard_test.cpp and the
// other tests that run there check them.
TEST(PixfoldKeepSignal, NeedsPosix)
{
    GTEST_SKIP() << "needs POSIX signals (SIGINT, SIGHUP, SIGTERM, SIGXFSZ) sent to a run, which Windows lacks";
}
#else
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pixfold_fixtures.h"
#include "common/replace_file.h"

using namespace fold;
namespace fs = std::filesystem;

namespace {

using namespace fold::red_blue;


// The limit stops the first write to the temporary file; the cell goes to /dev/null, which
// no limit stops. No core file is left in the folder either.
TEST(PixfoldKeepSignal, TheFileSizeLimitLeavesNoTemporaryFile)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an old file" : "a new name");
        TempFolder folder;
        folder.write("in.ppm", picture);
        if (existing)
            folder.write("o.kcf", old_bytes);
        const RunResult got = run_shell(
            "ulimit -c 0; ulimit -f 0; exec " + pixfold_word + " -k o.kcf in.ppm > /dev/null",
            folder.path);
        expect_run(got, "", "", 128 + SIGXFSZ);
        if (existing) {
            EXPECT_EQ(folder.read("o.kcf"), old_bytes);
            EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"in.ppm", "o.kcf"}));
        } else {
            EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"in.ppm"}));
        }
    }
}

// The signal that write_then_signal raises half way, while the temporary file exists.
int raised_signal = 0;

Fault write_then_signal(FILE* stream, const void*)
{
    if (std::fputs("half", stream) < 0 || std::fflush(stream) != 0)
        return Fault::write;
    raise(raised_signal);
    return std::fputs(" and the rest", stream) < 0 ? Fault::write : Fault::none;
}

// The signals a user or a session sends, raised by the writer itself so that they come while
// the temporary file exists, in a child process that they end (forked where it stands, so
// that it writes into this test's folder).
TEST(PixfoldKeepSignal, ASignalRemovesTheTemporaryFileAndEndsTheProgram)
{
    for (const int signal_number : {SIGHUP, SIGINT, SIGTERM}) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(signal_number);
            SCOPED_TRACE(existing ? "an old file" : "a new name");
            TempFolder folder;
            if (existing)
                folder.write("o.kcf", old_bytes);
            const std::string name = (folder.path / "o.kcf").string();
            raised_signal = signal_number;
            EXPECT_EXIT(write_file_safely(name.c_str(), GuardedFiles{}, write_then_signal, nullptr),
                        testing::KilledBySignal(signal_number), "");
            if (existing) {
                EXPECT_EQ(folder.read("o.kcf"), old_bytes);
                EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"o.kcf"}));
            } else {
                EXPECT_EQ(names_in(folder.path), std::vector<std::string>{});
            }
        }
    }
}

// A signal ignored from the start (as nohup does for SIGHUP) is neither caught nor left caught:
// the file is written whole, and the signal raised afterwards is ignored still.
TEST(PixfoldKeepSignal, AnIgnoredSignalStaysIgnored)
{
    TempFolder folder;
    const std::string name = (folder.path / "o.kcf").string();
    raised_signal = SIGHUP;
    EXPECT_EXIT(
        {
            signal(SIGHUP, SIG_IGN);
            const Fault fault =
                write_file_safely(name.c_str(), GuardedFiles{}, write_then_signal, nullptr);
            raise(SIGHUP);
            std::exit(fault == Fault::none ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(folder.read("o.kcf"), "half and the rest");
    EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"o.kcf"}));
}

}  // namespace

#endif
