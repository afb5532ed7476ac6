// pixspill -p: the indexed PNG of a 4- or 8-bit cell (every index kept, the rendered group as
// its palette, entry 0 transparent, the margin index 0), the RGBA PNG of a 32-bit cell, its
// failures, and what outside readers make of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kiss_bytes.h"
#include "pixspill_fixtures.h"
#include "png_support.h"
#include "program_cases.h"
#include "run_program.h"

namespace fs = std::filesystem;
using namespace spill;
using pngtest::decode;
using pngtest::Decoded;
using pngtest::Form;

namespace {

// 20 colours, all different, so that a 4-bit cell shows the first 16 and an 8-bit one more.
std::vector<Color> twenty_colors()
{
    std::vector<Color> colors;
    for (int i = 0; i < 20; ++i)
        colors.push_back({i * 12 + 3, 250 - i * 11, (i * 37) % 256});
    return colors;
}

// Pixel values 0..n-1 over a width x height cell, changing along rows and columns.
std::vector<int> pattern(unsigned width, unsigned height, int n)
{
    std::vector<int> values;
    for (unsigned p = 0; p < width * height; ++p)
        values.push_back(static_cast<int>((p * 7 + p / width) % unsigned(n)));
    return values;
}

// The cell with its rows stored at its depth (4 or 8).
std::string palette_cell(int bits, unsigned width, unsigned height, unsigned x, unsigned y,
                         const std::vector<int>& values)
{
    std::string cell = cel_header(bits, width, height, x, y);
    for (unsigned row = 0; row < height; ++row) {
        const std::vector<int> part(values.begin() + row * width, values.begin() + (row + 1) * width);
        cell += bits == 4 ? indices4(part) : indices8(part);
    }
    return cell;
}

// The picture's indices: margin 0 at the top and left, then the cell's values.
std::string picture_indices(unsigned width, unsigned height, unsigned x, unsigned y,
                            const std::vector<int>& values)
{
    std::string indices;
    for (unsigned row = 0; row < y + height; ++row)
        for (unsigned column = 0; column < x + width; ++column)
            indices += char(row < y || column < x ? 0 : values[(row - y) * width + column - x]);
    return indices;
}

struct IndexedCase {
    const char* what;
    int bits;
    unsigned width, height, x, y;
    std::vector<std::string> args;  // before the cell's name
    unsigned first_color;           // the palette's entry 0 is colour first_color of the file
};

// The cell's PNG holds its indices at the cell's depth, the table from the group -g names
// (black past the colour file's colours) and a tRNS of one entry that makes 0 transparent.
TEST(PixspillPng, IndexedPngKeepsEveryIndex)
{
    const std::vector<IndexedCase> cases = {
        {"4 bits with an offset", 4, 6, 3, 2, 1, {"-p"}, 0},
        {"4 bits, odd width at an odd offset", 4, 5, 2, 3, 2, {"-p"}, 0},
        {"4 bits, odd width, no offset", 4, 7, 2, 0, 0, {"-p"}, 0},
        {"4 bits, -i leaves the offset out", 4, 5, 2, 3, 2, {"-p", "-i"}, 0},
        {"8 bits: 256 entries, 20 set", 8, 9, 4, 1, 3, {"-p"}, 0},
        {"8 bits from group 1 (4 colours a group)", 8, 4, 4, 0, 1, {"-g", "1", "-p"}, 4},
    };
    const std::vector<Color> colors = twenty_colors();
    for (const IndexedCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const bool grouped = c.args[0] == "-g";
        folder.write("col.kcf", grouped ? kcf_header(24, 4, 5) + rgb_bytes(colors) : kcf24(colors));
        const std::vector<int> values = pattern(c.width, c.height, c.bits == 4 ? 16 : 20 - int(c.first_color));
        folder.write("a.cel", palette_cell(c.bits, c.width, c.height, c.x, c.y, values));
        std::vector<std::string> args = c.args;
        args.push_back("a.cel");
        const RunResult run = run_spill(folder, args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");

        const bool offset = std::find(c.args.begin(), c.args.end(), "-i") == c.args.end();
        const unsigned x = offset ? c.x : 0;
        const unsigned y = offset ? c.y : 0;
        const Decoded png = decode(run.out, Form::indices);
        ASSERT_EQ(png.fault, PngFault::none);
        EXPECT_EQ(png.info.color_type, PngColorType::indexed);
        EXPECT_EQ(png.info.bit_depth, c.bits);
        EXPECT_FALSE(png.info.interlaced);
        EXPECT_EQ(png.info.width, x + c.width);
        EXPECT_EQ(png.info.height, y + c.height);
        EXPECT_SAME_BYTES(png.pixels, picture_indices(c.width, c.height, x, y, values));
        const int entries = c.bits == 4 ? 16 : 256;
        ASSERT_EQ(png.info.palette.count, entries);
        for (int k = 0; k < entries; ++k) {
            const unsigned at = c.first_color + unsigned(k);
            const Color want = at < colors.size() ? colors[at] : black;
            const Rgb got = png.info.palette.colors[k];
            EXPECT_EQ(rgb_bytes({{got.red, got.green, got.blue}}), rgb_bytes({want})) << "entry " << k;
            EXPECT_EQ(png.info.palette.alpha[k], k == 0 ? 0 : 255) << "entry " << k;
        }
    }
}

// The stored rows of a 4-bit PNG of odd width end in a padding half-byte of 0, whatever the
// cell's row holds there; PNG's own bytes (inflated, each row after its filter byte), so that a
// reader that drops the padding cannot hide it.
TEST(PixspillPng, TheLastHalfByteOfAnOddRowIsZero)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    folder.write("col.kcf", kcf24(twenty_colors()));
    const struct {
        const char* what;
        std::string cell;
        std::string rows;  // inflated IDAT, as hex
    } cases[] = {
        {"no offset", cel_header(4, 3, 2, 0, 0) + bytes({0x12, 0x3F, 0x45, 0x6F}), "001230004560"},
        {"an odd offset", cel_header(4, 2, 1, 1, 0) + bytes({0x12}), "000120"},
        {"an even offset", cel_header(4, 1, 1, 2, 0) + bytes({0x7F}), "000070"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("a.cel", c.cell);
        const RunResult run = run_shell(std::string("'") + PIXSPILL_PATH +
                                            "' -p a.cel | python3 -c 'import sys, zlib\n"
                                            "d = sys.stdin.buffer.read(); i = 8; z = b\"\"\n"
                                            "while i < len(d):\n"
                                            "    n = int.from_bytes(d[i:i + 4], \"big\")\n"
                                            "    z += d[i + 8:i + 8 + n] if d[i + 4:i + 8] == b\"IDAT\" else b\"\"\n"
                                            "    i += 12 + n\n"
                                            "print(zlib.decompress(z).hex())'",
                                        folder.path);
        EXPECT_EQ(run.out, c.rows + "\n") << run.err;
    }
}

// A 32-bit cell: colours and alpha as stored, translucent ones too, the margin transparent
// black; no colour file is needed.
TEST(PixspillPng, ColourCellIsRgba)
{
    const std::string cell = cel_header(32, 2, 2, 1, 1, 33) + bgra({10, 20, 30}, 255) +
                             bgra({40, 50, 60}, 0) + bgra({70, 80, 90}, 128) + bgra({1, 2, 3}, 7);
    TempFolder folder;
    folder.write("a.cel", cell);
    const RunResult run = run_spill(folder, {"-p", "a.cel"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Decoded png = decode(run.out);
    ASSERT_EQ(png.fault, PngFault::none);
    EXPECT_EQ(png.info.color_type, PngColorType::rgba);
    EXPECT_EQ(png.info.bit_depth, 8);
    const std::string clear = bytes({0, 0, 0, 0});
    EXPECT_SAME_BYTES(png.pixels, clear + clear + clear +
                                      clear + bytes({10, 20, 30, 255, 40, 50, 60, 0}) +
                                      clear + bytes({70, 80, 90, 128, 1, 2, 3, 7}));
}

// -p is one of the output forms: the last of -a, -b, -t and -p wins.
TEST(PixspillPng, LastFormWins)
{
    const std::string cell = bytes({2, 0, 1, 0, 0x12});
    const Files files = {{"col.kcf", kcf24(four_colors)}, {"a.cel", cell}};
    TempFolder folder;
    for (const auto& [file, bytes] : files)
        folder.write(file, bytes);
    const std::string png = run_spill(folder, {"-p", "a.cel"}).out;
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    run_cases({
        {"-t then -p", {"-t", "-p", "a.cel"}, "", png, "", 0},
        {"-a then -p", {"-a", "-p", "a.cel"}, "", png, "", 0},
        {"-p then -b", {"-p", "-b", "a.cel"}, "", ppm_head("P6", four_colors, 2, 1) + raw_pixels(four_colors, {1, 2}), "", 0},
        {"-p then -t", {"-p", "-t", "a.cel"}, "", pam_head(four_colors, 2, 1) + pam_pixels(four_colors, {1, 2}), "", 0},
    }, files);
}

// Failures are those of the other forms, and what went out stays: a cut cell leaves the PNG's
// start; a picture no PNG here holds fails before anything is written.
TEST(PixspillPng, Failures)
{
    PIX_NEEDS_POSIX("a device that is always full (/dev/full)");
    const std::string whole = palette_cell(8, 4, 40, 0, 0, pattern(4, 40, 4));
    const std::string wide = cel_header(8, 65535, 1, 1, 0) + std::string(65535, '\1');
    TempFolder folder;
    folder.write("col.kcf", kcf24(four_colors));
    folder.write("cut.cel", whole.substr(0, whole.size() - 10));
    folder.write("wide.cel", wide);
    folder.write("empty.cel", cel_header(8, 0, 3, 0, 0));

    const RunResult cut = run_spill(folder, {"-p", "cut.cel"});
    EXPECT_EQ(cut.err, message("pixel read error!") + message("``cut.cel'' convert error!"));
    EXPECT_EQ(cut.status, 255);
    EXPECT_EQ(cut.out.substr(0, 8), "\x89PNG\r\n\x1a\n") << "the PNG's start stays on standard output";
    EXPECT_NE(decode(cut.out).fault, PngFault::none);

    const std::string header_failed = message("cell header error!");
    expect_run(run_spill(folder, {"-p", "wide.cel"}), "", header_failed + message("``wide.cel'' convert error!"), 255);
    expect_run(run_spill(folder, {"-p", "empty.cel"}), "", header_failed + message("``empty.cel'' convert error!"), 255);
    // Without its offset the widest cell fits.
    const RunResult alone = run_spill(folder, {"-p", "-i", "wide.cel"});
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(decode(alone.out, Form::indices).pixels, std::string(65535, '\1'));

    folder.write("a.cel", whole);
    RunOptions full;
    full.stdout_path = "/dev/full";
    expect_run(run_program(PIXSPILL_PATH, {"-p", "a.cel"}, folder.path, full), "",
               message("``a.cel'' convert error!"), 255);
}

// The PNGs of the example cells and of a few fixtures, for the outside readers.
struct Example {
    std::string name;  // in the folder
    std::string cell;
    std::string colors;  // the colour file
};

std::vector<Example> examples()
{
    const fs::path dir = fs::path(SOURCE_DIR) / "examples";
    const auto file = [&](const char* name) { return read_file(dir / name); };
    std::vector<Example> list = {
        {"sun", file("sun.cel"), file("col.kcf")},
        {"body", file("doll/body.cel"), file("doll/body.kcf")},
        {"dress", file("doll/dress.cel"), file("doll/clothes.kcf")},
        {"shirt", file("doll/shirt.cel"), file("doll/clothes.kcf")},
        {"veil", file("doll/veil.cel"), file("doll/clothes.kcf")},
    };
    const std::vector<Color> colors = twenty_colors();
    list.push_back({"odd4", palette_cell(4, 5, 3, 3, 1, pattern(5, 3, 16)), kcf24(colors)});
    list.push_back({"wide8", palette_cell(8, 9, 4, 2, 2, pattern(9, 4, 20)), kcf24(colors)});
    return list;
}

// Writes each example's cell, colour file and PNG into the folder; the names made.
std::vector<std::string> write_examples(const TempFolder& folder)
{
    std::vector<std::string> names;
    for (const Example& e : examples()) {
        folder.write(e.name + ".cel", e.cell);
        folder.write(e.name + ".kcf", e.colors);
        const RunResult png = run_spill(folder, {"-p", "-c", e.name + ".kcf", e.name + ".cel"});
        EXPECT_EQ(png.status, 0) << e.name << ": " << png.err;
        folder.write(e.name + ".png", png.out);
        const RunResult pam = run_spill(folder, {"-t", "-c", e.name + ".kcf", e.name + ".cel"});
        EXPECT_EQ(pam.status, 0) << e.name << ": " << pam.err;
        folder.write(e.name + ".pam", pam.out);
        names.push_back(e.name);
    }
    return names;
}

// The RGBA of a PAM that pixspill -t wrote: what follows ENDHDR.
std::string pam_body(const std::string& pam)
{
    const size_t at = pam.find("ENDHDR\n");
    return at == std::string::npos ? std::string() : pam.substr(at + 7);
}

TEST(PixspillPng, PngcheckFindsEveryPngValid)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("pngcheck"))
        GTEST_SKIP() << "pngcheck is not installed";
    TempFolder folder;
    for (const std::string& name : write_examples(folder)) {
        const RunResult check = run_shell("pngcheck -q " + name + ".png", folder.path);
        EXPECT_EQ(check.status, 0) << name << ": " << check.out << check.err;
    }
}

// ImageMagick and netpbm's pngtopam show the pixels that pixspill -t writes, alpha included.
TEST(PixspillPng, ImageMagickAndNetpbmShowTheSamePixelsAsPam)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const bool magick = have_tool("convert");
    const bool netpbm = have_tool("pngtopam");
    if (!magick && !netpbm)
        GTEST_SKIP() << "neither ImageMagick nor netpbm is installed";
    TempFolder folder;
    for (const std::string& name : write_examples(folder)) {
        SCOPED_TRACE(name);
        const std::string want = pam_body(folder.read(name + ".pam"));
        ASSERT_FALSE(want.empty());
        if (magick) {
            const RunResult shown = run_shell("convert " + name + ".png -depth 8 rgba:-", folder.path);
            ASSERT_EQ(shown.status, 0) << shown.err;
            EXPECT_SAME_BYTES(shown.out, want);
        }
        if (netpbm) {
            unsigned width = 0;
            unsigned height = 0;
            EXPECT_SAME_BYTES(pngtest::netpbm_rgba(folder, name + ".png", width, height), want);
        }
    }
}

// Pillow reads the palette and the index plane that the cell holds; netpbm shows each pixel
// in the colour of its index's entry.
TEST(PixspillPng, PillowAndNetpbmReadThePaletteAndIndices)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string& python = pillow_python();
    if (python.empty() && !have_tool("pngtopam"))
        GTEST_SKIP() << "neither Pillow nor netpbm is installed";
    TempFolder folder;
    for (const std::string& name : write_examples(folder)) {
        SCOPED_TRACE(name);
        const Decoded ours = decode(folder.read(name + ".png"), Form::indices);
        if (ours.info.color_type != PngColorType::indexed)
            continue;  // the 32-bit veil
        ASSERT_EQ(ours.fault, PngFault::none);
        std::string palette;
        for (int k = 0; k < ours.info.palette.count; ++k)
            palette += {char(ours.info.palette.colors[k].red), char(ours.info.palette.colors[k].green),
                        char(ours.info.palette.colors[k].blue)};
        // The index plane as the cell holds it, margin included (pixspill -t's alpha shows
        // where index 0 is; the cell's rows give the others).
        if (!python.empty()) {
            const RunResult read = run_shell(
                python + " -c \"import sys; from PIL import Image; im = Image.open('" + name + ".png'); "
                "assert im.mode == 'P'; sys.stdout.buffer.write(bytes(im.getpalette()[:" +
                    std::to_string(3 * ours.info.palette.count) + "]) + im.tobytes())\"",
                folder.path);
            ASSERT_EQ(read.status, 0) << read.err;
            EXPECT_SAME_BYTES(read.out, palette + ours.pixels);
        }
        if (have_tool("pngtopam")) {
            unsigned width = 0;
            unsigned height = 0;
            const std::string shown = pngtest::netpbm_rgba(folder, name + ".png", width, height);
            std::string looked_up;
            for (const char index : ours.pixels) {
                const int k = static_cast<unsigned char>(index);
                looked_up += palette.substr(3 * size_t(k), 3) + char(k == 0 ? 0 : 255);
            }
            EXPECT_SAME_BYTES(shown, looked_up);
        }
    }
}

}  // namespace
