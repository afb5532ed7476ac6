// pixset -u FILE.ora: -O's layers folded back onto the set's cells. An untouched file, and
// one whose layers an editor cropped to their visible pixels, give every cell back byte for
// byte; a layer moved is named as its object's move, which -M writes into the .cnf changing
// those bytes alone; a layer past its frame, two layers of one cell that differ and moves
// that differ are refused with nothing written; layers of no cell line are named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kiss_bytes.h"
#include "pixset_fixtures.h"
#include "program_cases.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

std::string message(const std::string& text)
{
    return framed("pixset", text);
}

// Rewrites in.ora as out.ora as an editor would, each argument an edit of a layer by name:
// crop:NAME (to its visible pixels, x and y moved by the crop, as Krita saves), move:NAME:DX:DY,
// paint:NAME:X:Y:R:G:B:A (a pixel of the layer, grown to hold it), hide:NAME, and add:NAME (a
// visible layer of one pixel).
const char* const edit_ora = R"(
import io, sys, zipfile
import xml.etree.ElementTree as ET
from PIL import Image
source = zipfile.ZipFile(sys.argv[1])
root = ET.fromstring(source.read('stack.xml'))
files = {i.filename: source.read(i.filename) for i in source.infolist()}
layers = {e.get('name'): e for e in root.iter('layer')}
def load(e):
    return Image.open(io.BytesIO(files[e.get('src')])).convert('RGBA')
def save(e, image):
    out = io.BytesIO()
    image.save(out, 'PNG')
    files[e.get('src')] = out.getvalue()
for edit in sys.argv[3:]:
    word = edit.split(':')
    e = layers.get(word[1])
    if word[0] == 'crop':
        image = load(e)
        box = image.getbbox()
        save(e, image.crop(box))
        e.set('x', str(int(e.get('x')) + box[0]))
        e.set('y', str(int(e.get('y')) + box[1]))
    elif word[0] == 'move':
        e.set('x', str(int(e.get('x')) + int(word[2])))
        e.set('y', str(int(e.get('y')) + int(word[3])))
    elif word[0] == 'paint':
        image = load(e)
        x, y = int(word[2]), int(word[3])
        grown = Image.new('RGBA', (max(image.width, x + 1), max(image.height, y + 1)))
        grown.paste(image, (0, 0))
        grown.putpixel((x, y), tuple(int(v) for v in word[4:8]))
        save(e, grown)
    elif word[0] == 'hide':
        e.set('visibility', 'hidden')
    elif word[0] == 'add':
        new = ET.Element('layer', {'name': word[1], 'src': 'data/added.png', 'x': '0', 'y': '0'})
        root.find('stack').insert(0, new)
        save(new, Image.new('RGBA', (1, 1), (9, 9, 9, 255)))
with zipfile.ZipFile(sys.argv[2], 'w') as out:
    out.writestr(zipfile.ZipInfo('mimetype'), files.pop('mimetype'))
    files['stack.xml'] = ET.tostring(root)
    for name, data in files.items():
        out.writestr(name, data, zipfile.ZIP_DEFLATED)
)";

// Cells with transparent edges (8 bits with an offset, 32 bits) and an opaque 4-bit one drawn
// by two cell lines of two objects; the .cnf in CR LF, with comments, the page line going on in
// a continuation line.
const std::string cnf = "; a test set\r\n(60,40)\r\n%c.kcf ; colours\r\n#0 a.cel\r\n#1 b.cel\r\n"
                        "#2 t.cel ; 32 bits\r\n#0 b.cel :0\r\n$0 10,10  20,20 ; two\r\n"
                        "  30,30 ; and the third\r\n$0 1,1 2,2 3,3\r\n";
const Files test_set = {
    {"c.kcf", kcf24({{0, 0, 0}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {9, 9, 9}})},
    {"a.cel", cel_header(8, 4, 3, 1, 2) + bytes({0, 0, 0, 0, 0, 2, 3, 0, 0, 0, 0, 0})},
    {"b.cel", cel_header(4, 2, 2, 0, 0) + bytes({0x12, 0x31})},
    {"t.cel", cel_header(32, 3, 1, 0, 0) + bytes({0, 0, 0, 0, 30, 20, 10, 255, 0, 0, 0, 0})},
    {"s.cnf", cnf},
};

const char* const untouched_lines = "a.cel: unchanged\nb.cel: unchanged\nt.cel: unchanged\n"
                                    "screen: the screen layer, left alone\n";

struct LayerSet {
    TempFolder folder;
    std::string python;

    LayerSet()
    {
        python = pillow_python();
        for (const auto& [name, data] : test_set)
            folder.write(name, data);
        folder.write("edit_ora.py", edit_ora);
        const RunResult written = run_program(PIXSET_PATH, {"-O", "d.ora", "s.cnf"}, folder.path);
        EXPECT_EQ(written.status, 0) << written.err;
    }

    // d.ora edited into e.ora.
    void edit(const std::string& edits) const
    {
        const RunResult done = run_shell(python + " edit_ora.py d.ora e.ora " + edits, folder.path);
        ASSERT_EQ(done.status, 0) << done.err;
    }

    // Every file of the set is as the fixture wrote it.
    void expect_untouched() const
    {
        for (const auto& [name, data] : test_set)
            EXPECT_SAME_BYTES(folder.read(name), data) << name;
    }
};

const std::string crop_all = "crop:'#0 a.cel' crop:'#1 b.cel' crop:'#2 t.cel' crop:'#0 b.cel'";

TEST(PixsetLayerFold, AnUntouchedFileGivesEveryCellBack)
{
    LayerSet set;
    expect_run(run_program(PIXSET_PATH, {"-u", "d.ora", "s.cnf"}, set.folder.path), untouched_lines, "", 0);
    set.expect_untouched();

    // The doll, both pages (a cell on two lines, two colour files, a 32-bit cell).
    TempFolder doll;
    copy_doll(doll.path);
    for (const char* page : {"0", "1"}) {
        ASSERT_EQ(run_program(PIXSET_PATH, {"-s", page, "-O", "d.ora", "doll.cnf"}, doll.path).status, 0);
        const RunResult back = run_program(PIXSET_PATH, {"-s", page, "-u", "d.ora", "doll.cnf"}, doll.path);
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out.find("pixels changed"), std::string::npos) << back.out;
        for (const auto& entry : fs::directory_iterator(fs::path(SOURCE_DIR) / "examples" / "doll"))
            EXPECT_SAME_BYTES(read_file(doll.path / entry.path().filename()), read_file(entry.path()))
                << entry.path().filename();
    }
}

TEST(PixsetLayerFold, LayersCroppedToTheirVisiblePixelsAreNoMove)
{
    LayerSet set;
    if (set.python.empty())
        GTEST_SKIP() << "no python3 with Pillow: no file is edited";
    set.edit(crop_all);
    expect_run(run_program(PIXSET_PATH, {"-u", "e.ora", "-M", "s.cnf"}, set.folder.path), untouched_lines, "", 0);
    set.expect_untouched();
}

TEST(PixsetLayerFold, AMoveIsNamedAndMWritesThoseBytesAlone)
{
    LayerSet set;
    if (set.python.empty())
        GTEST_SKIP() << "no python3 with Pillow: no file is edited";
    // Object 0 (two layers) moved on the page line, object 2 on its continuation line; cropped
    // or not, as an editor leaves them.
    set.edit(crop_all + " move:'#0 a.cel':3:-2 move:'#0 b.cel':3:-2 move:'#2 t.cel':-1:4");
    const std::string moves = "#0: moved by 3,-2 to 13,8 on page 0\n#2: moved by -1,4 to 29,34 on page 0\n";
    const std::string cells = "a.cel: unchanged\nb.cel: unchanged\nt.cel: unchanged\n";
    expect_run(run_program(PIXSET_PATH, {"-u", "e.ora", "s.cnf"}, set.folder.path),
               cells + moves + "screen: the screen layer, left alone\n", "", 0);
    set.expect_untouched();
    expect_run(run_program(PIXSET_PATH, {"-u", "e.ora", "-M", "-n", "s.cnf"}, set.folder.path),
               cells + moves + "screen: the screen layer, left alone\ns.cnf: page 0: 2 positions written\n", "", 0);
    set.expect_untouched();
    expect_run(run_program(PIXSET_PATH, {"-u", "e.ora", "-M", "s.cnf"}, set.folder.path),
               cells + moves + "screen: the screen layer, left alone\ns.cnf: page 0: 2 positions written\n", "", 0);
    std::string moved = cnf;
    moved.replace(moved.find("10,10"), 5, "13,8");
    moved.replace(moved.find("30,30"), 5, "29,34");
    EXPECT_SAME_BYTES(set.folder.read("s.cnf"), moved);
    // The set as moved draws what the moved layers show: its -O is the edited file's layers.
    const RunResult again = run_program(PIXSET_PATH, {"-u", "e.ora", "s.cnf"}, set.folder.path);
    EXPECT_EQ(again.out, cells + "screen: the screen layer, left alone\n");
}

TEST(PixsetLayerFold, RefusalsWriteNothing)
{
    LayerSet set;
    if (set.python.empty())
        GTEST_SKIP() << "no python3 with Pillow: no file is edited";
    struct Refusal {
        const char* what;
        std::string edits;
        std::string out;
        std::string err;
    };
    const Refusal refusals[] = {
        {"a pixel past the frame", "paint:'#0 a.cel':4:1:0:200:0:255",
         "a.cel: refused: ``e.ora:#0 a.cel'' shows pixel (5, 3) outside the frame of ``a.cel'' (4 x 3 at 1, 2)!\n"
         "b.cel: unchanged\nt.cel: unchanged\nscreen: the screen layer, left alone\n",
         message("s.cnf: 1 refused: no cell changed!")},
        {"two layers of one cell unlike", "paint:'#1 b.cel':0:0:0:0:200:255",
         "a.cel: unchanged\nb.cel: refused: layers ``#1 b.cel'' and ``#0 b.cel'' give unlike cells\n"
         "t.cel: unchanged\nscreen: the screen layer, left alone\n",
         message("s.cnf: 1 refused: no cell changed!")},
        {"an object's layers moved unlike", "move:'#0 a.cel':1:0 move:'#0 b.cel':0:1",
         "b.cel: unchanged\nt.cel: unchanged\n#0: refused: its layers moved unlike one another (by 1,0 and 0,1)\n"
         "screen: the screen layer, left alone\n",
         message("s.cnf: 1 refused: no cell changed!")},
        {"a colour the colour file lacks", "paint:'#1 b.cel':0:0:1:2:3:255 paint:'#0 b.cel':0:0:1:2:3:255",
         "a.cel: unchanged\nb.cel: refused: ``e.ora:#1 b.cel'' has 1 pixels of colors that ``c.kcf'' lacks from group 0 on: give -m!\n"
         "t.cel: unchanged\nscreen: the screen layer, left alone\n",
         message("s.cnf: 1 refused: no cell changed!")},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        set.edit(r.edits + " move:'#2 t.cel':1:1");
        expect_run(run_program(PIXSET_PATH, {"-u", "e.ora", "-M", "s.cnf"}, set.folder.path),
                   r.out.substr(0, r.out.find("screen:")) + "#2: moved by 1,1 to 31,31 on page 0\n" +
                       r.out.substr(r.out.find("screen:")),
                   r.err, 255);
        set.expect_untouched();
    }
}

TEST(PixsetLayerFold, AnEditOfEveryLayerOfACellChangesItAndNOnlySaysSo)
{
    LayerSet set;
    if (set.python.empty())
        GTEST_SKIP() << "no python3 with Pillow: no file is edited";
    set.edit("paint:'#1 b.cel':0:0:0:0:200:255 paint:'#0 b.cel':0:0:0:0:200:255 paint:'#2 t.cel':0:0:1:2:3:255");
    const std::string out = "a.cel: unchanged\n"
                            "b.cel: 1 pixels changed (of them 1 to a new color, 0 made transparent, 0 made opaque)\n"
                            "t.cel: 1 pixels changed (of them 0 to a new color, 0 made transparent, 1 made opaque)\n"
                            "screen: the screen layer, left alone\n";
    expect_run(run_program(PIXSET_PATH, {"-u", "e.ora", "-n", "s.cnf"}, set.folder.path), out, "", 0);
    set.expect_untouched();
    expect_run(run_program(PIXSET_PATH, {"-u", "e.ora", "s.cnf"}, set.folder.path), out, "", 0);
    EXPECT_SAME_BYTES(set.folder.read("b.cel"), cel_header(4, 2, 2, 0, 0) + bytes({0x32, 0x31}));
    EXPECT_SAME_BYTES(set.folder.read("t.cel"),
                      cel_header(32, 3, 1, 0, 0) + bytes({3, 2, 1, 255, 30, 20, 10, 255, 0, 0, 0, 0}));
    EXPECT_SAME_BYTES(set.folder.read("a.cel"), test_set[1].second);
}

TEST(PixsetLayerFold, HiddenStrayAndScreenLayersAreNamedAndLeftAlone)
{
    LayerSet set;
    if (set.python.empty())
        GTEST_SKIP() << "no python3 with Pillow: no file is edited";
    set.edit("hide:'#2 t.cel' add:sketch paint:'#2 t.cel':0:0:1:2:3:255");
    expect_run(run_program(PIXSET_PATH, {"-u", "e.ora", "s.cnf"}, set.folder.path),
               "a.cel: unchanged\nb.cel: unchanged\n"
               "sketch: no cell line of page 0, left alone\n#2 t.cel: hidden, left alone\n"
               "screen: the screen layer, left alone\n",
               "", 0);
    set.expect_untouched();
}

TEST(PixsetLayerFold, MNeedsAnOpenRasterFileAndTheCnfsFile)
{
    LayerSet set;
    fs::create_directory(set.folder.path / "dir");
    expect_run(run_program(PIXSET_PATH, {"-u", "dir", "-M", "s.cnf"}, set.folder.path), "",
               message("-M moves objects by the layers of an OpenRaster file: give -u FILE.ora!"), 255);
    expect_run(run_program(PIXSET_PATH, {"-M", "s.cnf"}, set.folder.path), "", message("no -u folder for -M!"), 255);
    set.expect_untouched();
}

}  // namespace
