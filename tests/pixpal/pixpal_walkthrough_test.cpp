// The guide's walk-through of colour files (doc/guide.md, "Colour files: pixpal"), run as
// written on a fresh copy of examples/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "doc_walkthrough.h"
#include "program_cases.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// The listing the guide shows is the one pixpal writes; the set's colour file gains a group 2,
// group 0 with the shirt's green turned blue, so that the shirt drawn in it differs from group 0's
// in those pixels alone; the swatch shows the three groups.
TEST(PixpalWalkthrough, GuideColourFilesRunsAsWritten)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string heading = "## Colour files: pixpal";
    const std::vector<std::string> shown = doc_blocks(guide, heading, "console");
    ASSERT_EQ(shown.size(), 1u);
    TempFolder clone;
    lay_out_clone(clone);
    const RunResult run = run_shell("set -e\n" + doc_commands(guide, heading), clone.path);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out, shown[0]);
    for (const char* name : {"palettes/body-g0.gpl", "palettes/body-g1.gpl", "blue.gpl"})
        EXPECT_TRUE(fs::is_regular_file(clone.path / "examples" / name)) << name;

    const fs::path doll = clone.path / "examples" / "doll";
    const RunResult listed = run_program(PIXPAL_PATH, {"body.kcf"}, doll);
    const std::string group0 = "group 0:\n   0: #ccddff #ffccaa #dd9977 #663311 #112266 #cc3344 "
                               "#332222 #22bb55 #eeeecc";
    const std::string group2 = "group 2:\n   0: #ccddff #ffccaa #dd9977 #663311 #112266 #cc3344 "
                               "#332222 #334488 #eeeecc";
    EXPECT_NE(listed.out.find("groups: 3\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(group0), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(group2), std::string::npos) << listed.out;

    // The shirt as PAM in groups 0 and 2: only the green pixels differ, and they are blue.
    const RunResult day = run_program(PIXSPILL_PATH, {"-t", "-c", "body.kcf", "shirt.cel"}, doll);
    const RunResult blue =
        run_program(PIXSPILL_PATH, {"-t", "-c", "body.kcf", "-g", "2", "shirt.cel"}, doll);
    ASSERT_EQ(day.status, 0);
    ASSERT_EQ(blue.status, 0);
    const std::string day_pixels = day.out.substr(day.out.find("ENDHDR\n") + 7);
    const std::string blue_pixels = blue.out.substr(blue.out.find("ENDHDR\n") + 7);
    ASSERT_EQ(day_pixels.size(), 36u * 50 * 4);
    ASSERT_EQ(blue_pixels.size(), day_pixels.size());
    size_t changed = 0;
    for (size_t i = 0; i < day_pixels.size(); i += 4) {
        const std::string was = day_pixels.substr(i, 4), is = blue_pixels.substr(i, 4);
        if (was == is)
            continue;
        ASSERT_EQ(was, "\x22\xbb\x55\xff") << "pixel " << i / 4;
        ASSERT_EQ(is, "\x33\x44\x88\xff") << "pixel " << i / 4;
        ++changed;
    }
    EXPECT_GT(changed, 0u);
    EXPECT_SAME_BYTES(clone.read("examples/shirt-blue.png"),
                      run_program(PIXSPILL_PATH, {"-p", "-c", "body.kcf", "-g", "2", "shirt.cel"},
                                  doll)
                          .out);

    // The swatch: a PNG of 16 squares of 16 pixels a row, a row a group.
    const std::string swatch = clone.read("examples/body-swatch.png");
    ASSERT_GE(swatch.size(), 24u);
    EXPECT_EQ(swatch.substr(12, 12), std::string("IHDR\0\0\1\0\0\0\0\x30", 12));
}

}  // namespace
