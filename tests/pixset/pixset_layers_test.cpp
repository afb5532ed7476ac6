// pixset -O: a page as an OpenRaster file. Python's zipfile and Pillow read it as editors do:
// the container (mimetype first and stored), stack.xml's layers, groups, names and places, and
// every picture in it; the layers composed are the page, each layer is the cell as pixspill
// draws it; the same page gives the same bytes, and a failed run leaves the old file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_bytes.h"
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

// Reads d.ora as an editor would and prints what it found: the container's entries with their
// method and the mimetype's offset, stack.xml's tree (groups and layers with name, x, y and
// the layer picture's size and mode), mergedimage's and the thumbnail's sizes, and whether the
// layers composed over one another (bottom first) give mergedimage exactly.
const char* const read_ora = R"(
import io, sys, zipfile
import xml.etree.ElementTree as ET
from PIL import Image
z = zipfile.ZipFile(sys.argv[1])
first = z.infolist()[0]
print(first.filename, first.compress_type, len(first.extra), first.header_offset,
      z.read('mimetype').decode(), open(sys.argv[1], 'rb').read()[38:54].decode())
root = ET.fromstring(z.read('stack.xml'))
print('image', root.get('w'), root.get('h'))
def picture(name):
    image = Image.open(io.BytesIO(z.read(name)))
    image.load()
    return image
layers = []
def walk(element, depth):
    for child in element:
        if child.tag == 'stack':
            print(' ' * depth + 'stack', child.get('name'))
            walk(child, depth + 1)
        else:
            image = picture(child.get('src'))
            print(' ' * depth + 'layer', repr(child.get('name')), child.get('x'), child.get('y'),
                  image.size, image.mode)
            layers.append((child, image))
walk(root.find('stack'), 0)
merged = picture('mergedimage.png')
thumbnail = picture('Thumbnails/thumbnail.png')
print('merged', merged.size, merged.mode, 'thumbnail', thumbnail.size)
canvas = Image.new('RGBA', merged.size)
for element, image in reversed(layers):
    x, y = int(element.get('x')), int(element.get('y'))
    canvas.alpha_composite(image.convert('RGBA'), (max(x, 0), max(y, 0)), (max(-x, 0), max(-y, 0)))
print('composed', 'same' if canvas.convert('RGB').tobytes() == merged.convert('RGB').tobytes() else 'differs')
)";

// A set of opaque cells (4 and 8 bits) on a 300 x 150 screen, an object of two cell lines, an
// object whose lines stand apart, a cell without a position, names that XML must escape.
const Files opaque_set = {
    {"c.kcf", kcf24({{1, 2, 3}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}})},
    {"a.cel", cel_header(4, 2, 2, 1, 1) + bytes({0x12, 0x30})},
    {"b&<\xe9.cel", cel_header(8, 3, 1, 0, 0) + bytes({3, 0, 2})},
    {"s.cnf", "(300,150)\n%c.kcf\n#1 a.cel\n#1 b&<\xe9.cel\n#2 a.cel\n#1 a.cel\n#3 a.cel\n$0 5,6 -1,0 10,20 *\n"},
};

TEST(PixsetLayers, AnEditorReadsTheLayersGroupsAndPicturesOfThePage)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string& python = pillow_python();
    if (python.empty())
        GTEST_SKIP() << "no python3 with Pillow: the OpenRaster file is not read back";
    TempFolder folder;
    for (const auto& [name, data] : opaque_set)
        folder.write(name, data);
    folder.write("read_ora.py", read_ora);
    const RunResult written = run_program(PIXSET_PATH, {"-O", "d.ora", "s.cnf"}, folder.path);
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    const RunResult read = run_shell(python + " read_ora.py d.ora", folder.path);
    EXPECT_EQ(read.err, "");
    EXPECT_EQ(read.out,
              "mimetype 0 0 0 image/openraster image/openraster\n"
              "image 300 150\n"
              "stack #1\n"
              " layer '#1 a.cel' 0 1 (2, 2) RGBA\n"
              " layer '#1 b&<\xc3\xa9.cel' -1 0 (3, 1) RGBA\n"
              "stack #2\n"
              " layer '#2 a.cel' 11 21 (2, 2) RGBA\n"
              "stack #1\n"
              " layer '#1 a.cel' 0 1 (2, 2) RGBA\n"
              "layer 'screen' 0 0 (300, 150) P\n"
              "merged (300, 150) RGB thumbnail (256, 128)\n"
              "composed same\n");
    // mergedimage.png is the page as -p draws it.
    const RunResult merged = run_shell(python + " -c \"import zipfile; import sys; "
                                                "sys.stdout.buffer.write(zipfile.ZipFile('d.ora').read('mergedimage.png'))\"",
                                       folder.path);
    EXPECT_SAME_BYTES(merged.out, run_program(PIXSET_PATH, {"-p", "s.cnf"}, folder.path).out);
}

TEST(PixsetLayers, EachLayerIsTheCellAsPixspillDrawsItThroughThePagesGroup)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string& python = pillow_python();
    if (python.empty())
        GTEST_SKIP() << "no python3 with Pillow: the OpenRaster file is not read back";
    TempFolder folder;
    copy_doll(folder.path);
    // Page 1: the dress through clothes.kcf's group 1, the veil's 32-bit pixels as stored.
    ASSERT_EQ(run_program(PIXSET_PATH, {"-O", "d.ora", "-s", "1", "doll.cnf"}, folder.path).status, 0);
    const struct {
        const char* layer;
        const char* cell;
        const char* kcf;
    } layers[] = {{"#3 veil.cel", "veil.cel", "body.kcf"}, {"#2 Dress.Cel", "dress.cel", "clothes.kcf"}, {"#0 body.cel", "body.cel", "body.kcf"}};
    for (const auto& l : layers) {
        SCOPED_TRACE(l.layer);
        const RunResult drawn = run_program(PIXSPILL_PATH, {"-p", "-i", "-g", "1", "-c", l.kcf, l.cell}, folder.path);
        ASSERT_EQ(drawn.status, 0) << drawn.err;
        folder.write("cell.png", drawn.out);
        const RunResult same = run_shell(
            python + " -c \"import io, zipfile, xml.etree.ElementTree as ET\nfrom PIL import Image\n"
                     "z = zipfile.ZipFile('d.ora')\n"
                     "src = [e.get('src') for e in ET.fromstring(z.read('stack.xml')).iter('layer') if e.get('name') == '" +
                std::string(l.layer) + "'][0]\n"
                "def rgba(i):\n    return [p if p[3] else (0, 0, 0, 0) for p in i.convert('RGBA').getdata()]\n"
                "print(rgba(Image.open(io.BytesIO(z.read(src)))) == rgba(Image.open('cell.png')))\"",
            folder.path);
        EXPECT_EQ(same.out, "True\n") << same.err;
    }
}

TEST(PixsetLayers, TheSamePageGivesTheSameBytesFromAFolderOrAnArchive)
{
    TempFolder folder;
    copy_doll(folder.path);
    ASSERT_EQ(run_program(PIXSET_PATH, {"-O", "one.ora", "doll.cnf"}, folder.path).status, 0);
    ASSERT_EQ(run_program(PIXSET_PATH, {"-O", "two.ora", "doll.cnf"}, folder.path).status, 0);
    std::vector<LzhMember> members;
    for (const auto& entry : fs::directory_iterator(fs::path(SOURCE_DIR) / "examples" / "doll"))
        members.push_back({entry.path().filename().string(), read_file(entry.path())});
    folder.write("doll.lzh", lzh_archive(members));
    ASSERT_EQ(run_program(PIXSET_PATH, {"-O", "three.ora", "doll.lzh"}, folder.path).status, 0);
    const std::string one = folder.read("one.ora");
    EXPECT_EQ(one.substr(30, 24), "mimetypeimage/openraster");
    EXPECT_SAME_BYTES(folder.read("two.ora"), one);
    EXPECT_SAME_BYTES(folder.read("three.ora"), one);
}

TEST(PixsetLayers, AFailedRunLeavesTheOldFile)
{
    run_program_cases(PIXSET_PATH, {
        {"a cell missing", {"-O", "d.ora", "s.cnf"}, "", "", message("s.cnf line 3: ``b.cel'' open error!"), 255,
         {{"s.cnf", "%c.kcf\n#0 a.cel\n#0 b.cel\n$0 0,0\n"}}},
        {"onto the .cnf", {"-O", "s.cnf", "s.cnf"}, "", "", message("``s.cnf'' is the input or the output!"), 255},
        {"onto a cell of the set", {"-O", "a.cel", "s.cnf"}, "", "", message("``a.cel'' is the input or the output!"), 255},
        {"onto its colour file, by another path", {"-O", "./c.kcf", "s.cnf"}, "", "",
         message("``./c.kcf'' is the input or the output!"), 255},
        {"into no folder", {"-O", "none/d.ora", "s.cnf"}, "", "", message("``none/d.ora'' open error!"), 255},
        {"no such page", {"-O", "d.ora", "-s", "3", "s.cnf"}, "", "", message("no page 3 in ``s.cnf''!"), 255},
    }, {{"c.kcf", kcf24({{1, 2, 3}, {4, 5, 6}})}, {"a.cel", cel_header(8, 1, 1, 0, 0) + bytes({1})},
        {"s.cnf", "%c.kcf\n#0 a.cel\n$0 0,0\n"}, {"d.ora", "old"}});
    TempFolder folder;
    folder.write("s.cnf", "%c.kcf\n#0 a.cel\n$0 0,0\n");
    folder.write("c.kcf", kcf24({{1, 2, 3}, {4, 5, 6}}));
    folder.write("a.cel", cel_header(8, 1, 1, 0, 0) + bytes({1}));
    for (const char* file : {"a.cel", "c.kcf"}) {
        EXPECT_EQ(run_program(PIXSET_PATH, {"-O", file, "s.cnf"}, folder.path).status, 255) << file;
        EXPECT_EQ(folder.read("a.cel"), cel_header(8, 1, 1, 0, 0) + bytes({1}));
        EXPECT_EQ(folder.read("c.kcf"), kcf24({{1, 2, 3}, {4, 5, 6}}));
    }
    folder.write("d.ora", "old");
    folder.write("a.cel", cel_header(8, 1, 1, 0, 0));  // cut short
    EXPECT_EQ(run_program(PIXSET_PATH, {"-O", "d.ora", "s.cnf"}, folder.path).status, 255);
    EXPECT_EQ(folder.read("d.ora"), "old");
    EXPECT_EQ(folder.read("s.cnf"), "%c.kcf\n#0 a.cel\n$0 0,0\n");
}

// Moves one layer of an OpenRaster file: python3 move_layer.py IN OUT NAME DX DY adds DX and
// DY to the x and y of the stack.xml entry named NAME, every other entry copied as it is
// (mimetype first and stored).
const char* const move_layer = R"py(
import re, sys, zipfile
source, target, name, dx, dy = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
def shift(m):
    return '%s x="%d" y="%d"' % (m.group(1), int(m.group(2)) + dx, int(m.group(3)) + dy)
with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, 'w') as new:
    for entry in old.infolist():
        data = old.read(entry)
        if entry.filename == 'stack.xml':
            text, n = re.subn(r'(name="%s" src="[^"]*") x="(-?\d+)" y="(-?\d+)"' % re.escape(name), shift,
                              data.decode())
            assert n == 1, name
            data = text.encode()
        new.writestr(entry, data)
)py";

// Krita opens pixset's OpenRaster file of each of the doll's pages and saves it again (each
// layer cropped to its visible pixels, its own names for the pictures, its own stack.xml):
// -u of Krita's file gives every cell back byte for byte, each cell's line saying unchanged.
// A layer moved before Krita's re-save comes back as that move of its object: -n names it and
// writes nothing, -M writes the .cnf with that one position changed (page 1's on its
// continuation line, CR LF kept), every cell still as it was. Krita runs once, HOME a folder
// of the test's own, so that its settings are its own and nothing of the user's is touched.
TEST(PixsetLayers, KritaReSavesFoldBackExactlyAndAMovedLayerAsItsMove)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("krita") || !have_tool("xvfb-run"))
        GTEST_SKIP() << "Krita (and xvfb-run) not installed: the re-save through Krita is not tried";
    if (!have_tool("python3"))
        GTEST_SKIP() << "no python3: no layer is moved";
    TempFolder folder;
    copy_doll(folder.path);
    folder.write("move_layer.py", move_layer);
    fs::create_directory(folder.path / "home");
    const std::string cnf = folder.read("doll.cnf");
    const char* const cells[] = {"body.cel", "dress.cel", "shirt.cel", "veil.cel"};
    std::vector<std::string> before;
    for (const char* cell : cells)
        before.push_back(folder.read(cell));
    const struct {
        const char* page;
        const char* unchanged;
        const char* layer;
        const char* dx;
        const char* dy;
        const char* move;
        const char* line;
        const char* moved_line;
    } pages[] = {
        {"0", "veil.cel: unchanged\nSHIRT.CEL: unchanged\nbody.cel: unchanged\n", "#1 SHIRT.CEL", "-4", "2",
         "#1: moved by -4,2 to 16,10 on page 0\n", "$0 20,8 20,8 * 20,8\r\n", "$0 20,8 16,10 * 20,8\r\n"},
        {"1", "veil.cel: unchanged\nDress.Cel: unchanged\nbody.cel: unchanged\n", "#3 veil.cel", "3", "-5",
         "#3: moved by 3,-5 to 25,5 on page 1\n", "  20,8 22,10\r\n", "  20,8 25,5\r\n"},
    };
    std::string exports;
    for (const auto& p : pages) {
        const std::string s = p.page;
        ASSERT_EQ(run_program(PIXSET_PATH, {"-O", "p" + s + ".ora", "-s", s, "doll.cnf"}, folder.path).status, 0);
        const RunResult moved = run_shell(std::string("python3 move_layer.py p") + s + ".ora m" + s + ".ora '" +
                                              p.layer + "' " + p.dx + " " + p.dy,
                                          folder.path);
        ASSERT_EQ(moved.status, 0) << moved.err;
        exports += "krita --export --export-filename k" + s + ".ora p" + s + ".ora || exit 1; ";
        exports += "krita --export --export-filename km" + s + ".ora m" + s + ".ora || exit 1; ";
    }
    const RunResult saved = run_shell(under_xvfb(exports), folder.path);
    if (saved.status != 0 && display_lost(saved.out))
        GTEST_SKIP() << "Krita never reached its display under xvfb-run";
    ASSERT_EQ(saved.status, 0) << saved.out;
    const std::string screen = "screen: the screen layer, left alone\n";
    for (const auto& p : pages) {
        const std::string s = p.page;
        SCOPED_TRACE("page " + s);
        ASSERT_TRUE(folder.exists("k" + s + ".ora") && folder.exists("km" + s + ".ora")) << saved.out;
        EXPECT_NE(folder.read("k" + s + ".ora"), folder.read("p" + s + ".ora"));
        const RunResult folded = run_program(PIXSET_PATH, {"-u", "k" + s + ".ora", "-s", s, "doll.cnf"}, folder.path);
        EXPECT_EQ(folded.out, p.unchanged + screen);
        EXPECT_EQ(folded.err, "");
        EXPECT_EQ(folded.status, 0);
        const RunResult named = run_program(PIXSET_PATH, {"-u", "km" + s + ".ora", "-s", s, "-n", "doll.cnf"}, folder.path);
        EXPECT_EQ(named.out, p.unchanged + std::string(p.move) + screen);
        EXPECT_EQ(named.err, "");
        EXPECT_EQ(named.status, 0);
        EXPECT_EQ(folder.read("doll.cnf"), cnf);
        const RunResult written = run_program(PIXSET_PATH, {"-u", "km" + s + ".ora", "-s", s, "-M", "doll.cnf"}, folder.path);
        EXPECT_EQ(written.out, p.unchanged + std::string(p.move) + screen + "doll.cnf: page " + s + ": 1 position written\n");
        EXPECT_EQ(written.err, "");
        EXPECT_EQ(written.status, 0);
        std::string moved_cnf = cnf;
        ASSERT_NE(moved_cnf.find(p.line), std::string::npos);
        moved_cnf.replace(moved_cnf.find(p.line), std::string(p.line).size(), p.moved_line);
        EXPECT_EQ(folder.read("doll.cnf"), moved_cnf);
        folder.write("doll.cnf", cnf);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_SAME_BYTES(folder.read(cells[i]), before[i]) << cells[i];
    }
}

}  // namespace
