// Netpbm reads what pixspill writes, raw and text, comments and all, and sees the same pixels.
#include <gtest/gtest.h>

#include "pixspill_fixtures.h"

using namespace spill;

namespace {

// Converts one small 4-bit cell with pixspill twice, as raw and as text, and lets netpbm judge
// both files. pamfile must report the size and maxval, and ppmtoppm must read each file without a
// word on standard error and copy it to the same raw picture. The test is skipped where a POSIX
// shell or either netpbm tool is lacking.
TEST(PixspillNetpbm, ReadsRawAndTextOutputAsTheSamePixels)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("ppmtoppm") || !have_tool("pamfile"))
        GTEST_SKIP() << "netpbm is not installed";
    TempFolder folder;
    // Headerless colour file: entries 0 to 3 are (0, 17, 34), (255, 0, 136), (68, 255, 255),
    // (255, 255, 255); the rest are black.
    std::string kcf = bytes({0x02, 0x01, 0xF8, 0x00, 0x4F, 0x0F, 0xFF, 0x0F});
    // A headerless colour file is 160 entries of two bytes; a shorter one is a read error, so the
    // zeros are needed.
    kcf.resize(320, '\0');
    folder.write("col.kcf", kcf);
    // 4-bit, 5 x 3 at (2, 1): 7 x 4 with a margin of entry 0.
    folder.write("a.cel", cel_header(4, 5, 3, 2, 1) + bytes({0x12, 0x31, 0x2F, 0x33, 0x22, 0x1F,
                                                             0x01, 0x23, 0x0F}));
    ASSERT_EQ(run_shell(std::string(PIXSPILL_PATH) + " a.cel > raw.ppm", folder.path).status, 0);
    ASSERT_EQ(run_shell(std::string(PIXSPILL_PATH) + " -a a.cel > text.ppm", folder.path).status,
              0);

    const std::vector<Color> colors = {{0, 17, 34}, {255, 0, 136}, {68, 255, 255}, {255, 255, 255}};
    // An odd width leaves a spare low nibble in the third byte of a row: 0x12 0x31 0x2F gives 1,
    // 2, 3, 1, 2 and the F must not show up as a pixel.
    const std::string pixels = raw_pixels(colors, {0, 0, 0, 0, 0, 0, 0,  //
                                                   0, 0, 1, 2, 3, 1, 2,  //
                                                   0, 0, 3, 3, 2, 2, 1,  //
                                                   0, 0, 0, 1, 2, 3, 0});
    // The header is the bare one because ppmtoppm writes its own.
    const std::string netpbm_p6 = "P6\n7 4\n255\n" + pixels;
    for (const char* name : {"raw.ppm", "text.ppm"}) {
        SCOPED_TRACE(name);
        const RunResult file = run_shell(std::string("pamfile ") + name, folder.path);
        EXPECT_EQ(file.status, 0) << file.err;
        EXPECT_NE(file.out.find("7 by 4"), std::string::npos) << file.out;
        EXPECT_NE(file.out.find("maxval 255"), std::string::npos) << file.out;
        const RunResult copy = run_shell(std::string("ppmtoppm < ") + name, folder.path);
        EXPECT_EQ(copy.status, 0) << copy.err;
        EXPECT_EQ(copy.err, "");
        EXPECT_TRUE(copy.out == netpbm_p6);
    }
}

}  // namespace
