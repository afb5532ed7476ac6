// The guide's walk-through of a whole set (doc/guide.md, "A whole set: pixset"), run as written
// on a fresh copy of examples/, and the guide's pictures of the example doll, which must stay
// its pages and its page 0's layers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "doc_walkthrough.h"
#include "program_cases.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// The guide's whole set: the check finds no problem, both pages are those pixset draws, the
// first as P6, the second as PNG, and -x writes each cell as pixspill -p does, the body folding
// back onto its cell through pixfold -u and every cell through pixset -u.
TEST(PixsetWalkthrough, GuideWholeSetRunsAsWritten)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("pngtopnm"))
        GTEST_SKIP() << "netpbm is not installed";
    const std::string commands = doc_commands(guide, "## A whole set: pixset");
    ASSERT_NE(commands.find("pixset -l doll/doll.cnf\n"), std::string::npos) << commands;
    TempFolder clone;
    lay_out_clone(clone);
    const RunResult run = run_shell("set -e\n" + commands, clone.path);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("set: doll/doll.cnf\nscreen: 80 x 110\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\ncell line 8: object 1, SHIRT.CEL (shirt.cel): headered, 4 bits"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("problems: none\nbody.png\ndress.png\nshirt.png\nveil.png\n"),
              std::string::npos)
        << run.out;
    // pixset -u of the untouched export, with -n and without: every cell unchanged.
    const std::string unchanged =
        "veil.cel: unchanged\nSHIRT.CEL: unchanged\nDress.Cel: unchanged\nbody.cel: unchanged\n";
    const std::string end = "same cell\n" + unchanged + unchanged;
    ASSERT_GE(run.out.size(), end.size());
    EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end);
    for (const auto& [cell, kcf] : {std::pair{"body", "body.kcf"}, std::pair{"shirt", "body.kcf"},
                                    std::pair{"dress", "clothes.kcf"}, std::pair{"veil", "body.kcf"}}) {
        const RunResult spilled = run_program(
            PIXSPILL_PATH, {"-p", "-c", kcf, "-g", "1", std::string(cell) + ".cel"},
            clone.path / "examples" / "doll");
        EXPECT_SAME_BYTES(clone.read(std::string("examples/cells/") + cell + ".png"), spilled.out);
    }

    const fs::path doll = clone.path / "examples" / "doll";
    const RunResult page0 = run_program(PIXSET_PATH, {"doll.cnf"}, doll);
    const RunResult page1 = run_program(PIXSET_PATH, {"-s", "1", "doll.cnf"}, doll);
    ASSERT_EQ(page0.status, 0);
    ASSERT_EQ(page1.status, 0);
    EXPECT_EQ(difference(clone.read("examples/doll-page0.ppm"), page0.out), "");
    const RunResult shown = run_shell("pngtopnm examples/doll-page1.png", clone.path);
    EXPECT_EQ(difference(shown.out, page1.out), "");
    EXPECT_NE(page0.out, page1.out);
}

// The guide's pictures of the doll are its two pages, three times their size.
TEST(PixsetWalkthrough, GuidePicturesShowTheDollsPages)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_netpbm())
        GTEST_SKIP() << "netpbm is not installed";
    TempFolder clone;
    lay_out_clone(clone);
    const fs::path doc = fs::path(SOURCE_DIR) / "doc";
    for (const auto& [page, picture] : {std::pair{"0", "doll-page0.png"}, std::pair{"1", "doll-page1.png"}}) {
        SCOPED_TRACE(picture);
        const RunResult shown = run_shell("pngtopnm '" + (doc / picture).string() + "'", clone.path);
        const RunResult made = run_shell(
            std::string("cd examples && ../build/pixset -s ") + page + " doll/doll.cnf | pamscale 3 -nomix",
            clone.path);
        ASSERT_EQ(made.status, 0) << made.err;
        ASSERT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(difference(shown.out, made.out), "") << "doc/" << picture;
    }
}

// The README's and the guide's picture of the doll's page 0 as layers is what the guide's
// commands make of it now: the same size, and the same pixels above the layers' names (those
// are in Pillow's default font, which changes between Pillow's versions).
TEST(PixsetWalkthrough, GuideLayersPictureShowsPage0sLayers)
{
    const std::string& python = pillow_python();
    if (python.empty())
        GTEST_SKIP() << "no python3 with Pillow: doc/doll-layers.png is not made again";
    TempFolder clone;
    lay_out_clone(clone);
    const fs::path doc = fs::path(SOURCE_DIR) / "doc";
    const RunResult made = run_shell("cd examples && ../build/pixset -O doll-page0.ora doll/doll.cnf && " + python +
                                         " '" + (doc / "doll-layers.py").string() + "' doll-page0.ora fresh.png",
                                     clone.path);
    ASSERT_EQ(made.status, 0) << made.err;
    const RunResult same = run_shell(
        python + " -c \"import sys\nfrom PIL import Image\n"
                 "shown, fresh = Image.open(sys.argv[1]).convert('RGB'), Image.open(sys.argv[2]).convert('RGB')\n"
                 "print(shown.size, fresh.size)\nlayers = (0, 0, fresh.width, fresh.height - 16)\n"
                 "print(shown.crop(layers).tobytes() == fresh.crop(layers).tobytes())\" '" +
            (doc / "doll-layers.png").string() + "' examples/fresh.png",
        clone.path);
    EXPECT_EQ(same.err, "");
    EXPECT_EQ(same.out, "(680, 244) (680, 244)\nTrue\n");
}

}  // namespace

namespace {

// The guide's doll as layers: the page as an OpenRaster file, the set put into a ZIP archive
// and read from it in place, the same layers byte for byte; a new set from the layers that
// draws the page.
TEST(PixsetWalkthrough, GuideDollAsLayersRunsAsWritten)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string commands = doc_commands(guide, "## A doll as layers");
    ASSERT_NE(commands.find("-O doll-page1.ora"), std::string::npos) << commands;
    TempFolder clone;
    lay_out_clone(clone);
    const RunResult run = run_shell("set -e\n" + commands, clone.path);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("set: doll.zip:doll/doll.cnf\nscreen: 80 x 110\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("problems: none\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("same layers\n"), std::string::npos) << run.out;
    // The new set from the layers: listed without a problem, drawing the page exactly.
    EXPECT_NE(run.out.find("doll-new/doll-pag.cnf: 3 cells of 3 objects"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("problems: none\n"), run.out.rfind("problems: none\n")) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - 10), "same page\n");
    const std::string ora = clone.read("examples/doll-page1.ora");
    EXPECT_EQ(ora.substr(30, 24), "mimetypeimage/openraster");
}

}  // namespace
