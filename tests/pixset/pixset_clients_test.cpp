// pixset -u of PNGs that real programs wrote: -x's export re-saved by GIMP and by Krita folds
// back to every cell byte for byte (GIMP puts a transparent entry in front of a 16-colour
// palette and shifts every index, Krita writes RGBA), and an edit made with Pillow through each
// route an editor takes changes exactly the painted pixels. A test whose program is not
// installed is skipped, saying so.
#include <gtest/gtest.h>

#include <filesystem>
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

// The lines of text, each without its newline.
std::vector<std::string> all_lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// A PNG of an export folder and where its re-save goes, both relative to the test's folder.
struct Resave {
    std::string from;
    std::string to;
};

// The shell command that has a program open each PNG and save it again; HOME is a folder of the
// test's own, so that the program's settings are its own and nothing of the user's is touched.
using ResaveCommand = std::string (*)(const std::vector<Resave>& files);

std::string gimp_command(const std::vector<Resave>& files)
{
    // file-png-save2: no interlacing, compression 9, and no bKGD, gAMA, oFFs, pHYs, tIME,
    // comment, nor the colours of transparent pixels: as a batch save leaves a PNG.
    std::string script =
        "(define (resave in out) (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE in in))) "
        "(drawable (car (gimp-image-get-active-drawable image)))) (file-png-save2 "
        "RUN-NONINTERACTIVE image drawable out out 0 9 0 0 0 0 0 0 0) (gimp-image-delete image)))";
    std::string calls;
    for (const Resave& f : files)
        calls += " (resave \"" + f.from + "\" \"" + f.to + "\")";
    return "HOME=\"$PWD/home\" XDG_CONFIG_HOME=\"$PWD/home/.config\" gimp-console-2.10 -i -b '(begin " + script +
           calls + ")' -b '(gimp-quit 0)' 2>&1";
}

std::string krita_command(const std::vector<Resave>& files)
{
    std::string exports;
    for (const Resave& f : files)
        exports += "krita --export --export-filename " + f.to + " " + f.from + " || exit 1; ";
    return under_xvfb(exports);
}

// For every page of the doll and of a set of every kind (4-, 8- and 32-bit cells with offsets,
// transparency and translucency, groups of 16 and 256 colours, fewer groups than pages): -x's
// PNGs re-saved by the program, then -u of the re-saves, gives every cell back byte for byte,
// each line saying "unchanged".
void expect_resaves_fold_back(ResaveCommand command)
{
    for (const TestSet& set : test_sets()) {
        SCOPED_TRACE(set.what);
        TempFolder folder;
        if (set.files.empty())
            copy_doll(folder.path);
        write_files(folder, set.files);
        const std::string cnf = set.files.empty() ? "doll.cnf" : "s.cnf";
        std::vector<std::string> before;
        for (const SetCellFile& c : set.cells)
            before.push_back(folder.read(c.cell));
        // Every page's export first, then one run of the program over all of them.
        std::vector<Resave> files;
        for (size_t page = 0; page < set.groups.size(); ++page) {
            const std::string s = std::to_string(page);
            fs::create_directory(folder.path / ("out" + s));
            fs::create_directory(folder.path / ("saved" + s));
            ASSERT_EQ(run_program(PIXSET_PATH, {"-s", s, "-x", "out" + s, cnf}, folder.path).status, 0);
            for (const SetCellFile& c : set.cells)
                files.push_back({"out" + s + "/" + c.png, "saved" + s + "/" + c.png});
        }
        fs::create_directory(folder.path / "home");
        const RunResult saved = run_shell(command(files), folder.path);
        if (saved.status != 0 && display_lost(saved.out))
            GTEST_SKIP() << "the re-saving program never reached its display under xvfb-run";
        ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
        for (const Resave& f : files)
            ASSERT_TRUE(folder.exists(f.to)) << f.to << " was not written: " << saved.out;
        for (size_t page = 0; page < set.groups.size(); ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            const std::string s = std::to_string(page);
            const RunResult folded = run_program(PIXSET_PATH, {"-s", s, "-u", "saved" + s, cnf}, folder.path);
            for (size_t i = 0; i < set.cells.size(); ++i)
                EXPECT_SAME_BYTES(folder.read(set.cells[i].cell), before[i]);
            // A line a cell file (named as its first cell line names it), each "unchanged".
            const std::vector<std::string> lines = all_lines(folded.out);
            EXPECT_EQ(lines.size(), set.cells.size()) << folded.out;
            for (const std::string& line : lines)
                EXPECT_EQ(line.substr(line.find(':')), ": unchanged") << folded.out;
            EXPECT_EQ(folded.err, "");
            EXPECT_EQ(folded.status, 0);
        }
    }
}

TEST(PixsetClients, GimpResavesFoldBackByteForByte)
{
    if (!have_tool("gimp-console-2.10"))
        GTEST_SKIP() << "GIMP (gimp-console-2.10) is not installed";
    expect_resaves_fold_back(gimp_command);
}

TEST(PixsetClients, KritaResavesFoldBackByteForByte)
{
    if (!have_tool("krita") || !have_tool("xvfb-run"))
        GTEST_SKIP() << "Krita or xvfb-run is not installed";
    expect_resaves_fold_back(krita_command);
}


// Pillow, given a route, an export's PNG, where to save it and edits (x,y,entry: the pixel
// painted with the entry of the PNG's palette, 0 transparent), saves the edited picture as an
// editor would: indexed in the palette it came with; indexed, its palette reversed (the
// transparent entry last); RGBA; or RGB flattened onto magenta.
const char* const pillow_edit = R"(import sys
from PIL import Image
route, src, dst = sys.argv[1:4]
im = Image.open(src)
im.load()
for edit in sys.argv[4:]:
    x, y, entry = map(int, edit.split(','))
    im.putpixel((x, y), entry)
if route == 'indexed':
    im.save(dst)
elif route == 'reordered':
    order = list(range(len(im.getpalette()) // 3))[::-1]
    im.remap_palette(order).save(dst, transparency=order.index(0))
elif route == 'rgba':
    im.convert('RGBA').save(dst)
else:
    picture = Image.new('RGBA', im.size, (255, 0, 255, 255))
    picture.alpha_composite(im.convert('RGBA'))
    picture.convert('RGB').save(dst)
)";

// An edit through each route: the hair cell (at offset (1, 0), entries 3 and 9 of one colour)
// gets a pixel made opaque, one of a new colour, one made transparent, and one 9 painted 3;
// the 8-bit cell, through 16-colour groups, one of a new colour past group 0, one made opaque,
// one transparent. -u changes exactly those pixels, each line counting them: the indexed PNG
// keeps the same-colour 3 (its palette is intact), the other routes cannot show it and keep
// 9. A flattened picture is refused, naming -T, every cell left as it was; pixfold -u -c -g
// with -T folds it.
TEST(PixsetClients, AnEditThroughEachRouteChangesExactlyThePaintedPixels)
{
    const std::string& python = pillow_python();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not installed";
    const std::string hair_edits = "2,0,7 3,0,5 1,1,0 2,1,3";
    const std::string dress_edits = "0,0,18 1,0,33 0,1,0";
    const std::string dress = cel_header(8, 2, 2, 0, 0) + indices8({18, 33, 0, 2});
    const std::string dress_line =
        "dress.cel: 3 pixels changed (of them 1 to a new color, 1 made transparent, 1 made opaque)\n";
    const std::string same_kept = cel_header(4, 3, 2, 1, 0) + rows4({3, 7, 5, 0, 3, 4}, 3);
    const std::string same_undone = cel_header(4, 3, 2, 1, 0) + rows4({3, 7, 5, 0, 9, 4}, 3);
    const std::string flattened = "``saved/%s.png'' was flattened: no pixel has the color of ``%s.cel'''s "
                                  "transparent pixels: give -T with the background color!";
    const auto refused = [&](const std::string& name) {
        std::string text = flattened;
        text.replace(text.find("%s"), 2, name);
        text.replace(text.find("%s"), 2, name);
        return name + ".cel: refused: " + text + "\n";
    };
    const struct {
        const char* route;
        std::string hair;
        std::string out;
        std::string err;
        int status;
    } cases[] = {
        {"indexed", same_kept,
         "hair.cel: 4 pixels changed (of them 1 to a new color, 1 made transparent, 1 made opaque)\n" + dress_line, "",
         0},
        {"reordered", same_undone,
         "hair.cel: 3 pixels changed (of them 1 to a new color, 1 made transparent, 1 made opaque)\n" + dress_line, "",
         0},
        {"rgba", same_undone,
         "hair.cel: 3 pixels changed (of them 1 to a new color, 1 made transparent, 1 made opaque)\n" + dress_line, "",
         0},
        {"flattened", same_undone, refused("hair") + refused("dress"),
         message("s.cnf: 2 cells refused: no cell changed!"), 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        TempFolder folder;
        write_files(folder, edit_set());
        fs::create_directory(folder.path / "out");
        fs::create_directory(folder.path / "saved");
        folder.write("edit.py", pillow_edit);
        ASSERT_EQ(run_program(PIXSET_PATH, {"-x", "out", "s.cnf"}, folder.path).status, 0);
        for (const auto& edit : {std::make_pair("hair", hair_edits), std::make_pair("dress", dress_edits)}) {
            const std::string name = edit.first;
            const RunResult edited = run_shell(
                python + " edit.py " + c.route + " out/" + name + ".png saved/" + name + ".png " + edit.second,
                folder.path);
            ASSERT_EQ(edited.status, 0) << edited.err;
        }
        expect_run(run_program(PIXSET_PATH, {"-u", "saved", "s.cnf"}, folder.path), c.out, c.err, c.status);
        if (c.status != 0) {
            EXPECT_SAME_BYTES(folder.read("hair.cel"), edit_set()[1].second);
            EXPECT_SAME_BYTES(folder.read("dress.cel"), edit_set()[2].second);
            for (const std::string name : {"hair", "dress"})
                folder.write(name + ".cel",
                             run_program(PIXFOLD_PATH,
                                         {"-T", "#ff00ff", "-u", name + ".cel", "-c", "c.kcf", "-g", "0",
                                          "saved/" + name + ".png"},
                                         folder.path)
                                 .out);
        }
        EXPECT_SAME_BYTES(folder.read("hair.cel"), c.hair);
        EXPECT_SAME_BYTES(folder.read("dress.cel"), dress);
    }
}

}  // namespace
