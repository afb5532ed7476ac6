// pixset -x: each cell file as the PNG that pixspill -p makes of it through its colour file
// and group, one per cell file, replaced whole, and folded back by pixfold onto the cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kiss_bytes.h"
#include "pixset_fixtures.h"
#include "png_support.h"
#include "program_cases.h"
#include "run_program.h"

namespace fs = std::filesystem;
using namespace pngtest;

namespace {

std::string message(const std::string& text)
{
    return framed("pixset", text);
}

// The names of the entries of a folder.
std::set<std::string> entries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The doll's cells, each with the colour file of its first cell line (the veil, a 32-bit cell,
// is given body.kcf, which pixspill reads and does not use).
struct DollCell {
    const char* cell;
    const char* kcf;
    int depth;
};
const DollCell doll_cells[] = {
    {"body", "body.kcf", 4},
    {"shirt", "body.kcf", 4},
    {"dress", "clothes.kcf", 8},
    {"veil", "body.kcf", 32},
};

// Each of the doll's cells, on either page, is the PNG pixspill -p makes of it through its
// colour file in the page's group, byte for byte: one file a cell file, named in lower case
// though doll.cnf writes SHIRT.CEL and Dress.Cel, and nothing on standard output.
TEST(PixsetCells, TheDollsCellsAreThoseOfPixspill)
{
    TempFolder folder;
    copy_doll(folder.path);
    for (const char* page : {"0", "1"}) {
        SCOPED_TRACE(std::string("page ") + page);
        fs::remove_all(folder.path / "out");
        fs::create_directory(folder.path / "out");
        expect_run(run_program(PIXSET_PATH, {"-s", page, "-x", "out", "doll.cnf"}, folder.path), "",
                   "", 0);
        EXPECT_EQ(entries(folder.path / "out"),
                  (std::set<std::string>{"body.png", "dress.png", "shirt.png", "veil.png"}));
        for (const DollCell& c : doll_cells) {
            SCOPED_TRACE(c.cell);
            const RunResult spilled = run_program(
                PIXSPILL_PATH, {"-p", "-c", c.kcf, "-g", page, std::string(c.cell) + ".cel"},
                folder.path);
            ASSERT_EQ(spilled.status, 0) << spilled.err;
            EXPECT_SAME_BYTES(folder.read(std::string("out/") + c.cell + ".png"), spilled.out);
        }
    }
}

// A palette cell's PNG is drawn as pixspill -g draws it, from the page's group on: an 8-bit
// cell through 16-colour groups reads on into the groups after it, black past the file's end.
// A page's group past a colour file's last is its group 0, which pixspill -g 0 draws. A cell
// named twice (in another case) is one file, through the colour file of its first line; a name
// without .cel gets .png added.
TEST(PixsetCells, ThePaletteIsPixspillsFromThePagesGroupOn)
{
    TempFolder folder;
    std::string sixteens = kcf_header(24, 16, 3);
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k < 16; ++k)
            sixteens += bytes({g * 16 + k, 100 + g, 200 - k});
    folder.write("a.kcf", sixteens);
    folder.write("b.kcf", kcf24({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    folder.write("wide.cel", cel_header(8, 3, 1, 0, 0) + bytes({1, 17, 40}));
    folder.write("Four.CEL", cel_header(4, 3, 1, 1, 0) + indices4({2, 0, 15}));
    folder.write("hat", cel_header(8, 1, 1, 0, 0) + bytes({2}));
    folder.write("s.cnf",
                 "%a.kcf\n%b.kcf\n#0 wide.cel *0\n#1 four.cel *1\n#2 FOUR.cel *0\n#3 hat *1\n$0 0,0 0,0 0,0 0,0\n"
                 "$2 0,0 0,0 0,0 0,0\n$1 0,0 0,0 0,0 0,0\n");
    // Page 1 is group 2, page 2 group 1: a.kcf's third and second groups; b.kcf has one group,
    // so its group 0.
    const struct {
        const char* page;
        const char* a_group;
    } pages[] = {{"0", "0"}, {"1", "2"}, {"2", "1"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(std::string("page ") + p.page);
        fs::remove_all(folder.path / "out");
        fs::create_directory(folder.path / "out");
        expect_run(run_program(PIXSET_PATH, {"-s", p.page, "-x", "out", "s.cnf"}, folder.path), "", "", 0);
        EXPECT_EQ(entries(folder.path / "out"), (std::set<std::string>{"four.png", "hat.png", "wide.png"}));
        const struct {
            const char* png;
            const char* cell;
            const char* kcf;
            const char* group;
        } pictures[] = {
            {"wide.png", "wide.cel", "a.kcf", p.a_group},
            {"four.png", "Four.CEL", "b.kcf", "0"},
            {"hat.png", "hat", "b.kcf", "0"},
        };
        for (const auto& picture : pictures) {
            SCOPED_TRACE(picture.png);
            EXPECT_SAME_BYTES(folder.read(std::string("out/") + picture.png),
                              run_program(PIXSPILL_PATH, {"-p", "-c", picture.kcf, "-g", picture.group, picture.cell},
                                          folder.path).out);
        }
    }
    // From group 0, entry 17 is group 1's second colour, and past the file's 48 colours black.
    const Decoded group0 = decode(folder.read("out/wide.png"), Form::indices);
    ASSERT_EQ(group0.fault, PngFault::none);
    const Rgb& entry17 = group0.info.palette.colors[17];
    const Rgb& entry48 = group0.info.palette.colors[48];
    EXPECT_TRUE(entry17.red == 33 && entry17.green == 102 && entry17.blue == 199);
    EXPECT_TRUE(entry48.red == 0 && entry48.green == 0 && entry48.blue == 0);
}

// A name in the folder that is a link is replaced as a name: the link goes, a PNG takes its
// place, and what it led to (a file of the set, a file not there yet, a folder) keeps its bytes.
TEST(PixsetCells, ALinkInTheFolderIsReplacedNeverWrittenThrough)
{
    PIX_NEEDS_POSIX("symbolic links");
    TempFolder folder;
    copy_doll(folder.path);
    const std::string cnf = folder.read("doll.cnf");
    fs::create_directory(folder.path / "out");
    fs::create_directory(folder.path / "kept");
    fs::create_symlink("../doll.cnf", folder.path / "out" / "veil.png");
    fs::create_symlink("../new.txt", folder.path / "out" / "body.png");
    fs::create_symlink("../kept", folder.path / "out" / "dress.png");
    expect_run(run_program(PIXSET_PATH, {"-x", "out", "doll.cnf"}, folder.path), "", "", 0);
    EXPECT_SAME_BYTES(folder.read("doll.cnf"), cnf);
    EXPECT_FALSE(folder.exists("new.txt"));
    EXPECT_TRUE(fs::is_empty(folder.path / "kept"));
    for (const DollCell& c : doll_cells) {
        SCOPED_TRACE(c.cell);
        const fs::path png = folder.path / "out" / (std::string(c.cell) + ".png");
        EXPECT_FALSE(fs::is_symlink(png));
        EXPECT_SAME_BYTES(read_file(png),
                          run_program(PIXSPILL_PATH, {"-p", "-c", c.kcf, std::string(c.cell) + ".cel"},
                                      folder.path).out);
    }
}

// Plain pixfold takes the PNGs back too, keeping their indices: the doll's cells without
// transparent edges through -d and -o.
TEST(PixsetCells, PixfoldTakesThePngsBack)
{
    TempFolder folder;
    copy_doll(folder.path);
    fs::create_directory(folder.path / "out");
    ASSERT_EQ(run_program(PIXSET_PATH, {"-s", "1", "-x", "out", "doll.cnf"}, folder.path).status, 0);
    for (const DollCell& c : {doll_cells[1], doll_cells[2]}) {
        SCOPED_TRACE(c.cell);
        const RunResult folded = run_program(
            PIXFOLD_PATH, {"-d", std::to_string(c.depth), "-o", std::string("out/") + c.cell + ".png"},
            folder.path);
        EXPECT_EQ(folded.err, "");
        EXPECT_SAME_BYTES(folded.out, folder.read(std::string(c.cell) + ".cel"));
    }
}

// pixfold -u folds every cell of the doll back onto itself, transparent edges and 32 bits
// included.
TEST(PixsetCells, PixfoldFoldsThePngsOntoTheirCells)
{
    TempFolder folder;
    copy_doll(folder.path);
    fs::create_directory(folder.path / "out");
    ASSERT_EQ(run_program(PIXSET_PATH, {"-s", "1", "-x", "out", "doll.cnf"}, folder.path).status, 0);
    for (const DollCell& c : doll_cells) {
        SCOPED_TRACE(c.cell);
        const std::string cell = std::string(c.cell) + ".cel";
        const RunResult folded = run_program(
            PIXFOLD_PATH, {"-u", cell, "-c", c.kcf, "-g", "1", std::string("out/") + c.cell + ".png"},
            folder.path);
        EXPECT_EQ(folded.err, "");
        EXPECT_SAME_BYTES(folded.out, folder.read(cell));
    }
}

TEST(PixsetCells, Failures)
{
    const Files files = {
        {"c.kcf", kcf24({{9, 8, 7}, {200, 100, 50}})},
        {"a.cel", cel_header(8, 1, 1, 0, 0) + bytes({1})},
        {"s.cnf", "%c.kcf\n#0 a.cel\n$0 0,0\n"},
        {"file", "not a folder"},
    };
    // The names on disk, where the file system tells them apart by case; on Windows the .cnf's,
    // which open the same files.
    const std::string cel_found = posix_system ? "B.CEL" : "b.cel";
    const std::string kcf_found = posix_system ? "D.KCF" : "d.kcf";
    run_program_cases(PIXSET_PATH, {
        {"a missing folder, before the set is read", {"-x", "none", "gone.cnf"}, "", "",
         message("``none'' open error!"), 255},
        {"a file as the folder", {"-x", "file", "s.cnf"}, "", "", message("``file'' open error!"), 255},
        {"a missing cell", {"-x", ".", "s.cnf"}, "", "", message("s.cnf line 2: ``Gone.cel'' open error!"), 255,
         {{"s.cnf", "%c.kcf\n#0 Gone.cel\n$0 0,0\n"}}},
        {"a colour file as the cell", {"-x", ".", "s.cnf"}, "", "",
         message("s.cnf line 2: ``c.kcf'' cell header error!"), 255, {{"s.cnf", "%c.kcf\n#0 c.kcf\n$0 0,0\n"}}},
        {"a missing colour file", {"-x", ".", "s.cnf"}, "", "", message("s.cnf line 1: ``gone.kcf'' open error!"), 255,
         {{"s.cnf", "%gone.kcf\n#0 a.cel\n$0 0,0\n"}}},
        {"no % line for the cell's colour file", {"-x", ".", "s.cnf"}, "", "",
         message("s.cnf line 2: no color file 3 for ``a.cel'': no % line gives it!"), 255,
         {{"s.cnf", "%c.kcf\n#0 a.cel *3\n$0 0,0\n"}}},
        {"a page without its page line", {"-x", ".", "-s", "1", "s.cnf"}, "", "",
         message("no page 1 in ``s.cnf''!"), 255},
        {"a picture wider than a PNG holds", {"-x", ".", "s.cnf"}, "", "",
         message("s.cnf line 2: ``w.cel'' cell header error!"), 255,
         {{"w.cel", cel_header(8, 65535, 1, 1, 0) + zeros(65535)}, {"s.cnf", "%c.kcf\n#0 w.cel\n$0 0,0\n"}}},
        {"-v names the files read and written", {"-v", "-x", ".", "s.cnf"}, "", "",
         "set: s.cnf\ncell file: a.cel\ncolor file: c.kcf\noutput (png): ./a.png: a.cel through c.kcf, group 0\n", 0},
        {"-v names each PNG's colour file and group as found, none for a 32-bit cell", {"-v", "-s", "1", "-x", ".", "s.cnf"},
         "", "",
         "set: s.cnf\ncell file: " + cel_found + "\ncolor file: " + kcf_found + "\noutput (png): ./b.png: " + cel_found +
             " through " + kcf_found + ", group 0\ncell file: v.cel\noutput (png): ./v.png: v.cel, 32-bit (no color file)\n", 0,
         {{"B.CEL", cel_header(8, 1, 1, 0, 0) + bytes({1})}, {"D.KCF", kcf24({{1, 1, 1}})},
          {"v.cel", cel_header(32, 1, 1, 0, 0, 33) + bytes({1, 2, 3, 4})},
          {"s.cnf", "%d.kcf\n#0 b.cel\n#1 v.cel\n$0 0,0 0,0\n$1 0,0 0,0\n"}}},
    }, files);
}

// A folder whose path leaves no room for a PNG's name: -x and -u alike fail naming the PNG,
// before anything is written or folded.
TEST(PixsetCells, APngPathTooLongForTheFolderFails)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    folder.write("c.kcf", kcf24({{9, 8, 7}, {200, 100, 50}}));
    folder.write("a.cel", cel_header(8, 1, 1, 0, 0) + bytes({1}));
    folder.write("s.cnf", "%c.kcf\n#0 a.cel\n$0 0,0\n");
    // 4090 bytes, made and removed relative to the folder: "<dir>/a.png" is 4096 bytes.
    std::string dir = "d";
    while (dir.size() + 201 < 4090)
        dir += "/" + std::string(200, 'd');
    dir += "/" + std::string(4090 - dir.size() - 1, 'e');
    ASSERT_EQ(run_shell("mkdir -p " + dir, folder.path).status, 0);
    for (const char* option : {"-x", "-u"})
        expect_run(run_program(PIXSET_PATH, {option, dir, "s.cnf"}, folder.path), "",
                   message("``a.png'' open error!"), 255);
    EXPECT_EQ(run_shell("rm -rf d", folder.path).status, 0);
    EXPECT_EQ(entries(folder.path), (std::set<std::string>{"a.cel", "c.kcf", "s.cnf"}));
}

}  // namespace
