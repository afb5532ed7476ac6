// Program names and the framing of messages, the same in every program.
#include <gtest/gtest.h>

#include "common/report.h"

namespace {

// Checks how a program's name is cut from its path and how report_error wraps a message on
// standard error. The name is state shared by the whole process, so the second test sets and
// clears it itself.
TEST(CommonReport, BaseNameTakesThePartAfterTheLastSlashThenBackslash)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // Whichever separator comes last decides, so both mixed paths give "c", and a path ending in
    // one gives an empty name.
    const Case cases[] = {
        {"pixspill", "pixspill"},
        {"/usr/bin/pixspill", "pixspill"},
        {"C:\\TOOLS\\PIXFOLD.EXE", "PIXFOLD.EXE"},
        {"a\\b/c", "c"},
        {"a/b\\c", "c"},
        {"dir/", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(base_name(c.path), c.name) << c.path;
}

TEST(CommonReport, ReportErrorFramesTheMessageOnceANameIsSet)
{
    // Another test may have left a name set.
    set_program_name(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(report_error("``%s'' open error!", "a.cel"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "``a.cel'' open error!\a\n");

    // The name adds a leading newline and a "name: " prefix; the message's own newline stays
    // before the bell.
    set_program_name("PIXFOLD.EXE");
    testing::internal::CaptureStderr();
    EXPECT_EQ(report_error("unknow option '%c'\n", 'x'), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nPIXFOLD.EXE: unknow option 'x'\n\a\n");
    set_program_name(nullptr);
}

}  // namespace
