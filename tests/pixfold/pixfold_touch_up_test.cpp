// pixfold -u, -g and -m: a picture drawn from a cell folds back onto it, keeping its layout, its
// frame and every index whose colour is unchanged, in every palette group and every route
// pixspill and netpbm take; -m snaps new shades to the group's nearest colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pixfold_fixtures.h"

using namespace fold;

namespace {

const std::string fold_path = PIXFOLD_PATH;
const std::string spill_path = PIXSPILL_PATH;

// A colour of 4-bit components as a 12-bit colour file keeps it and the programs read it.
Color c12(int red, int green, int blue)
{
    return {red * 17, green * 17, blue * 17};
}

// Three groups of 16 12-bit colours. Group 0 holds white at 0 and 8 and one brown at 5 and 9;
// in the dusk groups 5 and 9 differ, as do 0 and 8.
std::vector<std::vector<Color>> hair_groups()
{
    std::vector<std::vector<Color>> groups(3);
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 16; ++i)
            groups[g].push_back(c12((i * 3 + g * 5) % 16, (i * 7 + g) % 16, (15 - i + g * 3) % 16));
    groups[0][0] = groups[0][8] = c12(15, 15, 15);
    groups[0][5] = groups[0][9] = c12(10, 5, 3);
    groups[1][5] = c12(10, 5, 3);
    groups[1][9] = c12(14, 4, 6);
    return groups;
}

std::string kcf12(const std::vector<std::vector<Color>>& groups)
{
    std::string file = kcf_header(12, static_cast<unsigned>(groups[0].size()),
                                  static_cast<unsigned>(groups.size()));
    for (const auto& group : groups)
        for (const Color& c : group)
            file += rgb12(c.red / 17, c.green / 17, c.blue / 17);
    return file;
}

// Two groups of 256 24-bit colours, each colour twice in group 0 and four times in group 1.
std::string gradient_kcf()
{
    std::string file = kcf_header(24, 256, 2);
    for (int i = 0; i < 256; ++i)
        file += bytes({i / 2, i / 2, i / 2});
    for (int i = 0; i < 256; ++i)
        file += bytes({i / 4, 0, 255 - i / 4});
    return file;
}

std::string cel4(unsigned x, unsigned y, const std::vector<std::vector<int>>& rows, bool headered = true)
{
    std::string cell = headered ? cel_header(4, static_cast<unsigned>(rows[0].size()),
                                             static_cast<unsigned>(rows.size()), x, y)
                                : le16(static_cast<unsigned>(rows[0].size())) +
                                      le16(static_cast<unsigned>(rows.size()));
    for (const auto& row : rows)
        cell += indices4(row);
    return cell;
}

std::string cel8_rows(unsigned x, unsigned y, const std::vector<std::vector<int>>& rows)
{
    std::string cell = cel_header(8, static_cast<unsigned>(rows[0].size()),
                                  static_cast<unsigned>(rows.size()), x, y);
    for (const auto& row : rows)
        cell += indices8(row);
    return cell;
}

// The hair cell: entries 5 and 9 (and 0 and 8) share a colour in group 0; its own edge columns
// are transparent.
const std::vector<std::vector<int>> hair_rows = {
    {0, 5, 9, 9, 5, 0}, {0, 8, 0, 5, 9, 0}, {0, 9, 8, 8, 5, 0}};
// The body cell: its edge rows and columns are all index 0.
const std::vector<std::vector<int>> body_rows = {
    {0, 0, 0, 0, 0}, {0, 1, 2, 3, 0}, {0, 4, 8, 1, 0}, {0, 0, 0, 0, 0}};

std::string mark32_cell()
{
    return cel_header(32, 3, 2, 1, 1, 32) + bgra({10, 20, 30}, 0) + bgra({200, 100, 50}, 255) +
           bgra({7, 7, 7}, 0) + bgra({1, 2, 3}, 0) + bgra({90, 80, 70}, 128) + bgra({0, 0, 0}, 0);
}

std::string background_cell()
{
    std::vector<int> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(i);
    return cel_header(8, 16, 16, 2, 1) + indices8(all);
}

// The scenarios' files: colour files and cells.
struct Scenario {
    const char* cell;
    const char* colors;  // the colour file it is drawn through
    std::vector<int> groups;
};

const std::vector<Scenario> scenarios = {
    {"hair.cel", "hair.kcf", {0, 1, 2}},
    {"body.cel", "hair.kcf", {0, 1}},
    {"headerless.cel", "hair.kcf", {0, 2}},
    {"mark32.cel", "hair.kcf", {0}},
    {"background.cel", "gradient.kcf", {0, 1}},
};

void write_scenarios(const TempFolder& folder)
{
    folder.write("hair.kcf", kcf12(hair_groups()));
    folder.write("gradient.kcf", gradient_kcf());
    folder.write("hair.cel", cel4(2, 1, hair_rows));
    folder.write("body.cel", cel8_rows(3, 2, body_rows));
    folder.write("headerless.cel", cel4(0, 0, {{1, 2, 3}, {9, 5, 0}}, false));
    folder.write("mark32.cel", mark32_cell());
    folder.write("background.cel", background_cell());
}

std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

// Every route an unchanged drawing takes, out through pixspill (its own form options) and back
// through pixfold, with the colour file or with the picture's own colours: its hints, or the
// palette of pixspill -p's indexed PNG (RGBA for a 32-bit cell).
struct Route {
    const char* spill;  // pixspill's form and -i
    const char* between;
    bool hints;  // the way back without -c: the picture's colour comments
};

const std::vector<Route> routes = {
    {"", "", false},     {"-i", "", false},    {"-a", "", false}, {"-a -i", "", false},
    {"-t", "", false},   {"-t -i", "", false}, {"", "", true},    {"-a -i", "", true},
    {"-t", "", true},    {"-t -i", "", true},  {"-p", "", false}, {"-p -i", "", false},
    {"-p", "", true},    {"-p -i", "", true},
};

TEST(PixfoldTouchUp, AnUnchangedDrawingFoldsBackToTheCellByteForByte)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    write_scenarios(folder);
    for (const Scenario& s : scenarios) {
        for (const int group : s.groups) {
            for (const Route& r : routes) {
                const std::string g = std::to_string(group);
                const std::string back =
                    r.hints ? "" : std::string("-c ") + s.colors + " -g " + g + " ";
                const std::string command = quoted(spill_path) + " " + r.spill + " -c " +
                                            s.colors + " -g " + g + " " + s.cell + " | " +
                                            quoted(fold_path) + " " + back + "-u " + s.cell;
                SCOPED_TRACE(command);
                const RunResult run = run_shell(command, folder.path);
                expect_run(run, folder.read(s.cell), "", 0);
            }
        }
    }
}

// 16-bit samples and the PNGs of netpbm (RGB, RGBA, 16-bit), read by pixfold itself or
// through netpbm's reader: the routes through netpbm's tools.
TEST(PixfoldTouchUp, ThroughNetpbm)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    for (const char* tool : {"pamdepth", "pamtopng", "pngtopam", "pnmtopng", "pngtopnm"})
        if (!have_tool(tool))
            GTEST_SKIP() << tool << " is not installed";
    TempFolder folder;
    write_scenarios(folder);
    const std::vector<std::pair<const char*, const char*>> ways = {
        {"-t", "pamdepth 65535"},
        {"", "pamdepth 65535"},
        {"-t", "pamtopng | pngtopam -alphapam"},
        {"-t -i", "pamdepth 65535 | pamtopng | pngtopam -alphapam"},
        {"", "pnmtopng | pngtopnm"},
        {"-t", "pamtopng"},
        {"-t -i", "pamdepth 65535 | pamtopng"},
        {"", "pnmtopng"},
        {"-a", "pamdepth 65535 | pnmtopng"},
    };
    for (const Scenario& s : scenarios) {
        for (const int group : s.groups) {
            for (const auto& way : ways) {
                const std::string g = std::to_string(group);
                const std::string command = quoted(spill_path) + " " + way.first + " -c " +
                                            s.colors + " -g " + g + " " + s.cell + " | " +
                                            way.second + " | " + quoted(fold_path) + " -c " +
                                            s.colors + " -g " + g + " -u " + s.cell;
                SCOPED_TRACE(command);
                expect_run(run_shell(command, folder.path), folder.read(s.cell), "", 0);
            }
        }
    }
}

// Without -u, the same drawings come back as they did: entries sharing a colour merged, the
// frame cut anew, a headerless cell headered. The cells that -u keeps apart are these.
TEST(PixfoldTouchUp, WithoutItTheTripMergesAndMoves)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    write_scenarios(folder);
    const std::string spill = quoted(spill_path) + " -c hair.kcf ";
    const std::string back = " | " + quoted(fold_path) + " -c hair.kcf ";
    expect_run(run_shell(spill + "-t hair.cel" + back + "-d 4 -o", folder.path),
               cel4(3, 1, {{5, 5, 5, 5}, {8, 0, 5, 5}, {5, 8, 8, 5}}), "", 0);
    expect_run(run_shell(spill + "-t hair.cel" + back + "-u hair.cel", folder.path),
               folder.read("hair.cel"), "", 0);
}

// Edits: a few pixels painted change exactly those pixels' indices, whatever colours the rest
// share. Each edited picture is the drawing of the cell expected.
TEST(PixfoldTouchUp, AnEditChangesExactlyThePixelsPainted)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    write_scenarios(folder);
    // The hair: a white pixel painted brown takes 5, the lower index of brown; one painted
    // with colour 3 takes 3.
    folder.write("hair-edited.cel", cel4(2, 1, {{0, 5, 9, 9, 5, 0}, {0, 5, 0, 5, 9, 0}, {0, 9, 8, 3, 5, 0}}));
    // The body: a colour that hair.kcf lacks takes the next free index, 48.
    std::vector<Color> more;
    for (const auto& group : hair_groups())
        more.insert(more.end(), group.begin(), group.end());
    more.push_back({1, 2, 250});
    folder.write("more.kcf", kcf24(more));
    folder.write("body-edited.cel", cel8_rows(3, 2, {{0, 0, 0, 0, 0}, {0, 1, 48, 3, 0}, {0, 4, 8, 1, 0}, {0, 0, 0, 0, 0}}));
    // The 32-bit cell: one pixel of another colour, one of another alpha.
    std::string mark32 = mark32_cell();
    mark32.replace(32 + 4, 4, bgra({9, 9, 9}, 255));
    mark32.replace(32 + 16, 4, bgra({90, 80, 70}, 200));
    folder.write("mark32-edited.cel", mark32);

    struct Edit {
        std::string edited;       // the cell as the user meant it
        std::string colors;       // the colour file it is drawn through
        std::string spill_flags;  // how pixspill draws it
        std::string fold_flags;   // what pixfold gets besides -u
        std::string old_cell;     // the cell folded onto
    };
    const std::vector<Edit> edits = {
        {"hair-edited.cel", "hair.kcf", "-t", "-c hair.kcf", "hair.cel"},
        {"hair-edited.cel", "hair.kcf", "", "", "hair.cel"},
        {"hair-edited.cel", "hair.kcf", "-p", "", "hair.cel"},
        {"hair-edited.cel", "hair.kcf", "-p -i", "-c hair.kcf", "hair.cel"},
        {"body-edited.cel", "more.kcf", "-p", "-c hair.kcf", "body.cel"},
        {"body-edited.cel", "more.kcf", "-a -i", "-c hair.kcf", "body.cel"},
        {"body-edited.cel", "more.kcf", "-t", "-c hair.kcf", "body.cel"},
        {"mark32-edited.cel", "hair.kcf", "-t", "", "mark32.cel"},
        {"mark32-edited.cel", "hair.kcf", "-t -i", "", "mark32.cel"},
    };
    for (const auto& e : edits) {
        const std::string command = quoted(spill_path) + " " + e.spill_flags + " -c " + e.colors + " " + e.edited +
                                    " | " + quoted(fold_path) + " " + e.fold_flags + " -u " + e.old_cell;
        SCOPED_TRACE(command);
        expect_run(run_shell(command, folder.path), folder.read(e.edited), "", 0);
    }
}

// A 32-bit cell's transparent pixels keep the colours they hold where the picture has them
// transparent too, whatever colour it holds under them: an editor that clears those colours
// (GIMP's PNG export does by default) gives the cell back byte for byte. A pixel made
// transparent takes the picture's colour, one made opaque its colour and alpha.
TEST(PixfoldTouchUp, TransparentPixelsOfA32BitCellKeepTheirColours)
{
    const Rgba clear{{0, 0, 0}, 0};
    const Rgba brown{{200, 100, 50}, 255};
    const Rgba grey{{90, 80, 70}, 128};
    // mark32's drawing at its offset (1, 1), every transparent pixel cleared to black.
    const auto drawing = [&](const Rgba& at_brown, const Rgba& at_last) {
        return pam_header(4, 3, 4, 255, "RGB_ALPHA") + rgba_bytes({clear, clear, clear, clear, clear, clear, at_brown,
                                                                   clear, clear, clear, grey, at_last});
    };
    std::string edited = mark32_cell();
    edited.replace(32 + 4, 4, bgra({0, 0, 0}, 0));
    edited.replace(32 + 20, 4, bgra({5, 6, 7}, 255));
    run_cases({
        {"cleared", {"-u", "mark32.cel"}, drawing(brown, clear), mark32_cell(), "", 0},
        {"cleared, one made transparent, one opaque", {"-u", "mark32.cel"}, drawing(clear, {{5, 6, 7}, 255}), edited,
         "", 0},
    },
              {{"mark32.cel", mark32_cell()}});
}

// The layout: -d and -o name a new depth or a frame cut anew and override the old cell's;
// the rest stays.
TEST(PixfoldTouchUp, DepthAndFrameOverride)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    write_scenarios(folder);
    const std::string hair_cut = cel4(3, 1, {{5, 9, 9, 5}, {8, 0, 5, 9}, {9, 8, 8, 5}});
    const std::vector<std::vector<std::string>> cases = {
        // A headerless 4-bit cell at a new depth is headered: the layout holds 4 bits only.
        {"headerless.cel", "-t", "-d 8", cel8_rows(0, 0, {{1, 2, 3}, {9, 5, 0}})},
        {"headerless.cel", "-t", "-d 4", cel4(0, 0, {{1, 2, 3}, {9, 5, 0}}, false)},
        // -o cuts the frame anew: its place is where the cut lies in the drawing, with the
        // offset drawn or not.
        {"hair.cel", "-t", "-o", hair_cut},
        {"hair.cel", "-t -i", "-o", hair_cut},
        {"hair.cel", "-t", "-d 8 -o",
         cel8_rows(3, 1, {{5, 9, 9, 5}, {8, 0, 5, 9}, {9, 8, 8, 5}})},
        // A 32-bit cell of mark 32 keeps it; a cell at a new depth takes that depth's mark.
        {"mark32.cel", "-t", "-d 32", mark32_cell()},
        {"body.cel", "-t", "-d 4", cel4(3, 2, body_rows)},
    };
    for (const auto& c : cases) {
        const std::string command = quoted(spill_path) + " " + c[1] + " -c hair.kcf " + c[0] +
                                    " | " + quoted(fold_path) + " -c hair.kcf " + c[2] + " -u " +
                                    c[0];
        SCOPED_TRACE(command);
        expect_run(run_shell(command, folder.path), c[3], "", 0);
    }
}

// A picture that does not fit the old cell fails before anything is written.
TEST(PixfoldTouchUp, APictureThatDoesNotFitFailsFirst)
{
    const std::string hair = cel4(2, 1, hair_rows);
    const std::string colors = kcf12(hair_groups());
    const Color w = c12(15, 15, 15);
    const Color b = c12(10, 5, 3);
    const std::vector<Color> blank(8, w);
    auto rows = [&](std::vector<std::vector<Color>> r) {
        std::vector<Color> all;
        for (auto& row : r)
            all.insert(all.end(), row.begin(), row.end());
        return ppm6(static_cast<unsigned>(r[0].size()), static_cast<unsigned>(r.size()), all);
    };
    const Files files = {{"hair.cel", hair}, {"hair.kcf", colors}};
    const std::vector<std::string> u = {"-c", "hair.kcf", "-u", "hair.cel"};
    run_cases(
        {
            {"another size", u, ppm6(7, 4, std::vector<Color>(28, w)), "",
             message("``*stdin*'' is 7 x 4, not 8 x 4 (``hair.cel'' with its offset) or 6 x 3 (alone)!"), 255},
            // Without offset the two sizes are one, named once.
            {"another size than a headerless cell's", {"-c", "hair.kcf", "-u", "headerless.cel"},
             ppm6(7, 4, std::vector<Color>(28, w)), "",
             message("``*stdin*'' is 7 x 4, not 6 x 3 (``headerless.cel'')!"), 255,
             {{"headerless.cel", cel4(0, 0, hair_rows, false)}}},
            {"another size than a cell's at (0, 0)", {"-c", "hair.kcf", "-u", "zero.cel"},
             ppm6(7, 4, std::vector<Color>(28, w)), "",
             message("``*stdin*'' is 7 x 4, not 6 x 3 (``zero.cel'')!"), 255,
             {{"zero.cel", cel4(0, 0, hair_rows)}}},
            {"another size than a cell's at (0, 1)", {"-c", "hair.kcf", "-u", "low.cel"},
             ppm6(7, 4, std::vector<Color>(28, w)), "",
             message("``*stdin*'' is 7 x 4, not 6 x 4 (``low.cel'' with its offset) or 6 x 3 (alone)!"), 255,
             {{"low.cel", cel4(0, 1, hair_rows)}}},
            {"a pixel beside the frame, after rows of it",
             u, rows({blank, blank, blank, {b, w, w, w, w, w, w, w}}), "",
             message("``*stdin*'' shows pixel (0, 3) outside the frame of ``hair.cel'' (6 x 3 at 2, 1): give -o!"), 255},
            {"a pixel above the frame", u, rows({{w, w, w, w, w, w, w, b}, blank, blank, blank}), "",
             message("``*stdin*'' shows pixel (7, 0) outside the frame of ``hair.cel'' (6 x 3 at 2, 1): give -o!"), 255},
            // The picture's own entry 0 (its hints, as an editor may leave them) is black:
            // the white margin shows, and the set's colour file is the fix.
            {"a margin not of the picture's own entry 0, without -c", {"-u", "hair.cel"},
             ppm6(8, 4, std::vector<Color>(32, w), "# color:0 0 0 0\n# color:1 255 255 255\n"), "",
             message("``*stdin*'' shows pixel (0, 0) outside the frame of ``hair.cel'' (6 x 3 at 2, 1): "
                     "give -o, or -c with the set's color file!"), 255},
            // A 32-bit cell holds its colours: only -o is the fix.
            {"a pixel beside a 32-bit cell's frame, without -c", {"-u", "mark32.cel"},
             ppm6(4, 3, {w, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
                         {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}), "",
             message("``*stdin*'' shows pixel (0, 0) outside the frame of ``mark32.cel'' (3 x 2 at 1, 1): give -o!"),
             255, {{"mark32.cel", mark32_cell()}}},
            {"no colours to compare", {"-u", "hair.cel"}, ppm6(6, 3, std::vector<Color>(18, w)), "",
             message("``*stdin*'' has no colors to compare with ``hair.cel'': give -c!"), 255},
            {"-g without -c", {"-g", "1", "-u", "hair.cel"}, "", "", message("no -c color file for -g!"), 255},
            {"-m without -c", {"-m"}, "", "", message("no -c color file for -m!"), 255},
            {"a group the file does not hold", {"-c", "hair.kcf", "-g", "3"}, "", "",
             message("no palette group 3 in ``hair.kcf''!"), 255},
            {"no group number", {"-c", "hair.kcf", "-g", "x"}, "", "",
             message("no palette group x in ``hair.kcf''!"), 255},
            {"no old cell", {"-u", "none.cel"}, "", "", message("``none.cel'' open error!"), 255},
            {"an old cell of 2 bytes", {"-u", "short.cel"}, "", "",
             message("cell header error!") + message("``short.cel'' convert error!"), 255,
             {{"short.cel", "ab"}}},
            // The rows before stay on standard output, as for a picture cut short; the white
            // pixel at old index 8 keeps it.
            {"an old cell cut short", {"-c", "hair.kcf", "-u", "cut.cel"},
             ppm6(6, 3, std::vector<Color>(18, w)),
             cel_header(4, 6, 3, 2, 1) + indices4({0, 0, 0, 0, 0, 0}) + indices4({0, 8, 0, 0, 0, 0}),
             message("pixel read error!") + message("``cut.cel'' convert error!"), 255,
             {{"cut.cel", hair.substr(0, hair.size() - 3)}}},
        },
        files);
}

// The shell empties a file that standard output is sent to before pixfold starts: the old cell
// named so is refused, and nothing is read.
TEST(PixfoldTouchUp, TheOldCellAsStandardOutputIsRefused)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    write_scenarios(folder);
    const RunResult run =
        run_shell(quoted(fold_path) + " -u hair.cel hair.kcf >> hair.cel", folder.path);
    expect_run(run, "", message("``hair.cel'' is the input or the output!"), 255);
}

// One standard input cannot give both the old cell and the picture: refused before either is
// read, so what follows in the shell still finds the whole input there.
TEST(PixfoldTouchUp, TheCellAndThePictureBothFromStandardInputAreRefused)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    write_scenarios(folder);
    const std::string refused =
        message("the cell of -u and the picture cannot both come from standard input!");
    const std::string hair = folder.read("hair.cel");
    for (const char* picture : {"", " -"}) {
        SCOPED_TRACE(std::string("pixfold -u -") + picture);
        const RunResult run =
            run_shell("(" + quoted(fold_path) + " -c hair.kcf -u -" + picture +
                          " > new.cel; echo \"status $?\"; cat) < hair.cel",
                      folder.path);
        expect_run(run, "status 255\n" + hair, refused, 0);
        EXPECT_EQ(folder.read("new.cel"), "");
    }
}

// -m: each colour not in the group takes the nearest of its entries 1 on; ties go to the lower
// index; entry 0, the transparent pixels', is never taken. A soft stroke's blends take the
// stroke's colour or the background's.
TEST(PixfoldTouchUp, SnapToTheNearestColourOfTheGroup)
{
    const std::vector<Color> group = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {100, 100, 0}, {0, 0, 100}};
    const std::string colors = kcf24(group) + "";
    const Files files = {{"c.kcf", colors}};
    const std::vector<std::string> m = {"-c", "c.kcf", "-m", "-k", "-"};
    const std::string palette = kcf24(group);
    run_cases(
        {
            {"exact colours keep their index, the rest the nearest", m,
             ppm6(5, 1, {{100, 0, 0}, {90, 10, 0}, {10, 80, 5}, {95, 90, 3}, {0, 3, 60}}),
             cel8(5, 1, {1, 1, 2, 3, 4}) + palette, "", 0},
            {"a tie goes to the lower index", m, ppm6(1, 1, {{50, 50, 0}}), cel8(1, 1, {1}) + palette, "", 0},
            {"never entry 0, even at black", m, ppm6(2, 1, {{3, 3, 3}, {0, 0, 0}}),
             cel8(2, 1, {1, 0}) + palette, "", 0},
            {"with alpha, black opaque is no entry 0", m,
             pam_header(2, 1, 4, 255, "RGB_ALPHA") + rgba_bytes({{{0, 0, 0}, 255}, {{0, 0, 0}, 0}}),
             cel8(2, 1, {1, 0}) + palette, "", 0},
            {"a soft stroke at 4 bits", {"-c", "c.kcf", "-m", "-d", "4"},
             ppm6(6, 1, {{0, 0, 100}, {10, 10, 90}, {30, 30, 70}, {60, 60, 40}, {90, 90, 10}, {100, 100, 0}}),
             cel_header(4, 6, 1, 0, 0) + indices4({4, 4, 4, 3, 3, 3}), "", 0},
        },
        files);
}

// -g: the colour file read from the group, so a drawing of group N folds to the same indices;
// -m snaps to that group's colours.
TEST(PixfoldTouchUp, AnotherGroup)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    write_scenarios(folder);
    for (const char* group : {"1", "2"}) {
        const std::string command = quoted(spill_path) + " -c hair.kcf -g " + group +
                                    " body.cel | " + quoted(fold_path) + " -c hair.kcf -g " + group +
                                    " -d 8 -o";
        SCOPED_TRACE(command);
        expect_run(run_shell(command, folder.path), cel8_rows(4, 3, {{1, 2, 3}, {4, 8, 1}}), "", 0);
    }
    // Group 1's colour 9 is not in group 0: with -m it snaps to the nearest of group 0 (not
    // to 9 of group 0, whose colour is brown).
    const std::vector<Color> g0 = hair_groups()[0];
    const Color dusk9 = hair_groups()[1][9];
    int best = 1;
    long best_distance = -1;
    for (int i = 1; i < 16; ++i) {
        const long r = g0[i].red - dusk9.red;
        const long gr = g0[i].green - dusk9.green;
        const long bl = g0[i].blue - dusk9.blue;
        const long d = r * r + gr * gr + bl * bl;
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    folder.write("dusk9.ppm", ppm6(1, 1, {dusk9}));
    expect_run(run_program(fold_path, {"-c", "hair.kcf", "-m", "-d", "4", "dusk9.ppm"}, folder.path),
               cel_header(4, 1, 1, 0, 0) + indices4({best}), "", 0);
    expect_run(run_program(fold_path, {"-c", "hair.kcf", "-g", "1", "-m", "-d", "4", "dusk9.ppm"},
                           folder.path),
               cel_header(4, 1, 1, 0, 0) + indices4({9}), "", 0);
}

// A P6 picture's pixels as colours.
std::vector<Color> ppm_pixels(const std::string& ppm)
{
    size_t at = 0;
    int numbers = 0;
    while (numbers < 4 && at < ppm.size()) {
        if (ppm[at] == '#') {
            at = ppm.find('\n', at) + 1;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(ppm[at]))) {
            ++at;
            continue;
        }
        while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at])))
            ++at;
        ++numbers;
    }
    ++at;
    std::vector<Color> pixels;
    for (; at + 3 <= ppm.size(); at += 3)
        pixels.push_back({static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
                          static_cast<unsigned char>(ppm[at + 2])});
    return pixels;
}

long distance(const Color& a, const Color& b)
{
    const long r = a.red - b.red;
    const long g = a.green - b.green;
    const long bl = a.blue - b.blue;
    return r * r + g * g + bl * bl;
}

// -m against netpbm's pnmremap with the group (less entry 0) as its map: the same colour for
// every pixel, or where they differ two colours at the same distance.
TEST(PixfoldTouchUp, SnapAgreesWithPnmremap)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("pnmremap"))
        GTEST_SKIP() << "netpbm is not installed";
    TempFolder folder;
    write_scenarios(folder);
    std::vector<Color> shades;
    unsigned seed = 12345;
    for (int i = 0; i < 64 * 64; ++i) {
        seed = seed * 1103515245u + 12345u;
        shades.push_back({static_cast<int>(seed >> 8 & 255), static_cast<int>(seed >> 16 & 255),
                          static_cast<int>(seed >> 24 & 255)});
    }
    folder.write("shades.ppm", ppm6(64, 64, shades));
    for (const char* group : {"0", "2"}) {
        SCOPED_TRACE(group);
        std::vector<Color> map = hair_groups()[std::atoi(group)];
        map.erase(map.begin());
        folder.write("map.ppm", ppm6(static_cast<unsigned>(map.size()), 1, map));
        const RunResult remapped =
            run_shell("pnmremap -nofloyd -mapfile=map.ppm shades.ppm 2>/dev/null", folder.path);
        ASSERT_EQ(remapped.status, 0);
        const RunResult snapped = run_shell(
            quoted(fold_path) + " -c hair.kcf -g " + group + " -m -d 4 shades.ppm | " +
                quoted(spill_path) + " -c hair.kcf -g " + group,
            folder.path);
        ASSERT_EQ(snapped.status, 0) << snapped.err;
        const std::vector<Color> ours = ppm_pixels(snapped.out);
        const std::vector<Color> theirs = ppm_pixels(remapped.out);
        ASSERT_EQ(ours.size(), shades.size());
        ASSERT_EQ(theirs.size(), shades.size());
        int differing = 0;
        for (size_t i = 0; i < shades.size(); ++i) {
            if (ours[i].red == theirs[i].red && ours[i].green == theirs[i].green &&
                ours[i].blue == theirs[i].blue)
                continue;
            ++differing;
            EXPECT_EQ(distance(ours[i], shades[i]), distance(theirs[i], shades[i])) << "pixel " << i;
        }
        EXPECT_LT(differing, 40);
    }
}

// The one line about soft edges: how many pixels of partial alpha became transparent and how
// many opaque, once a run, the status unchanged; none for a 32-bit cell, which keeps them.
TEST(PixfoldTouchUp, PartialAlphaIsNamedOnce)
{
    const std::string picture = pam_header(4, 2, 4, 255, "RGB_ALPHA") +
                                rgba_bytes({{{9, 9, 9}, 1}, {{9, 9, 9}, 127}, {{9, 9, 9}, 128},
                                            {{9, 9, 9}, 0}, {{9, 9, 9}, 254}, {{9, 9, 9}, 254},
                                            {{9, 9, 9}, 255}, {{8, 8, 8}, 200}});
    const std::string said = message("``*stdin*'' pixels of partial alpha: 2 made transparent, 4 opaque!");
    run_cases({
        {"8 bits", {}, picture, cel8(4, 2, {0, 0, 1, 0, 1, 1, 1, 2}), said, 0},
        {"-o", {"-o"}, picture, cel_header(8, 4, 2, 0, 0) + indices8({0, 0, 1, 0, 1, 1, 1, 2}), said, 0},
        {"32 bits keep them", {"-d", "32"}, picture.substr(0, picture.size()),
         cel_header(32, 4, 2, 0, 0, 33) + bgra({9, 9, 9}, 1) + bgra({9, 9, 9}, 127) + bgra({9, 9, 9}, 128) +
             bgra({9, 9, 9}, 0) + bgra({9, 9, 9}, 254) + bgra({9, 9, 9}, 254) + bgra({9, 9, 9}, 255) +
             bgra({8, 8, 8}, 200),
         "", 0},
        {"none without alpha", {}, ppm6(1, 1, {{1, 2, 3}}), cel8(1, 1, {0}), "", 0},
    });
}

// Where the line stands: after the cell is written whole and after -v's palette lines, before
// the -k file's -v line and its error; a conversion that fails says only its failure.
TEST(PixfoldTouchUp, ThePartialAlphaLineStandsAfterTheCell)
{
    const std::string picture = pam_header(2, 1, 4, 255, "RGB_ALPHA") +
                                rgba_bytes({{{9, 9, 9}, 1}, {{8, 8, 8}, 200}});
    const std::string said = message("``*stdin*'' pixels of partial alpha: 1 made transparent, 1 opaque!");
    const std::string cell = cel8(2, 1, {0, 1});
    const std::string verbose = "input (ppm): *stdin*\n2 x 1 255\n# color:0 9 9 9\n# color:1 8 8 8\n";
    run_cases({
        {"-v and -k", {"-v", "-k", "none/k.kcf"}, picture, cell,
         verbose + said + "output (kcf): none/k.kcf\n" + message("``none/k.kcf'' open error!"), 255},
        {"-k - after the cell", {"-k", "-"}, picture, cell + kcf24({{9, 9, 9}, {8, 8, 8}}), said, 0},
        {"a conversion that fails", {}, picture.substr(0, picture.size() - 1), cel8(2, 1, {}),
         convert_error, 255},
        {"too many colours after partial alpha", {"-d", "4"},
         pam_header(18, 1, 4, 255, "RGB_ALPHA") + [] {
             std::vector<Rgba> row = {{{9, 9, 9}, 1}};
             for (int i = 0; i < 17; ++i)
                 row.push_back({{i, 0, 0}, 255});
             return rgba_bytes(row);
         }(),
         cel_header(4, 18, 1, 0, 0), message("over 16 colors!") + convert_error, 255},
    });
}

}  // namespace
