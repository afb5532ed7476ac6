// pixset -N: a new set from a layered drawing, from pixset -O's file of the example doll and
// from one that Python's zipfile and Pillow build as an editor would (a background, a group, a
// hidden layer, a layer partly off the canvas, names that clash or name a device). The new set
// lists without a problem and draws what the merged picture shows; every refusal and every
// damaged prefix of the file writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/platform.h"
#include "pixset/new_set.h"
#include "kiss_bytes.h"
#include "pixset_fixtures.h"
#include "program_cases.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// Runs pixset in a temporary folder and holds its output, error text, exit status and written
// files against fixed expectations; one loop calls make_set_from_layers in-process instead. Python
// scripts kept as strings make the drawings and compare two pictures as RGB, so the tests that
// need them skip where Pillow is missing. A drawing has to exist before -N reads it, and -N takes
// only a new or empty folder, so successful runs within a test each get a folder of their own
// while refused runs can share the name "new". Expected errors are written as bare text and framed
// here as the program prints them.
std::string message(const std::string& text)
{
    return framed("pixset", text);
}

// Builds drawing.ora as an editor saves one: a white background, a group "arms" of two
// layers, a hidden layer, two layers called "hair", one called CON, one partly off the
// canvas, every pixel opaque or transparent; mergedimage.png the visible layers composed.
const char* const make_drawing = R"(
import io, sys, zipfile
from PIL import Image
W, H = 40, 30
def layer(w, h, color, holes=False):
    image = Image.new('RGBA', (w, h), color + (255,))
    if holes:
        for x in range(0, w, 2):
            image.putpixel((x, 0), (0, 0, 0, 0))
    return image
layers = [  # top first: name, x, y, image, visible, group
    ('hair', 3, 2, layer(6, 4, (90, 40, 10), True), True, None),
    ('hair', 20, 2, layer(5, 3, (90, 40, 10)), True, None),
    ('CON', -3, 20, layer(8, 4, (1, 2, 3)), True, None),
    ('left arm', 2, 10, layer(3, 9, (250, 200, 180)), True, 'arms'),
    ('right arm', 30, 10, layer(3, 9, (250, 200, 181)), True, 'arms'),
    ('ghost', 0, 0, layer(40, 30, (255, 0, 0)), False, None),
    ('body', 8, 8, layer(20, 20, (20, 60, 200), True), True, None),
    ('Background', 0, 0, layer(W, H, (255, 255, 255)), True, None),
]
merged = Image.new('RGBA', (W, H))
for name, x, y, image, visible, group in reversed(layers):
    if visible:
        merged.alpha_composite(image, (max(x, 0), max(y, 0)), (max(-x, 0), max(-y, 0)))
def png(image):
    out = io.BytesIO()
    image.save(out, 'PNG')
    return out.getvalue()
stack, group_open = ['<?xml version="1.0" encoding="UTF-8"?>', '<image w="%d" h="%d">' % (W, H), '<stack>'], None
z = zipfile.ZipFile(sys.argv[1], 'w')
z.writestr('mimetype', 'image/openraster')
for i, (name, x, y, image, visible, group) in enumerate(layers):
    if group != group_open:
        if group_open:
            stack.append('</stack>')
        if group:
            stack.append('<stack name="%s">' % group)
        group_open = group
    stack.append('<layer name="%s" src="data/%d.png" x="%d" y="%d" visibility="%s"/>' %
                 (name, i, x, y, 'visible' if visible else 'hidden'))
    z.writestr('data/%d.png' % i, png(image), zipfile.ZIP_DEFLATED)
stack += ['</stack>', '</image>']
z.writestr('stack.xml', '\n'.join(stack), zipfile.ZIP_DEFLATED)
z.writestr('mergedimage.png', png(merged.convert('RGB')))
z.close()
)";

// Prints "same" when a.png and b.png show the same pixels, else how many differ and their box.
const char* const compare = R"(
import sys
from PIL import Image
a, b = Image.open(sys.argv[1]).convert('RGB'), Image.open(sys.argv[2]).convert('RGB')
d = [(x, y) for y in range(a.size[1]) for x in range(a.size[0]) if a.getpixel((x, y)) != b.getpixel((x, y))]
print('same' if a.size == b.size and not d else '%d differ in %d,%d..%d,%d' % (len(d),
      min(p[0] for p in d), min(p[1] for p in d), max(p[0] for p in d), max(p[1] for p in d)))
)";

// Checks the new set three ways: by the report on standard output, by the exact text of the .cnf,
// and by drawing the page and comparing it with the picture the drawing itself carries. The last
// would catch a wrong offset or stacking order that the first two state consistently but wrongly.
TEST(PixsetNewSet, ALayeredDrawingBecomesASetThatDrawsItsMergedPicture)
{
    const std::string& python = pillow_python();
    // GTEST_SKIP returns from the test, so nothing below runs with an empty interpreter name.
    if (python.empty())
        GTEST_SKIP() << "no python3 with Pillow: no drawing is made";
    TempFolder folder;
    folder.write("make.py", make_drawing);
    folder.write("compare.py", compare);
    ASSERT_EQ(run_shell(python + " make.py drawing.ora", folder.path).status, 0);
    const RunResult made = run_program(PIXSET_PATH, {"-N", "new", "drawing.ora"}, folder.path);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    // CON is 8 wide at x -3, so its 3 columns left of the canvas are cut and it becomes 5 x 4 at
    // 0,20. The two arms share object 3 because they stand in one group, which leaves 5 objects
    // for 6 cells. The 6 colours are white, the hair's, CON's, the body's and one for each arm:
    // 250,200,180 and 250,200,181 must not be merged. The hidden layer's red is not counted.
    EXPECT_EQ(made.out,
              "layer ``hair'': hair.cel, object 0, 6 x 4 at 3,2\n"
              "layer ``hair'': hair1.cel, object 1, 5 x 3 at 20,2\n"
              "layer ``CON'': con1.cel, object 2, 5 x 4 at 0,20\n"
              "layer ``left arm'': leftarm.cel, object 3, 3 x 9 at 2,10\n"
              "layer ``right arm'': rightarm.cel, object 3, 3 x 9 at 30,10\n"
              "layer ``ghost'': hidden, left out\n"
              "layer ``body'': body.cel, object 4, 20 x 20 at 8,8\n"
              "layer ``Background'': the screen, colour #ffffff\n"
              "new/drawing.cnf: 6 cells of 5 objects, drawing.kcf of 6 colours\n");
    // The $0 line has one position per object, not per cell: object 3 gets 2,10, the left arm's
    // corner. The right arm belongs at 30,10, and its 28 pixels further right do not show in this
    // file, so only the drawn page below proves them.
    EXPECT_EQ(folder.read("new/drawing.cnf"),
              "; made by pixset -N from drawing.ora\n(40,30)\n%drawing.kcf\n"
              "#0 hair.cel ; hair\n#1 hair1.cel ; hair\n#2 con1.cel ; CON\n#3 leftarm.cel ; left arm\n"
              "#3 rightarm.cel ; right arm\n#4 body.cel ; body\n$0 3,2 20,2 0,20 2,10 8,8\n");
    const RunResult listed = run_program(PIXSET_PATH, {"-l", "new/drawing.cnf"}, folder.path);
    EXPECT_EQ(listed.status, 0) << listed.out;
    EXPECT_NE(listed.out.find("problems: none\n"), std::string::npos);
    folder.write("drawn.png", run_program(PIXSET_PATH, {"-s", "0", "-p", "new/drawing.cnf"}, folder.path).out);
    // Takes the reference out of the archive itself, so the page is compared with what the
    // drawing's maker composed and not with anything pixset wrote. The depth loop below uses
    // merged.png again.
    ASSERT_EQ(run_shell(python + " -c \"import zipfile; open('merged.png', 'wb').write(zipfile.ZipFile('drawing.ora').read('mergedimage.png'))\"",
                        folder.path).status, 0);
    EXPECT_EQ(run_shell(python + " compare.py drawn.png merged.png", folder.path).out, "same\n");
    // In 4 and 32 bits alike; a 4-bit cell is the 8-bit one's indices.
    for (const char* depth : {"4", "32"}) {
        // Names the depth in a failure, since both rounds run the same lines. Each round has its
        // own folder, new4 or new32, because -N refuses one that already holds a set; drawn.png is
        // simply overwritten.
        SCOPED_TRACE(depth);
        const std::string dir = std::string("new") + depth;
        ASSERT_EQ(run_program(PIXSET_PATH, {"-N", dir, "-d", depth, "drawing.ora"}, folder.path).status, 0);
        EXPECT_EQ(run_program(PIXSET_PATH, {"-l", dir + "/drawing.cnf"}, folder.path).status, 0);
        folder.write("drawn.png", run_program(PIXSET_PATH, {"-p", dir + "/drawing.cnf"}, folder.path).out);
        EXPECT_EQ(run_shell(python + " compare.py drawn.png merged.png", folder.path).out, "same\n");
    }
}

// A round trip: -O turns the doll's page into layers, -N turns these into a set, and the new set's
// page is held against page.png, drawn from the doll before.
TEST(PixsetNewSet, TheDollsLayersComeBackAsASetOfTheSamePage)
{
    const std::string& python = pillow_python();
    if (python.empty())
        GTEST_SKIP() << "no python3 with Pillow: the pictures are not compared";
    TempFolder folder;
    copy_doll(folder.path);
    folder.write("compare.py", compare);
    ASSERT_EQ(run_program(PIXSET_PATH, {"-O", "doll.ora", "doll.cnf"}, folder.path).status, 0);
    folder.write("page.png", run_program(PIXSET_PATH, {"-p", "doll.cnf"}, folder.path).out);
    const RunResult made = run_program(PIXSET_PATH, {"-N", "new", "doll.ora"}, folder.path);
    ASSERT_EQ(made.status, 0) << made.err;
    // Objects are numbered afresh from the top layer down, so the doll's #3, #1 and #0 become 0, 1
    // and 2. At the default 8 bits a pixel is either shown or not, so 72 + 194 = 266 of the veil's
    // 30 x 11 = 330 pixels lose their partial alpha, and the report has to say so.
    EXPECT_EQ(made.out,
              "layer ``#3 veil.cel'': veil.cel, object 0, 30 x 11 at 25,9; of partial alpha 72 pixels made "
              "opaque, 194 transparent\n"
              "layer ``#1 SHIRT.CEL'': shirt.cel, object 1, 32 x 22 at 24,36\n"
              "layer ``#0 body.cel'': body.cel, object 2, 32 x 92 at 24,12\n"
              "layer ``screen'': the screen, colour #ccddff\n"
              "new/doll.cnf: 3 cells of 3 objects, doll.kcf of 10 colours\n");
    EXPECT_EQ(run_program(PIXSET_PATH, {"-l", "new/doll.cnf"}, folder.path).status, 0);
    // 8 bits: exact but where the translucent veil lies; 32 bits: exact.
    folder.write("drawn.png", run_program(PIXSET_PATH, {"-p", "new/doll.cnf"}, folder.path).out);
    const std::string differ = run_shell(python + " compare.py drawn.png page.png", folder.path).out;
    // The pages must differ here; equal ones would mean the veil's partial alpha was never in
    // play, and the bounds below would prove nothing.
    EXPECT_NE(differ, "same\n");
    int n = 0;
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    // All five numbers have to be read before the box is judged; with fewer, the zeros set above
    // would stand in for real bounds.
    ASSERT_EQ(std::sscanf(differ.c_str(), "%d differ in %d,%d..%d,%d", &n, &x0, &y0, &x1, &y1), 5) << differ;
    // The veil is 30 x 11 at 25,9, so it covers x 25 to 54 and y 9 to 19. The box is inclusive,
    // hence the strict comparison with 55 and 20.
    EXPECT_TRUE(x0 >= 25 && y0 >= 9 && x1 < 55 && y1 < 20) << differ;
    // Here the PNG files are compared byte for byte, without Python, as the same program writes
    // both.
    ASSERT_EQ(run_program(PIXSET_PATH, {"-N", "deep", "-d", "32", "doll.ora"}, folder.path).status, 0);
    EXPECT_SAME_BYTES(run_program(PIXSET_PATH, {"-p", "deep/doll.cnf"}, folder.path).out, folder.read("page.png"));
    // With the doll's own colour file: copied as it is, its entries used.
    const RunResult given = run_program(PIXSET_PATH, {"-N", "given", "-d", "32", "-c", "body.kcf", "doll.ora"}, folder.path);
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_SAME_BYTES(folder.read("given/body.kcf"), folder.read("body.kcf"));
}

// Tries refusals that come from the arguments, the files named and the colours, then archives cut
// short: four lengths through the program for the message, and each length in-process for the
// fault.
TEST(PixsetNewSet, ARefusalWritesNothing)
{
    TempFolder folder;
    copy_doll(folder.path);
    ASSERT_EQ(run_program(PIXSET_PATH, {"-O", "doll.ora", "doll.cnf"}, folder.path).status, 0);
    const std::string ora = folder.read("doll.ora");
    fs::create_directory(folder.path / "full");
    folder.write("full/x", "");
    // Has the doll's screen colour #ccddff and white but not the shirt's #22bb55, so the -c case
    // fails over a missing colour and not over an unreadable file.
    folder.write("two.kcf", kcf24({{204, 221, 255}, {255, 255, 255}}));
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"a folder not empty", {"-N", "full", "doll.ora"}, "``full'' is not an empty folder: a new set goes into an empty or new one!"},
        {"no .ora", {"-N", "new", "none.ora"}, "``none.ora'' open error!"},
        {"a .cnf", {"-N", "new", "doll.cnf"}, "``doll.cnf'' is no archive that reads whole: damaged or cut short!"},
        {"depth 16", {"-N", "new", "-d", "16", "doll.ora"}, "bad depth ``16'': cells are 4, 8 or 32 bits!"},
        {"standard input", {"-N", "new"}, "-N needs the OpenRaster file to read, not standard input!"},
        {"a colour not in -c", {"-N", "new", "-c", "two.kcf", "doll.ora"},
         "``doll.ora'': layer ``#1 SHIRT.CEL'' shows #22bb55 at 24,36, which is no colour of ``two.kcf'''s group 0!"},
        {"no -c file", {"-N", "new", "-c", "none.kcf", "doll.ora"}, "``none.kcf'' open error!"},
    };
    // The cases share one folder and nearly all name "new" as the target, so a folder left by one
    // would also show up in the checks of those after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = run_program(PIXSET_PATH, c.args, folder.path);
        EXPECT_EQ(run.err, message(c.err));
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 255);
        EXPECT_FALSE(fs::exists(folder.path / "new"));
    }
    // The refused non-empty folder must keep what it held; the check for "new" in the loop says
    // nothing about it.
    EXPECT_TRUE(fs::exists(folder.path / "full" / "x"));
    // Every prefix of the file: refused with the container's message, no folder made.
    const std::string damaged = message("``cut.ora'' is no archive that reads whole: damaged or cut short!");
    // No bytes at all, a few, half, and all but the last one. A ZIP archive's directory stands at
    // its end, so even the shortest cut reaches it.
    for (size_t n : {size_t(0), size_t(40), ora.size() / 2, ora.size() - 1}) {
        folder.write("cut.ora", ora.substr(0, n));
        const RunResult run = run_program(PIXSET_PATH, {"-N", "new", "cut.ora"}, folder.path);
        EXPECT_EQ(run.err, damaged) << n;
        EXPECT_FALSE(fs::exists(folder.path / "new")) << n;
    }
    // Both strings are held outside the loop because the call below is given only their c_str()
    // pointers, which must stay valid while it runs.
    const std::string cut = (folder.path / "cut.ora").string();
    const std::string dir = (folder.path / "new").string();
    // Stops one short of the full size, since the whole file is a good archive and would be
    // accepted. Calling the function directly spares a program start for each length.
    for (size_t n = 0; n < ora.size(); ++n) {
        folder.write("cut.ora", ora.substr(0, n));
        // One object serves all rounds, so it may still hold what an earlier round left; only the
        // returned fault is checked.
        static NewSetFailure failure;
        FILE* out = temporary_stream();
        const Fault fault = make_set_from_layers({dir.c_str(), 8, nullptr, cut.c_str()}, out, &failure);
        // The position has to be read while the stream is open; 0 means no report was begun. The
        // stream is closed before the assertions, because a failing ASSERT returns at once and
        // would leave it open.
        const long said = std::ftell(out);
        std::fclose(out);
        ASSERT_EQ(fault, Fault::archive_damaged) << n;
        ASSERT_EQ(said, 0) << n;
        ASSERT_FALSE(fs::exists(dir)) << n;
    }
}

// The script draws 300 opaque pixels, no two alike: pixel 255 is (255, 0, 7) and pixel 256 is (0,
// 1, 7). That is over the limit of both 8 and 4 bits. Its layer gives no x, y or visibility, and
// the last run shows that such a layer is accepted.
TEST(PixsetNewSet, TooManyColoursForTheDepthAreRefused)
{
    const std::string& python = pillow_python();
    if (python.empty())
        GTEST_SKIP() << "no python3 with Pillow: no drawing is made";
    TempFolder folder;
    folder.write("make.py", R"(
import io, sys, zipfile
from PIL import Image
image = Image.new('RGBA', (300, 1))
for x in range(300):
    image.putpixel((x, 0), (x % 256, x // 256, 7, 255))
out = io.BytesIO()
image.save(out, 'PNG')
z = zipfile.ZipFile(sys.argv[1], 'w')
z.writestr('mimetype', 'image/openraster')
z.writestr('stack.xml', '<image w="300" h="1"><stack><layer name="wide" src="a.png"/></stack></image>')
z.writestr('a.png', out.getvalue())
)");
    ASSERT_EQ(run_shell(python + " make.py many.ora", folder.path).status, 0);
    // The limits are one below the number of values an index can take: 255 of 256 at 8 bits, 15 of
    // 16 at 4 bits.
    EXPECT_EQ(run_program(PIXSET_PATH, {"-N", "new", "many.ora"}, folder.path).err,
              message("``many.ora'': the layers show more than 255 colours, the most a 8-bit cell holds: give -d 32!"));
    EXPECT_EQ(run_program(PIXSET_PATH, {"-N", "new", "-d", "4", "many.ora"}, folder.path).err,
              message("``many.ora'': the layers show more than 15 colours, the most a 4-bit cell holds: give -d 8 or -d 32!"));
    // Has to come before the last run, which succeeds and makes this very folder.
    EXPECT_FALSE(fs::exists(folder.path / "new"));
    EXPECT_EQ(run_program(PIXSET_PATH, {"-N", "new", "-d", "32", "many.ora"}, folder.path).status, 0);
}

}  // namespace
