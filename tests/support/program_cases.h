// Tables of runs of one program: each case's command line, standard input and files, and the
// standard output, standard error and exit status it must show, byte for byte.
#ifndef TESTS_PROGRAM_CASES_H
#define TESTS_PROGRAM_CASES_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

// Files by name and bytes, written into a run's folder before it starts.
using Files = std::vector<std::pair<std::string, std::string>>;

// One run with its standard input and all it should show.
struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
    Files files = {};  // this case's own, written after the ones common to the table
};

// For EXPECT_SAME_BYTES: equal, or a failure that names both sides and shows where they part.
inline testing::AssertionResult same_bytes(const char* got_text, const char* want_text,
                                           const std::string& got, const std::string& want)
{
    if (got == want)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << got_text << " is not " << want_text << ": "
                                       << difference(got, want);
}

// Compares bytes (a picture, a cell, a colour file) and on a failure shows the first differing
// offset and the bytes around it, not two long strings.
#define EXPECT_SAME_BYTES(got, want) EXPECT_PRED_FORMAT2(same_bytes, got, want)

inline void expect_run(const RunResult& got, const std::string& out, const std::string& err,
                       int status)
{
    EXPECT_SAME_BYTES(got.out, out);
    EXPECT_EQ(got.err, err);
    EXPECT_EQ(got.status, status);
}

// Runs program on each case in a fresh folder holding the files common to all cases and the
// case's own. options gives what the cases share beyond that, e.g. where standard output goes;
// each case's input replaces its standard input.
inline void run_program_cases(const std::string& program, const std::vector<Case>& cases,
                              const Files& files = {}, const RunOptions& options = {})
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        for (const auto& file : files)
            folder.write(file.first, file.second);
        for (const auto& file : c.files)
            folder.write(file.first, file.second);
        RunOptions run = options;
        run.input = c.input;
        expect_run(run_program(program, c.args, folder.path, run), c.out, c.err, c.status);
    }
}

#endif
