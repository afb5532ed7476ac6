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

inline void expect_run(const RunResult& got, const std::string& out, const std::string& err,
                       int status)
{
    EXPECT_EQ(got.out, out);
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
