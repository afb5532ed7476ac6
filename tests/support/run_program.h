// Running the built programs on bytes made in the test, and looking at what they did.
#ifndef TESTS_RUN_PROGRAM_H
#define TESTS_RUN_PROGRAM_H

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

struct RunResult {
    std::string out;
    std::string err;
    int status;  // exit status, or 128 + signal number when a signal ended the program
};

struct RunOptions {
    std::string input;        // bytes on standard input
    std::string stdout_path;  // where standard output goes instead of being captured, e.g. /dev/full
    bool close_stdout_reader = false;  // standard output is a pipe whose reader has gone
    std::vector<std::string> environment;  // NAME=value settings added for the run
};

// The settings that preload library (a path; none when empty) into a run. AddressSanitizer,
// which wants its runtime loaded first, is told to let it be.
std::vector<std::string> preloading(const std::string& library);

// Runs program with args in folder, named by its own file name as argv[0].
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& folder, const RunOptions& options = {});

// A fresh folder that is removed with everything in it when the object goes.
struct TempFolder {
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path path;
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
};

// The whole of a file, or nothing when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Bytes from a list of numbers, and little-endian 16-bit numbers as two bytes.
std::string bytes(std::initializer_list<int> values);
std::string le16(unsigned value);

// A message as report_error frames it, for the program of that name.
inline std::string framed(const std::string& program, const std::string& message)
{
    return "\n" + program + ": " + message + "\a\n";
}

// Where two byte strings first differ, with the bytes around it escaped, for a failure message
// that shows what broke in a long binary output; empty when they are equal.
std::string difference(const std::string& got, const std::string& want);

// Whether the system is a POSIX one, with its shell, tools and devices (/dev/full, FIFOs,
// signals, fork); on Windows the tests that need them skip, saying why.
extern const bool posix_system;

// The null device's name: /dev/null, on Windows NUL.
extern const char* const null_device;

// Skips the test where the system is no POSIX one; why names what it needs.
#define PIX_NEEDS_POSIX(why) \
    if (posix_system) {      \
    } else                   \
        GTEST_SKIP() << "needs " << (why) << ", which Windows lacks"

// The peak memory of the largest program run so far, in KiB; -1 where the system does not tell
// (Windows).
long children_peak_kib();

// Makes a FIFO at path, for its owner; false when it cannot be made (always on Windows).
bool make_fifo(const std::filesystem::path& path);

// The processor time, user and system, that the programs run so far have spent, in seconds.
double children_seconds();

// True when a program of that name is on PATH.
bool have_tool(const std::string& name);

// The shell command that runs commands (a script for sh -c, without single quotes) on a display
// of its own under xvfb-run, with HOME the folder "home" of the current one, so that a desktop
// program's settings stay in the test's folder. One such run at a time across the tests (a lock
// file, where flock is installed): two xvfb-run -a started together may take the same display;
// a run that fails is tried again on a new display, three times in all.
std::string under_xvfb(const std::string& commands);

// Whether a run under_xvfb failed because its program never reached the display (the machine,
// not the program tested): the test then skips, saying so.
bool display_lost(const std::string& output);

// A Python that can import Pillow (PIL), to run in a shell command: /usr/bin/python3, where a
// python3 first on PATH may be a build without it, else python3 on PATH; empty when neither can.
const std::string& pillow_python();

// Runs a shell command line in folder, with standard input from input.
RunResult run_shell(const std::string& command, const std::filesystem::path& folder,
                    const std::string& input = {});

#endif
