/*
 * Checks that base_name gives the part of a path after its last slash or backslash, and an empty
 * string when nothing follows the separator.
 */
#include <gtest/gtest.h>

#include "report.h"

TEST(BaseName, TakesThePartAfterTheLastSlashThenBackslash)
{
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"pixspill", "pixspill"},
        {"/usr/bin/pixspill", "pixspill"},
        {"C:\\TOOLS\\PIXFOLD.EXE", "PIXFOLD.EXE"},
        {"a\\b/c", "c"},
        {"a/b\\c", "c"},
        {"dir/", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(base_name(c.path), c.name) << c.path;
}
