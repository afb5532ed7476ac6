// A signal from outside that ends pixfold while the -k colour file's temporary file exists (the
// termination, user, timer and real-time signals, SIGPIPE, or SIGXFSZ at the file size limit)
// removes that file first and then ends pixfold by the same signal; an old file keeps its bytes.
// A signal that was ignored stays ignored; the fault signals are not caught.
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
#include <sys/resource.h>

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

// Writes name through write_then_signal with no core file allowed.
void write_without_core(const std::string& name)
{
    rlimit no_core{};
    setrlimit(RLIMIT_CORE, &no_core);
    write_file_safely(name.c_str(), GuardedFiles{}, write_then_signal, nullptr);
}

// The signals a user, a session, a pipe, a timer or another program sends, raised by the writer
// itself so that they come while the temporary file exists, in a child process that they end
// (forked where it stands, so that it writes into this test's folder; with no core file, which
// SIGQUIT and SIGXCPU would leave).
TEST(PixfoldKeepSignal, ASignalRemovesTheTemporaryFileAndEndsTheProgram)
{
    const int signals[] = {SIGHUP,  SIGINT,    SIGTERM, SIGQUIT, SIGPIPE,  SIGUSR1,
                           SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL,
                           SIGPWR,  SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
    for (const int signal_number : signals) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(signal_number);
            SCOPED_TRACE(existing ? "an old file" : "a new name");
            TempFolder folder;
            if (existing)
                folder.write("o.kcf", old_bytes);
            const std::string name = (folder.path / "o.kcf").string();
            raised_signal = signal_number;
            EXPECT_EXIT(write_without_core(name), testing::KilledBySignal(signal_number), "");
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

// The fault signals keep their actions while the file is written: a crash is the sanitizers'
// and the core dump's to report.
TEST(PixfoldKeepSignal, FaultSignalsAreNotCaught)
{
    TempFolder folder;
    const std::string name = (folder.path / "o.kcf").string();
    const auto check_fault_signals = [](FILE*, const void*) {
        for (const int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP}) {
            struct sigaction action {};
            sigaction(signal_number, nullptr, &action);
            if (action.sa_handler != SIG_DFL)
                return Fault::write;
        }
        return Fault::none;
    };
    EXPECT_EXIT(
        {
            for (const int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP})
                signal(signal_number, SIG_DFL);
            std::exit(write_file_safely(name.c_str(), GuardedFiles{}, check_fault_signals, nullptr) == Fault::none ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

#endif
