// Pictures that go out through pixspill and back through pixfold, the other way round, and
// PPMs that netpbm writes.
#include <gtest/gtest.h>

#include "pixfold_fixtures.h"

using namespace fold;

namespace {

const std::string spill_path = PIXSPILL_PATH;
const std::string fold_path = PIXFOLD_PATH;

// Five colours, the last not used by the cell: the hints still bring it back.
const std::vector<Color> set_colors = {{9, 8, 7}, {255, 255, 255}, {0, 0, 0}, {10, 20, 30}, {1, 1, 1}};
const std::vector<int> cell_indices = {3, 0, 1, 1, 2, 3, 0, 0, 2, 1, 3, 3};

TEST(PixfoldRoundtrip, CellThroughPixspillAndBack)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    for (const std::string format : {"-b", "-a"}) {
        SCOPED_TRACE(format);
        TempFolder folder;
        const std::string arm = cel8(4, 3, cell_indices);
        folder.write("set.kcf", kcf24(set_colors));
        folder.write("arm.cel", arm);
        const RunResult got = run_shell("'" + spill_path + "' " + format +
                                            " -c set.kcf arm.cel > arm.ppm && '" + fold_path +
                                            "' -k new.kcf arm.ppm > back.cel",
                                        folder.path);
        expect_run(got, "", "", 0);
        EXPECT_SAME_BYTES(folder.read("back.cel"), arm);
        EXPECT_SAME_BYTES(folder.read("new.kcf"), kcf24(set_colors));
    }
}

// A headerless colour set of 160 colours, a 4-bit cell at offset (2, 1), and an edit that
// adds a colour: the sixteen hinted entries keep their indices, the new colour gets 16.
TEST(PixfoldRoundtrip, OffsetCellEditedOnTheWay)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    std::string packed;
    std::vector<Color> set;
    for (int i = 0; i < 160; ++i) {
        const int r = 15 - i % 16;
        const int g = i / 16;
        const int b = (i * 3) % 16;
        packed += rgb12(r, g, b);
        set.push_back({r * 17, g * 17, b * 17});
    }
    // 5 x 3 pixels, two to a byte, high half first; each row ends with a spare half-byte.
    const std::string rows = bytes({0x12, 0x34, 0x50, 0xFE, 0xDC, 0xB0, 0x01, 0x23, 0xF0});
    TempFolder folder;
    folder.write("set.kcf", packed);
    folder.write("arm.cel", cel_header(4, 5, 3, 2, 1) + rows);
    expect_run(run_shell("'" + spill_path + "' -c set.kcf arm.cel > arm.ppm", folder.path), "", "",
               0);

    std::string ppm = folder.read("arm.ppm");
    ppm.replace(ppm.size() - 3, 3, bytes({1, 2, 3}));  // the editor's new colour, bottom right
    folder.write("arm.ppm", ppm);
    expect_run(run_fold(folder, {"-k", "new.kcf", "arm.ppm"}),
               cel8(7, 4,
                    {0, 0, 0, 0, 0, 0, 0,            //
                     0, 0, 1, 2, 3, 4, 5,            //
                     0, 0, 15, 14, 13, 12, 11,       //
                     0, 0, 0, 1, 2, 3, 16}),
               "", 0);
    std::vector<Color> kept(set.begin(), set.begin() + 16);
    kept.push_back({1, 2, 3});
    EXPECT_SAME_BYTES(folder.read("new.kcf"), kcf24(kept));
}

// The PPM's pixels come back, now with the palette as hints in the header.
TEST(PixfoldRoundtrip, PpmThroughPixfoldAndBack)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::vector<Color> palette = {{200, 100, 0}, {0, 0, 0}, {1, 2, 3}, {255, 255, 254}};
    const std::vector<int> order = {0, 0, 1, 2, 1, 3, 3, 0};
    std::vector<Color> pixels;
    for (const int k : order)
        pixels.push_back(palette[static_cast<size_t>(k)]);
    std::string text = "P3\n4 2\n255\n";
    for (const Color& c : pixels)
        text += std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                std::to_string(c.blue) + "\n";
    const std::string expected = ppm6(4, 2, pixels, color_comments(palette));
    for (const std::string& input : {ppm6(4, 2, pixels), text}) {
        TempFolder folder;
        folder.write("in.ppm", input);
        const RunResult got = run_shell("'" + fold_path + "' -k k.kcf in.ppm > k.cel && '" +
                                            spill_path + "' -c k.kcf k.cel",
                                        folder.path);
        expect_run(got, expected, "", 0);
    }
}

// The picture of the netpbm cases, in colours that every depth below holds exactly.
const std::vector<Color> net_pixels = {{255, 0, 0}, {0, 255, 0}, {17, 34, 51},
                                       {255, 0, 0}, {0, 0, 0},   {255, 255, 255}};
const std::string net_cell =
    cel8(3, 2, {0, 1, 2, 0, 3, 4}) +
    kcf24({{255, 0, 0}, {0, 255, 0}, {17, 34, 51}, {0, 0, 0}, {255, 255, 255}});

TEST(PixfoldRoundtrip, PpmsWrittenByNetpbm)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    for (const char* tool : {"ppmmake", "pnmtoplainpnm", "pamdepth"})
        if (!have_tool(tool))
            GTEST_SKIP() << tool << " is not installed";
    struct Case {
        const char* command;
        std::string netpbm_header;  // how the tool's output begins, so the case tests what it says
        std::string out;
    };
    const Case cases[] = {
        {"ppmmake rgb:12/34/56 1500 2", "P6\n1500 2\n255\n",
         cel8(1500, 2, std::vector<int>(3000, 0)) + kcf24({{0x12, 0x34, 0x56}})},
        {"ppmtoppm < in.ppm", "P6\n3 2\n255\n", net_cell},
        {"pnmtoplainpnm in.ppm", "P3\n3 2\n255\n", net_cell},
        {"pamdepth 65535 in.ppm", "P6\n3 2\n65535\n", net_cell},
        {"pamdepth 65535 in.ppm | pnmtoplainpnm", "P3\n3 2\n65535\n", net_cell},
        {"pamdepth 15 in.ppm", "P6\n3 2\n15\n", net_cell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TempFolder folder;
        folder.write("in.ppm", ppm6(3, 2, net_pixels));
        const RunResult made = run_shell(c.command, folder.path);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_SAME_BYTES(made.out.substr(0, c.netpbm_header.size()), c.netpbm_header);
        expect_run(run_shell(std::string(c.command) + " | '" + fold_path + "' -k -", folder.path),
                   c.out, "", 0);
    }
}

}  // namespace
