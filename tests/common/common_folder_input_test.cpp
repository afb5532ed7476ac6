// A folder named where a file is read is an open failure of that file, in both programs:
// not a header or read error from the first read of something that was never a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kiss_bytes.h"
#include "program_cases.h"
#include "run_program.h"

namespace {

TEST(CommonFolderInput, IsAnOpenFailureOfThatFile)
{
    struct FolderCase {
        const char* what;
        const char* program;
        std::vector<std::string> args;
        std::string err;
    };
    const std::string spill = "pixspill";
    const std::string fold = "pixfold";
    const FolderCase cases[] = {
        {"pixspill's cell", PIXSPILL_PATH, {"-c", "col.kcf", "dir"},
         framed(spill, "``dir'' open error!")},
        {"pixspill's -c colour file", PIXSPILL_PATH, {"-c", "dir", "in.cel"},
         framed(spill, "``dir'' open error!")},
        {"pixspill's default colour file", PIXSPILL_PATH, {"in.cel"},
         framed(spill, "``col.kcf'' open error!")},
        {"pixfold's picture", PIXFOLD_PATH, {"dir"}, framed(fold, "``dir'' open error!")},
        {"pixfold's -c colour file", PIXFOLD_PATH, {"-c", "dir", "in.ppm"},
         framed(fold, "``dir'' open error!\n")},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::filesystem::create_directory(folder.path / "dir");
        folder.write("in.cel", cel_header(8, 1, 1, 0, 0) + bytes({0}));
        folder.write("in.ppm", "P6\n1 1\n255\n" + bytes({1, 2, 3}));
        if (c.args.size() == 1 && c.args[0] == "in.cel")
            std::filesystem::create_directory(folder.path / "col.kcf");
        else
            folder.write("col.kcf", kcf24({{1, 2, 3}}));
        expect_run(run_program(c.program, c.args, folder.path), "", c.err, 255);
    }
}

}  // namespace
