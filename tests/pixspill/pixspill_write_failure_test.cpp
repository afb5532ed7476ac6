// Output that standard output does not take whole is a failure, never a success: each write is
// checked up to the final flush.
#include <gtest/gtest.h>

#include "pixspill_fixtures.h"

using namespace spill;

namespace {

// Runs pixspill with its standard output on a device that refuses data, then with that output
// closed, and checks the messages and exit status. In the table, each case pairs options and a
// cell with the error text its size and offsets lead to. A picture small enough to stay buffered
// gives only the convert message, while a large row or margin first gives the message of the part
// being written. The runs share one palette file under pixspill's default name, so no case needs
// an option to find it.
TEST(PixspillWriteFailure, FullDiskFailsWithTheMessageOfWhatWasBeingWritten)
{
    PIX_NEEDS_POSIX("a device that is always full (/dev/full)");
    // Both texts are complete framed messages, so a failure in mid-picture is expected as their
    // plain concatenation, the specific one first.
    const std::string pixel_error = message("pixel write error!");
    const std::string convert_error = message("``a.cel'' convert error!");
    RunOptions to_full_disk;
    // Opening /dev/full succeeds and writing to it fails for lack of space, so the error reaches
    // pixspill only when buffered bytes are really handed over.
    to_full_disk.stdout_path = "/dev/full";
    // A 65535-pixel row is 196605 bytes of raw RGB, far too much to wait for the final flush. Its
    // 4-bit cell needs 32768 bytes, since the odd last pixel takes a byte of its own. In the top
    // margin cases that also have a cell row, only the yofs message is expected, because the run
    // ends at the first failed write.
    run_cases({
        // Small pictures fail only when the output is flushed at the end.
        cell_case("small raw picture", {}, bytes({3, 0, 1, 0, 0x12, 0x30}), "", convert_error, 255),
        cell_case("small text picture", {"-a"}, bytes({3, 0, 1, 0, 0x12, 0x30}), "", convert_error,
                  255),
        cell_case("small text picture of whole lines", {"-a"},
                  cel_header(8, 10, 1, 0, 0) + std::string(10, '\x01'), "", convert_error, 255),
        cell_case("header only", {}, cel_header(8, 3, 0, 0, 0), "", convert_error, 255),
        cell_case("raw cell row", {}, cel_header(8, 65535, 1, 0, 0) + std::string(65535, '\x01'),
                  "", pixel_error + convert_error, 255),
        cell_case("raw 4-bit cell row", {}, cel_header(4, 65535, 1, 0, 0) + std::string(32768, '\x12'),
                  "", pixel_error + convert_error, 255),
        cell_case("raw top margin", {}, cel_header(8, 65535, 1, 0, 1) + std::string(65535, '\x01'),
                  "", message("yofs pixel write error!") + convert_error, 255),
        cell_case("raw left margin", {}, cel_header(8, 1, 1, 65535, 0) + "\x01", "",
                  message("xofs pixel write error!") + convert_error, 255),
        cell_case("text cell rows", {"-a"},
                  cel_header(8, 65535, 6, 0, 0) + std::string(6 * 65535, '\x01'), "",
                  pixel_error + convert_error, 255),
        cell_case("text top margin", {"-a"}, cel_header(8, 65535, 0, 0, 6), "",
                  message("yofs pixel write error!") + convert_error, 255),
        cell_case("text left margin", {"-a"},
                  cel_header(8, 1, 6, 65535, 0) + std::string(6, '\x01'), "",
                  message("xofs pixel write error!") + convert_error, 255),
        cell_case("small PAM", {"-t"}, bytes({3, 0, 1, 0, 0x12, 0x30}), "", convert_error, 255),
        cell_case("PAM cell row", {"-t"},
                  cel_header(8, 65535, 1, 0, 0) + std::string(65535, '\x01'), "",
                  pixel_error + convert_error, 255),
        cell_case("PAM 4-bit cell row", {"-t"},
                  cel_header(4, 65535, 1, 0, 0) + std::string(32768, '\x12'), "",
                  pixel_error + convert_error, 255),
        cell_case("PAM top margin", {"-t"},
                  cel_header(8, 65535, 1, 0, 1) + std::string(65535, '\x01'), "",
                  message("yofs pixel write error!") + convert_error, 255),
        cell_case("32-bit cell row", {},
                  cel_header(32, 65535, 1, 0, 0, 33) + std::string(4 * 65535, '\x01'), "",
                  pixel_error + convert_error, 255),
        cell_case("32-bit PAM margin", {"-t"}, cel_header(32, 1, 1, 65535, 0, 33) + "\x01\x02\x03\x04",
                  "", message("xofs pixel write error!") + convert_error, 255),
        cell_case("PAM left margin", {"-t"}, cel_header(8, 1, 1, 65535, 0) + "\x01", "",
                  message("xofs pixel write error!") + convert_error, 255),
    }, {{"col.kcf", kcf24(four_colors)}}, to_full_disk);
}

TEST(PixspillWriteFailure, ClosedStandardOutputFails)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    folder.write("col.kcf", kcf24(four_colors));
    folder.write("a.cel", bytes({3, 0, 1, 0, 0x12, 0x30}));
    // The shell closes descriptor 1 before pixspill starts. The cell and the default col.kcf are
    // found because the command runs inside the folder.
    const std::string command = std::string(PIXSPILL_PATH) + " a.cel >&-";
    const RunResult got = run_shell(command, folder.path);
    // The three-pixel picture is too small to fail in a row write, so no pixel message comes
    // first.
    EXPECT_EQ(got.err, message("``a.cel'' convert error!"));
    EXPECT_EQ(got.status, 255);
}

}  // namespace
