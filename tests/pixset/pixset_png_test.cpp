// pixset -p: the page as a PNG of the same pixels as the P6 page.
#include <gtest/gtest.h>

#include <string>

#include "pixset_fixtures.h"
#include "png_support.h"
#include "program_cases.h"
#include "run_program.h"

using namespace pngtest;

namespace {

// Both pages of the doll as PNG: RGB of 8 bits, the pixels of the P6 page, as png/'s reader
// and netpbm's pngtopam read them; the last of -a, -b and -p counts.
TEST(PixsetPng, ThePageIsThePixelsOfTheP6Page)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    copy_doll(folder.path);
    for (const char* page : {"0", "1"}) {
        SCOPED_TRACE(std::string("page ") + page);
        const RunResult ppm = run_program(PIXSET_PATH, {"-s", page, "doll.cnf"}, folder.path);
        const RunResult png = run_program(PIXSET_PATH, {"-a", "-s", page, "-p", "doll.cnf"}, folder.path);
        ASSERT_EQ(ppm.status, 0);
        expect_run(png, png.out, "", 0);
        const std::string head = "P6\n80 110\n255\n";
        ASSERT_EQ(ppm.out.compare(0, head.size(), head), 0);
        const Decoded decoded = decode(png.out);
        ASSERT_EQ(decoded.fault, PngFault::none);
        EXPECT_EQ(decoded.info.color_type, PngColorType::rgb);
        EXPECT_EQ(decoded.info.bit_depth, 8);
        EXPECT_FALSE(decoded.info.has_alpha);
        std::string rgba;
        for (size_t i = head.size(); i < ppm.out.size(); i += 3)
            rgba += ppm.out.substr(i, 3) + '\xff';
        EXPECT_SAME_BYTES(decoded.pixels, rgba);
        if (have_tool("pngtopam")) {
            folder.write("page.png", png.out);
            EXPECT_SAME_BYTES(run_shell("pngtopam page.png", folder.path).out, ppm.out);
        }
        if (have_tool("pngcheck")) {
            folder.write("page.png", png.out);
            EXPECT_EQ(run_shell("pngcheck -q page.png", folder.path).status, 0);
        }
        expect_run(run_program(PIXSET_PATH, {"-p", "-s", page, "-b", "doll.cnf"}, folder.path),
                   ppm.out, "", 0);
    }
}

}  // namespace
