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

// The palette is the colour file's group, black past it, where pixspill -g reads on into the
// groups after it; a page's group past a colour file's last is its group 0. A cell named twice
// (in another case) is one file, through the colour file of its first line; a name without
// .cel gets .png added.
TEST(PixsetCells, ThePaletteIsTheGroupAndEachCellFileIsWrittenOnce)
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
                 "$2 0,0 0,0 0,0 0,0\n");
    fs::create_directory(folder.path / "out");
    expect_run(run_program(PIXSET_PATH, {"-s", "1", "-x", "out", "s.cnf"}, folder.path), "", "", 0);
    EXPECT_EQ(entries(folder.path / "out"),
              (std::set<std::string>{"four.png", "hat.png", "wide.png"}));

    // Page 1 is group 2: a.kcf's third group; b.kcf has one group, so its group 0.
    const struct {
        const char* png;
        int entries;
        std::vector<Color> colors;  // the first entries; black after them
        std::string indices;
    } pictures[] = {
        {"out/wide.png", 256, [] {
             std::vector<Color> colors;
             for (int k = 0; k < 16; ++k)
                 colors.push_back({32 + k, 102, 200 - k});
             return colors;
         }(), bytes({1, 17, 40})},
        {"out/four.png", 16, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, bytes({0, 2, 0, 15})},
        {"out/hat.png", 256, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, bytes({2})},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.png);
        const Decoded decoded = decode(folder.read(p.png), Form::indices);
        ASSERT_EQ(decoded.fault, PngFault::none);
        ASSERT_EQ(decoded.info.palette.count, p.entries);
        for (int i = 0; i < p.entries; ++i) {
            const Color want = i < int(p.colors.size()) ? p.colors[i] : black;
            const Rgb& got = decoded.info.palette.colors[i];
            EXPECT_TRUE(got.red == want.red && got.green == want.green && got.blue == want.blue)
                << "entry " << i;
        }
        EXPECT_SAME_BYTES(decoded.pixels, p.indices);
    }
    // From a.kcf's last group pixspill -g 2 has nothing to read on into: the same PNG. From
    // group 0 it reads groups 1 and 2 into entries 16 to 47, which pixset leaves black.
    EXPECT_SAME_BYTES(folder.read("out/wide.png"),
                      run_program(PIXSPILL_PATH, {"-p", "-c", "a.kcf", "-g", "2", "wide.cel"}, folder.path).out);
    expect_run(run_program(PIXSET_PATH, {"-x", ".", "s.cnf"}, folder.path), "", "", 0);
    const Decoded group0 = decode(folder.read("wide.png"));
    ASSERT_EQ(group0.fault, PngFault::none);
    const Rgb& entry15 = group0.info.palette.colors[15];
    const Rgb& entry16 = group0.info.palette.colors[16];
    EXPECT_TRUE(entry15.red == 15 && entry15.green == 100 && entry15.blue == 185);
    EXPECT_TRUE(entry16.red == 0 && entry16.green == 0 && entry16.blue == 0);
    const Decoded spilled0 = decode(
        run_program(PIXSPILL_PATH, {"-p", "-c", "a.kcf", "-g", "0", "wide.cel"}, folder.path).out);
    EXPECT_EQ(spilled0.info.palette.colors[16].red, 16);
}

// Two cell files that would make one PNG are refused before any PNG is written, naming both;
// names that make one PNG are one cell file only where they find one file. Names apart in a
// way the check must see stay apart: in case only where both files exist, one name a prefix of
// the other, and two names of one hash.
TEST(PixsetCells, TwoCellFilesOfOnePngNameAreRefused)
{
    const std::string kcf = kcf24({{9, 8, 7}, {200, 100, 50}});
    const std::string one = cel_header(8, 1, 1, 0, 0) + bytes({1});
    const std::string other = cel_header(8, 2, 1, 0, 0) + bytes({1, 0});
    const struct {
        const char* what;
        Files files;
        std::string cells;  // the cell lines
        std::string err;
        Files pngs;  // each PNG written and the cell file it is pixspill -p's of
    } cases[] = {
        {"x and x.cel", {{"x", one}, {"x.cel", other}}, "#0 a.cel\n#1 x\n#2 x.cel\n",
         message("s.cnf line 4: ``x.cel'' and ``x'' (line 3) are two cell files of one PNG name, ``x.png''!"), {}},
        {"A.CEL and a.cel, both there", {{"A.CEL", one}, {"a.cel", other}}, "#0 A.CEL\n#1 a.cel\n",
         message("s.cnf line 3: ``a.cel'' and ``A.CEL'' (line 2) are two cell files of one PNG name, ``a.png''!"), {}},
        {"A.CEL and a.cel, one file", {{"a.cel", one}}, "#0 A.CEL\n#1 a.cel\n", "", {{"a.png", "a.cel"}}},
        {"AB.CEL is written in lower case", {{"AB.CEL", other}}, "#0 AB.CEL\n", "", {{"ab.png", "AB.CEL"}}},
        {"a name a prefix of another", {{"a.celx", other}, {"a.cel", one}}, "#0 a.celx\n#1 a.cel\n", "",
         {{"a.celx.png", "a.celx"}, {"a.png", "a.cel"}}},
        {"two names of one hash", {{"nakmvxxv.cel", one}, {"tbdxatiq.cel", other}}, "#0 nakmvxxv.cel\n#1 tbdxatiq.cel\n",
         "", {{"nakmvxxv.png", "nakmvxxv.cel"}, {"tbdxatiq.png", "tbdxatiq.cel"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("c.kcf", kcf);
        folder.write("a.cel", one);
        for (const auto& file : c.files)
            folder.write(file.first, file.second);
        folder.write("s.cnf", "%c.kcf\n" + c.cells + "$0 0,0 0,0 0,0\n");
        fs::create_directory(folder.path / "out");
        expect_run(run_program(PIXSET_PATH, {"-x", "out", "s.cnf"}, folder.path), "", c.err, c.err.empty() ? 0 : 255);
        std::set<std::string> written;
        for (const auto& png : c.pngs) {
            written.insert(png.first);
            EXPECT_SAME_BYTES(folder.read("out/" + png.first),
                              run_program(PIXSPILL_PATH, {"-p", "-c", "c.kcf", png.second}, folder.path).out);
        }
        EXPECT_EQ(entries(folder.path / "out"), written);
    }
}

// An existing PNG is replaced by the whole new one; a cell that fails leaves the old one as it
// was and no other file behind.
TEST(PixsetCells, AnOldFileIsReplacedOnlyByAWholeOne)
{
    TempFolder folder;
    folder.write("c.kcf", kcf24({{9, 8, 7}, {200, 100, 50}}));
    folder.write("a.cel", cel_header(8, 2, 2, 0, 0) + bytes({1, 1, 1, 0}));
    folder.write("s.cnf", "%c.kcf\n#0 a.cel\n$0 0,0\n");
    folder.write("out/a.png", "old");
    expect_run(run_program(PIXSET_PATH, {"-x", "out", "s.cnf"}, folder.path), "", "", 0);
    const std::string whole = folder.read("out/a.png");
    EXPECT_EQ(whole, run_program(PIXSPILL_PATH, {"-p", "-c", "c.kcf", "a.cel"}, folder.path).out);

    folder.write("a.cel", cel_header(8, 2, 2, 0, 0) + bytes({1, 1, 1}));
    expect_run(run_program(PIXSET_PATH, {"-x", "out", "s.cnf"}, folder.path), "",
               message("s.cnf line 2: ``a.cel'' pixel read error!"), 255);
    EXPECT_SAME_BYTES(folder.read("out/a.png"), whole);
    EXPECT_EQ(entries(folder.path / "out"), std::set<std::string>{"a.png"});
}

// A name in the folder that is a link is replaced as a name: the link goes, a PNG takes its
// place, and what it led to (a file of the set, a file not there yet, a folder) keeps its bytes.
TEST(PixsetCells, ALinkInTheFolderIsReplacedNeverWrittenThrough)
{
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
         "set: s.cnf\ncell file: a.cel\ncolor file: c.kcf\noutput (png): ./a.png\n", 0},
    }, files);
}

}  // namespace
