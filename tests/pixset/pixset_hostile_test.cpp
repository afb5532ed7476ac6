// pixset on hostile sets: huge numbers, very long lines, thousands of cell lines, the largest
// screen a .cnf can give, cells far outside the screen or claiming far more than they hold.
// Each run fails cleanly or draws, promptly and in little memory (the default screen is
// 448 x 320, 420 KiB).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostile_support.h"
#include "kiss_bytes.h"
#include "program_cases.h"

namespace {

using hostile::run_bounded;

std::string message(const std::string& text)
{
    return framed("pixset", text);
}

// What a run shows: its status and its messages; a page, when drawn, is whole.
struct Expected {
    const char* what;
    std::string cnf;
    int render_status;
    std::string render_err;
    int list_status;
};

// What a page drawn without some of the .cnf's lines says, once.
std::string left_out(const std::string& lines, const std::string& them)
{
    return message("s.cnf: " + lines + " left out, whole or in part: pixset -l lists " + them + "!");
}

TEST(PixsetHostile, HostileSetsFailCleanlyOrDrawInBoundedMemoryAndTime)
{
    const std::string big = cel_header(8, 65535, 65535, 65535, 65535) + zeros(64);  // claims 4 GiB
    std::string many_cells;
    for (int i = 0; i < 9000; ++i)
        many_cells += "#" + std::to_string(i % 5000) + " small.cel *0 :0 1 2 3 4 5 6 7 8 9\n";
    const std::string huge = "99999999999999999999999999999999";
    const Expected cases[] = {
        {"a screen of 65535 x 65535", "(65535,65535)\n%c.kcf\n#0 small.cel\n$0 0,0\n", 255,
         message("s.cnf line 1: screen 65535 x 65535 not drawn: 1 to 16384 pixels a side!"), 255},
        {"huge numbers everywhere",
         "(" + huge + "," + huge + ")\n[" + huge + "\n%c.kcf\n#" + huge + "." + huge + " small.cel *" + huge +
             " :" + huge + "\n$" + huge + " " + huge + ",-" + huge + "\n",
         255, message("s.cnf line 1: screen 999999999 x 999999999 not drawn: 1 to 16384 pixels a side!"), 255},
        {"huge positions on a drawable screen", "%c.kcf\n#0 small.cel\n$0 " + huge + ",-" + huge + "\n", 0,
         left_out("1 line", "it"), 255},
        {"a line of 4 MiB", "%c.kcf\n#0 small.cel\n$0 " + repeat("0,0 ", 1 << 20) + "\n", 0,
         left_out("1 line", "it"), 255},
        {"a name of 1 MiB", "%c.kcf\n#0 " + std::string(1 << 20, 'x') + ".cel\n$0 0,0\n", 0,
         left_out("1 line", "it"), 255},
        {"9000 cell lines on every page", "%c.kcf\n" + many_cells + "$0 " + repeat("3,4 ", 5000) + "\n", 0,
         left_out("905 lines", "them"), 255},
        {"a cell claiming 4 GiB far outside the screen", "%c.kcf\n#0 big.cel\n$0 60000,60000\n", 0, "", 255},
        {"a cell claiming 4 GiB right of the screen, beside its rows", "%c.kcf\n#0 wide.cel\n$0 0,0\n", 0, "", 255},
        {"a cell claiming 4 GiB on the screen", "%c.kcf\n#0 big.cel\n$0 -65535,-65535\n", 255,
         message("s.cnf line 2: ``big.cel'' pixel read error!"), 255},
        {"the same cell on 8000 lines", "%c.kcf\n" + repeat("#0 big.cel\n", 8000) + "$0 60000,60000\n", 0, "", 255},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("c.kcf", kcf24({{1, 2, 3}, {4, 5, 6}}));
        folder.write("small.cel", cel_header(8, 2, 2, 1, 1) + bytes({1, 0, 0, 1}));
        folder.write("big.cel", big);
        folder.write("wide.cel", cel_header(8, 65535, 65535, 65535, 0) + zeros(64));
        folder.write("s.cnf", c.cnf);
        const RunResult render = run_bounded(PIXSET_PATH, {"s.cnf"}, folder.path);
        EXPECT_EQ(render.status, c.render_status);
        EXPECT_EQ(render.err, c.render_err);
        if (c.render_status == 0)
            EXPECT_EQ(render.out.size(), std::string("P6\n448 320\n255\n").size() + 448 * 320 * 3);
        else
            EXPECT_EQ(render.out, "");
        const RunResult list = run_bounded(PIXSET_PATH, {"-l", "s.cnf"}, folder.path);
        EXPECT_EQ(list.status, c.list_status);
        EXPECT_EQ(list.err, "");
    }
}

// The processor time of a run of the built program, its children's time before and after.
double seconds_of(const std::string& program, const std::vector<std::string>& args,
                  const std::filesystem::path& folder)
{
    const double before = children_seconds();
    const RunResult run = run_program(program, args, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    return children_seconds() - before;
}

// A cell of a few bytes whose offsets make a large picture of margin: its rows are all zero and
// go out without a filter search, so a 32-bit cell's PNG costs about its bytes', 4 times an
// 8-bit cell's (a search of every filter on each row made it 16 times), in pixspill -p and
// pixset -x alike. Processor time, measured over a picture of 65535 x 2000 pixels.
TEST(PixsetHostile, AMarginCostsWhatItsBytesSay)
{
    TempFolder folder;
    folder.write("c.kcf", kcf24({{1, 2, 3}}));
    folder.write("eight.cel", cel_header(8, 1, 0, 65534, 2000));
    folder.write("full.cel", cel_header(32, 1, 0, 65534, 2000, 33));
    folder.write("s.cnf", "%c.kcf\n#0 eight.cel\n#1 full.cel\n$0 0,0 0,0\n");
    std::filesystem::create_directory(folder.path / "out");
    const double eight = seconds_of(PIXSPILL_PATH, {"-p", "-c", "c.kcf", "eight.cel"}, folder.path);
    const double full = seconds_of(PIXSPILL_PATH, {"-p", "-c", "c.kcf", "full.cel"}, folder.path);
    EXPECT_LT(full, 8 * eight + 0.2) << "8-bit " << eight << " s, 32-bit " << full << " s";
    const double both = seconds_of(PIXSET_PATH, {"-x", "out", "s.cnf"}, folder.path);
    EXPECT_LT(both, 9 * eight + 0.3) << "8-bit " << eight << " s, both by -x " << both << " s";
}

}  // namespace
