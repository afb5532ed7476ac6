// pixset -u: -x's PNGs folded back onto the set's cells through the colour file and group -x
// drew each in, with pixfold's rules: an untouched export gives every cell back byte for byte,
// an edit changes exactly the painted pixels, and a refusal or a failure changes no cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kiss_bytes.h"
#include "pixset_fixtures.h"
#include "pixset_fold_sets.h"
#include "program_cases.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

std::string message(const std::string& text)
{
    return framed("pixset", text);
}

std::set<std::string> entries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// For every cell of the doll and of a set of every kind, on every page: -x's PNG is pixspill
// -p's through the colour file and group (0 for a file of fewer groups), and -u of the
// untouched export gives every cell back byte for byte, each line saying so.
TEST(PixsetFold, AnUntouchedExportFoldsBackToEveryCellByteForByte)
{
    for (const TestSet& set : test_sets()) {
        SCOPED_TRACE(set.what);
        TempFolder folder;
        if (set.files.empty())
            copy_doll(folder.path);
        for (const auto& file : set.files)
            folder.write(file.first, file.second);
        const std::string cnf = set.files.empty() ? "doll.cnf" : "s.cnf";
        std::vector<std::string> before;
        for (const SetCellFile& c : set.cells)
            before.push_back(folder.read(c.cell));
        for (size_t page = 0; page < set.groups.size(); ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            fs::remove_all(folder.path / "out");
            fs::create_directory(folder.path / "out");
            const std::string s = std::to_string(page);
            ASSERT_EQ(run_program(PIXSET_PATH, {"-s", s, "-x", "out", cnf}, folder.path).status, 0);
            for (const SetCellFile& c : set.cells) {
                SCOPED_TRACE(c.cell);
                std::vector<std::string> spill = {"-p", c.cell};
                if (!c.kcf.empty())
                    spill = {"-p", "-c", c.kcf, "-g", group_for(set, c, int(page)), c.cell};
                const RunResult spilled = run_program(PIXSPILL_PATH, spill, folder.path);
                ASSERT_EQ(spilled.status, 0) << spilled.err;
                EXPECT_SAME_BYTES(folder.read("out/" + c.png), spilled.out);
            }
            const RunResult folded = run_program(PIXSET_PATH, {"-s", s, "-u", "out", cnf}, folder.path);
            EXPECT_EQ(folded.err, "");
            EXPECT_EQ(folded.status, 0);
            for (size_t i = 0; i < set.cells.size(); ++i) {
                EXPECT_NE(folded.out.find(": unchanged\n"), std::string::npos);
                EXPECT_SAME_BYTES(folder.read(set.cells[i].cell), before[i]);
            }
            EXPECT_EQ(folded.out.find("changed ("), std::string::npos) << folded.out;
            EXPECT_EQ(folded.out.find("refused"), std::string::npos) << folded.out;
        }
    }
}

// An edit through the indexed route (the edited cell drawn as pixspill -p draws it): -u makes
// the cell the edited one byte for byte, as pixfold -u -c -g does, and its line counts what
// changed: a same-colour index (9 to 3), a new colour, pixels made transparent and opaque.
TEST(PixsetFold, AnEditChangesExactlyThePaintedPixels)
{
    const struct {
        const char* what;
        const char* page;
        const char* group;
        std::string hair;   // the edited cells, or empty for none
        std::string dress;
        std::string out;
    } cases[] = {
        {"a new colour and a pixel made transparent, on page 1 in group 2", "1", "2", cel_header(4, 3, 2, 1, 0) + rows4({3, 0, 5, 2, 0, 4}, 3), "",
         "hair.cel: 2 pixels changed (of them 1 to a new color, 1 made transparent, 0 made opaque)\n"
         "dress.cel: unchanged\n"},
        {"made opaque; the 8-bit cell read on into the next groups", "0", "0",
         cel_header(4, 3, 2, 1, 0) + rows4({3, 7, 1, 2, 9, 4}, 3), cel_header(8, 2, 2, 0, 0) + indices8({17, 18, 40, 2}),
         "hair.cel: 1 pixels changed (of them 0 to a new color, 0 made transparent, 1 made opaque)\n"
         "dress.cel: 1 pixels changed (of them 0 to a new color, 0 made transparent, 1 made opaque)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        write_files(folder, edit_set());
        fs::create_directory(folder.path / "out");
        ASSERT_EQ(run_program(PIXSET_PATH, {"-s", c.page, "-x", "out", "s.cnf"}, folder.path).status, 0);
        for (const auto& edit : {std::make_pair("hair", c.hair), std::make_pair("dress", c.dress)}) {
            if (edit.second.empty())
                continue;
            folder.write(std::string("edited-") + edit.first + ".cel", edit.second);
            const RunResult drawn = run_program(
                PIXSPILL_PATH, {"-p", "-c", "c.kcf", "-g", c.group, std::string("edited-") + edit.first + ".cel"},
                folder.path);
            folder.write(std::string("out/") + edit.first + ".png", drawn.out);
            const RunResult by_hand = run_program(
                PIXFOLD_PATH,
                {"-u", std::string(edit.first) + ".cel", "-c", "c.kcf", "-g", c.group,
                 std::string("out/") + edit.first + ".png"},
                folder.path);
            EXPECT_SAME_BYTES(by_hand.out, edit.second);
        }
        expect_run(run_program(PIXSET_PATH, {"-s", c.page, "-u", "out", "s.cnf"}, folder.path), c.out, "", 0);
        if (!c.hair.empty()) {
            EXPECT_SAME_BYTES(folder.read("hair.cel"), c.hair);
        }
        if (!c.dress.empty()) {
            EXPECT_SAME_BYTES(folder.read("dress.cel"), c.dress);
        }
        for (const std::string& name : entries(folder.path))
            EXPECT_NE(name[0], '.') << "a temporary file left: " << name;
    }
}

// One refusal, or -n, changes no cell: the lines are written, the edited cell stays as it was,
// no temporary file is left; the status is 255 after a refusal, 0 for -n. A colour the colour
// file lacks is refused without -m and takes its nearest colour's index with it. PNGs of no cell
// file are named; with -v, cells without a PNG too.
TEST(PixsetFold, AllOrNothing)
{
    const std::string edited = cel_header(4, 3, 2, 1, 0) + rows4({3, 0, 5, 2, 0, 4}, 3);
    const std::string hair_line =
        "hair.cel: 2 pixels changed (of them 1 to a new color, 1 made transparent, 0 made opaque)\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string dress_png;  // what out/dress.png is made: "" for -x's own, "none" for none
        std::string out;
        std::string err;
        int status;
        bool hair_written;
    };
    const Case cases[] = {
        {"a PNG of the wrong size refuses all", {"-u", "out", "s.cnf"}, "small", hair_line +
         "dress.cel: refused: ``out/dress.png'' is 1 x 1, not 2 x 2 (``dress.cel'')!\n",
         message("s.cnf: 1 cell refused: no cell changed!"), 255, false},
        {"-n writes the lines only", {"-n", "-u", "out", "s.cnf"}, "", hair_line + "dress.cel: unchanged\n", "", 0, false},
        {"the fold itself", {"-u", "out", "s.cnf"}, "", hair_line + "dress.cel: unchanged\n", "", 0, true},
        {"a colour the colour file lacks", {"-u", "out", "s.cnf"}, "new", hair_line +
         "dress.cel: refused: ``out/dress.png'' has 1 pixels of colors that ``c.kcf'' lacks from group 0 on: give -m!\n",
         message("s.cnf: 1 cell refused: no cell changed!"), 255, false},
        {"-m: its nearest colour", {"-m", "-u", "out", "s.cnf"}, "new", hair_line +
         "dress.cel: 1 pixels changed (of them 1 to a new color, 0 made transparent, 0 made opaque)\n", "", 0, true},
        {"a stray PNG, and with -v a cell without its PNG", {"-v", "-u", "out", "s.cnf"}, "none",
         hair_line + "dress.cel: no PNG, left as it is\nout/a.png: no cell file of the set\nout/zz.png: no cell file of the set\n",
         "set: s.cnf\ncell file: hair.cel\ncolor file: c.kcf\n", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        write_files(folder, edit_set());
        fs::create_directory(folder.path / "out");
        ASSERT_EQ(run_program(PIXSET_PATH, {"-x", "out", "s.cnf"}, folder.path).status, 0);
        folder.write("edited.cel", edited);
        folder.write("out/hair.png", run_program(PIXSPILL_PATH, {"-p", "-c", "c.kcf", "edited.cel"}, folder.path).out);
        const std::string dress = folder.read("dress.cel");
        if (c.dress_png == "small") {
            folder.write("d.cel", cel_header(8, 1, 1, 0, 0) + bytes({17}));
            folder.write("out/dress.png", run_program(PIXSPILL_PATH, {"-p", "-c", "c.kcf", "d.cel"}, folder.path).out);
        } else if (c.dress_png == "new") {
            // Pixel (0, 1) made a colour no entry holds, near entry 2's, in an RGB picture
            // whose transparent pixel has entry 0's colour.
            std::string rgb = "P6\n2 2\n255\n";
            const std::string kcf = folder.read("c.kcf");
            const auto entry = [&](int i) { return kcf.substr(32 + 3 * size_t(i), 3); };
            rgb += entry(17) + entry(0) + std::string(1, char(20)) + entry(2).substr(1) + entry(2);
            folder.write("out/dress.png", rgb);
        } else if (c.dress_png == "none") {
            fs::remove(folder.path / "out" / "dress.png");
            folder.write("out/zz.png", "x");
            folder.write("out/a.png", "x");
            folder.write("out/notes.txt", "x");
        }
        expect_run(run_program(PIXSET_PATH, c.args, folder.path), c.out, c.err, c.status);
        EXPECT_SAME_BYTES(folder.read("hair.cel"), c.hair_written ? edited : edit_set()[1].second);
        if (c.dress_png != "new" || !c.hair_written) {
            EXPECT_SAME_BYTES(folder.read("dress.cel"), dress);
        }
        EXPECT_EQ(entries(folder.path), (std::set<std::string>{"c.kcf", "hair.cel", "dress.cel", "s.cnf", "out",
                                                                "edited.cel", c.dress_png == "small" ? "d.cel" : "c.kcf"}));
    }
}

// What fails before any cell changes: the folder, a page without its page line, two cell files
// of one PNG name, -m or -n without -u, a cell that is missing with its PNG there.
TEST(PixsetFold, Failures)
{
    const Files files = edit_set();
    run_program_cases(PIXSET_PATH, {
        {"a missing folder", {"-u", "none", "s.cnf"}, "", "", message("``none'' open error!"), 255},
        {"no page 5", {"-s", "5", "-u", ".", "s.cnf"}, "", "", message("no page 5 in ``s.cnf''!"), 255},
        {"-m without -u", {"-m", "s.cnf"}, "", "", message("no -u folder for -m!"), 255},
        {"-n with -x", {"-n", "-x", ".", "s.cnf"}, "", "", message("no -u folder for -n!"), 255},
        {"two cell files of one PNG name", {"-u", ".", "t.cnf"}, "", "",
         message("t.cnf line 3: ``x.cel'' and ``x'' (line 2) are two cell files of one PNG name, ``x.png''!"), 255,
         {{"x", cel_header(8, 1, 1, 0, 0) + bytes({1})}, {"x.cel", cel_header(8, 1, 1, 0, 0) + bytes({1})},
          {"t.cnf", "%c.kcf\n#0 x\n#1 x.cel\n$0 0,0 0,0\n"}}},
        {"a missing cell with its PNG", {"-u", ".", "t.cnf"}, "", "", message("t.cnf line 2: ``gone.cel'' open error!"), 255,
         {{"gone.png", "x"}, {"t.cnf", "%c.kcf\n#0 gone.cel\n$0 0,0\n"}}},
    }, files);
}

// -T: a picture an editor flattened onto a background is refused, naming -T, and comes back
// with it; -T's word is checked as pixfold checks it, and only -u takes it.
TEST(PixsetFold, TMakesTheBackgroundOfAFlattenedPictureTransparent)
{
    TempFolder folder;
    write_files(folder, edit_set());
    // hair.cel as pixspill draws it with its offset, its transparent pixels (entry 0's colour:
    // the margin's, the first pixel) in magenta.
    const RunResult drawn = run_program(PIXSPILL_PATH, {"-c", "c.kcf", "hair.cel"}, folder.path);
    ASSERT_EQ(drawn.status, 0);
    std::string flat = drawn.out;
    const size_t pixels = flat.find("\n255\n") + 5;
    const std::string entry0 = flat.substr(pixels, 3);
    for (size_t i = pixels; i < flat.size(); i += 3)
        if (flat.compare(i, 3, entry0) == 0)
            flat.replace(i, 3, "\xff\x00\xff", 3);
    ASSERT_EQ(flat.size(), drawn.out.size());
    fs::create_directory(folder.path / "out");
    folder.write("out/hair.png", flat);
    const std::string hair = folder.read("hair.cel");
    expect_run(run_program(PIXSET_PATH, {"-u", "out", "s.cnf"}, folder.path),
               "hair.cel: refused: ``out/hair.png'' was flattened: no pixel has the color of ``hair.cel'''s "
               "transparent pixels: give -T with the background color!\n",
               message("s.cnf: 1 cell refused: no cell changed!"), 255);
    expect_run(run_program(PIXSET_PATH, {"-T", "255,0,256", "-u", "out", "s.cnf"}, folder.path),
               "hair.cel: refused: ``out/hair.png'' has no color 255,0,256: its samples go up to 255!\n",
               message("s.cnf: 1 cell refused: no cell changed!"), 255);
    expect_run(run_program(PIXSET_PATH, {"-T", "#ff00ff", "-u", "out", "s.cnf"}, folder.path),
               "hair.cel: unchanged\n", "", 0);
    EXPECT_SAME_BYTES(folder.read("hair.cel"), hair);
    run_program_cases(PIXSET_PATH, {
        {"-T without -u", {"-T", "#ff00ff", "-x", "out", "s.cnf"}, "", "", message("no -u folder for -T!"), 255},
        {"a word of neither form", {"-T", "magenta", "-u", "out", "s.cnf"}, "", "",
         message("bad color ``magenta'': give #rrggbb or r,g,b!"), 255},
    }, edit_set());
}

// A set read from an archive has no folder to write its cells into: -u is refused, and the
// archive is left as it was.
TEST(PixsetFold, ASetInAnArchiveIsRefused)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    write_files(folder, edit_set());
    const RunResult zipped = run_shell(
        "python3 -c 'import zipfile\nwith zipfile.ZipFile(\"set.zip\", \"w\") as z:\n"
        "    [z.write(n) for n in (\"s.cnf\", \"c.kcf\", \"hair.cel\", \"dress.cel\")]'",
        folder.path);
    ASSERT_EQ(zipped.status, 0) << zipped.err;
    const std::string archive = folder.read("set.zip");
    fs::create_directory(folder.path / "out");
    ASSERT_EQ(run_program(PIXSET_PATH, {"-x", "out", "set.zip"}, folder.path).status, 0);
    expect_run(run_program(PIXSET_PATH, {"-u", "out", "set.zip"}, folder.path), "",
               message("``set.zip:s.cnf'' is in an archive: -u folds into a set's folder!"), 255);
    EXPECT_SAME_BYTES(folder.read("set.zip"), archive);
}

}  // namespace
