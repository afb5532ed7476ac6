// Output that standard output does not take whole is a failure, never a success: each write is
// checked up to the final flush.
#include <gtest/gtest.h>

#include "pixspill_fixtures.h"

using namespace spill;

namespace {

// Runs pixspill once per table row with standard output on a full device, then once through a
// shell with standard output closed, and compares the messages and the exit status. Each run has a
// new folder holding the palette under its default name and the cell as a.cel. A row lists only
// the message expected ahead of the convert message, which the loop adds for all of them.
TEST(PixspillWriteFailure, FullDiskFailsWithTheMessageOfWhatWasBeingWritten)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string cel;
        std::string err;  // before the convert message
    };
    const std::string pixel_error = message("pixel write error!");
    // An empty last field means that nothing fails before the final flush. The large sizes force a
    // write earlier: a margin of 65535 pixels is 196605 raw bytes even though the cell itself is a
    // single pixel.
    const Case cases[] = {
        // Small pictures fail only when the output is flushed at the end.
        {"small raw picture", {}, bytes({3, 0, 1, 0, 0x12, 0x30}), ""},
        {"small text picture", {"-a"}, bytes({3, 0, 1, 0, 0x12, 0x30}), ""},
        {"small text picture of whole lines", {"-a"},
         cel_header(8, 10, 1, 0, 0) + std::string(10, '\x01'), ""},
        {"header only", {}, cel_header(8, 3, 0, 0, 0), ""},
        {"raw cell row", {}, cel_header(8, 65535, 1, 0, 0) + std::string(65535, '\x01'),
         pixel_error},
        {"raw 4-bit cell row", {}, cel_header(4, 65535, 1, 0, 0) + std::string(32768, '\x12'),
         pixel_error},
        {"raw top margin", {}, cel_header(8, 65535, 1, 0, 1) + std::string(65535, '\x01'),
         message("yofs pixel write error!")},
        {"raw left margin", {}, cel_header(8, 1, 1, 65535, 0) + "\x01",
         message("xofs pixel write error!")},
        {"text cell rows", {"-a"}, cel_header(8, 65535, 6, 0, 0) + std::string(6 * 65535, '\x01'),
         pixel_error},
        {"text top margin", {"-a"}, cel_header(8, 65535, 0, 0, 6),
         message("yofs pixel write error!")},
        {"text left margin", {"-a"}, cel_header(8, 1, 6, 65535, 0) + std::string(6, '\x01'),
         message("xofs pixel write error!")},
    };
    for (const Case& c : cases) {
        // Names the row in a failure report, as the checks below are the same for all rows.
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("col.kcf", kcf24(four_colors));
        folder.write("a.cel", c.cel);
        // The table is const, so the options are copied before the cell's name is added after
        // them.
        std::vector<std::string> args = c.args;
        args.push_back("a.cel");
        RunOptions options;
        options.stdout_path = "/dev/full";
        const RunResult got = run_program(PIXSPILL_PATH, args, folder.path, options);
        // Comparing the whole of standard error also proves that no second pixel message follows
        // the first.
        EXPECT_EQ(got.err, c.err + message("``a.cel'' convert error!"));
        EXPECT_EQ(got.status, 255);
    }
}

TEST(PixspillWriteFailure, ClosedStandardOutputFails)
{
    TempFolder folder;
    folder.write("col.kcf", kcf24(four_colors));
    folder.write("a.cel", bytes({3, 0, 1, 0, 0x12, 0x30}));
    // The redirection closes standard output before pixspill starts, and the shell hands back
    // pixspill's own exit status.
    const std::string command = std::string(PIXSPILL_PATH) + " a.cel >&-";
    const RunResult got = run_shell(command, folder.path);
    // Only the convert message is expected, as for the small pictures above.
    EXPECT_EQ(got.err, message("``a.cel'' convert error!"));
    EXPECT_EQ(got.status, 255);
}

}  // namespace
