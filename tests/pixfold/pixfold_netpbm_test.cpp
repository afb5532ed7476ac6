// pixfold on what netpbm and ImageMagick write: every PNM form and PAM type, and pictures with
// alpha that went through PNG.
#include <gtest/gtest.h>

#include "pixfold_fixtures.h"

using namespace fold;

namespace {

const std::string fold_path = PIXFOLD_PATH;

bool have_tools(const std::vector<std::string>& tools)
{
    for (const std::string& tool : tools)
        if (!have_tool(tool))
            return false;
    return true;
}

// Checks that command writes a picture that pamfile describes by what it says, then that
// pixfold makes of it the cell and table out.
void expect_folded(const TempFolder& folder, const std::string& command, const std::string& described,
                   const std::string& out, const std::string& fold_options = "-k -",
                   const std::string& err = "")
{
    SCOPED_TRACE(command);
    const RunResult file = run_shell(command + " | pamfile", folder.path);
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_NE(file.out.find(described), std::string::npos) << file.out;
    expect_run(run_shell(command + " | '" + fold_path + "' " + fold_options, folder.path), out, err, 0);
}

TEST(PixfoldNetpbm, EveryFormAndType)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tools({"pamfile", "pbmmake", "pgmmake", "ppmmake", "pnmtoplainpnm", "pamtopam", "pamdepth",
                     "pamtopnm", "pnmtopnm"}))
        GTEST_SKIP() << "netpbm is not installed";
    TempFolder folder;
    const std::string checks = cel8(5, 2, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}) + kcf24({white, black});
    const Color half{128, 128, 128};
    const std::string grey_cell = cel8(3, 2, std::vector<int>(6, 0)) + kcf24({half});
    expect_folded(folder, "pbmmake -g 5 2", "PBM raw, 5 by 2", checks);
    expect_folded(folder, "pbmmake -g 5 2 | pnmtoplainpnm", "PBM plain, 5 by 2", checks);
    expect_folded(folder, "pbmmake -g 5 2 | pamtopam", "BLACKANDWHITE", checks);
    expect_folded(folder, "pgmmake 0.5 3 2", "PGM raw, 3 by 2  maxval 255", grey_cell);
    expect_folded(folder, "pgmmake 0.5 3 2 | pnmtoplainpnm", "PGM plain", grey_cell);
    expect_folded(folder, "pgmmake 0.5 3 2 | pamdepth 65535", "maxval 65535", grey_cell);
    expect_folded(folder, "pgmmake 0.5 3 2 | pamtopam", "GRAYSCALE", grey_cell);
    const std::string teal = cel8(3, 2, std::vector<int>(6, 0)) + kcf24({{0x12, 0x34, 0x56}});
    expect_folded(folder, "ppmmake rgb:12/34/56 3 2 | pamtopam", "Tuple type: RGB", teal);
    expect_folded(folder, "ppmmake rgb:12/34/56 3 2 | pamtopam | pamtopnm", "PPM raw", teal);
    expect_folded(folder, "ppmmake rgb:12/34/56 3 2 | pamtopam | pamdepth 65535", "maxval 65535", teal);
    expect_folded(folder, "pgmmake 0.5 3 2 | pnmtopnm", "PGM raw", grey_cell);
}

const std::vector<Color> set = {{9, 8, 7}, {255, 255, 255}, {0, 0, 0}, {10, 20, 30}, {1, 1, 1}};

// A 4 x 2 RGB_ALPHA picture of set's colours, 0 transparent, with set as hints; the indices that
// pixfold gives it, and its pixels as the P6 of pixspill would show them.
const std::vector<int> indices = {0, 3, 1, 0, 2, 2, 4, 3};
std::string alpha_pam()
{
    std::string rgba;
    for (const int i : indices)
        rgba += rgb_bytes({set[static_cast<size_t>(i)]}) + bytes({i == 0 ? 0 : 255});
    return pam_header(4, 2, 4, 255, "RGB_ALPHA", color_comments(set)) + rgba;
}

// Through PNG the hints are lost, so the colour file brings the indices back, as in
// pngtopam -alphapam arm.png | pixfold -c set.kcf.
TEST(PixfoldNetpbm, AlphaThroughPng)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tools({"pamfile", "pamtopng", "pngtopam", "pngtopnm"}))
        GTEST_SKIP() << "netpbm is not installed";
    TempFolder folder;
    folder.write("arm.pam", alpha_pam());
    folder.write("set.kcf", kcf24(set));
    const std::string cell = cel8(4, 2, indices) + kcf24(set);
    ASSERT_EQ(run_shell("pamtopng arm.pam > arm.png", folder.path).status, 0);
    expect_folded(folder, "pngtopam -alphapam arm.png", "RGB_ALPHA", cell, "-c set.kcf -k -");
    // Without the colour file entry 0 is the first transparent pixel's colour.
    expect_folded(folder, "pngtopam -alphapam arm.png", "RGB_ALPHA",
                  cel8(4, 2, {0, 1, 2, 0, 3, 3, 4, 1}) + kcf24({set[0], set[3], set[1], set[2], set[4]}));

    // A grey picture with alpha comes back as grey with alpha, and pngtopnm drops the alpha and
    // gives PGM.
    folder.write("grey.pam", pam_header(3, 1, 2, 255, "GRAYSCALE_ALPHA") + bytes({9, 255, 99, 0, 9, 200}));
    ASSERT_EQ(run_shell("pamtopng grey.pam > grey.png", folder.path).status, 0);
    expect_folded(folder, "pngtopam -alphapam grey.png", "GRAYSCALE_ALPHA",
                  cel8(3, 1, {1, 0, 1}) + kcf24({{99, 99, 99}, {9, 9, 9}}), "-k -",
                  framed("pixfold", "``*stdin*'' pixels of partial alpha: 0 made transparent, 1 opaque!"));
    expect_folded(folder, "pngtopnm grey.png", "PGM raw", cel8(3, 1, {0, 1, 0}) + kcf24({{9, 9, 9}, {99, 99, 99}}));
}

// ImageMagick keeps the "# " comment lines of a PPM through PNG and writes them into the PAM it
// makes, so the hints come back with the alpha.
TEST(PixfoldNetpbm, ImageMagickKeepsHintsThroughPng)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tools({"convert", "pamfile"}))
        GTEST_SKIP() << "ImageMagick is not installed";
    TempFolder folder;
    // A convert on PATH may be a stand-in that reads PNG only; the real one names itself.
    if (run_shell("convert -version", folder.path).out.find("ImageMagick") == std::string::npos)
        GTEST_SKIP() << "convert on PATH is not ImageMagick";
    const std::vector<int> order = {2, 3, 1, 3};
    std::vector<Color> pixels;
    for (const int i : order)
        pixels.push_back(set[static_cast<size_t>(i)]);
    folder.write("arm.ppm", ppm6(4, 1, pixels, color_comments(set)));
    expect_folded(folder, "convert arm.ppm png:- | convert png:- pam:-", "PAM", cel8(4, 1, order) + kcf24(set));

    folder.write("arm.pam", alpha_pam());
    folder.write("set.kcf", kcf24(set));
    expect_folded(folder, "convert arm.pam png:- | convert png:- pam:-", "RGB_ALPHA",
                  cel8(4, 2, indices) + kcf24(set), "-c set.kcf -k -");
}

}  // namespace
