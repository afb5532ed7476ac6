// pixfold on PNG: known by its first byte whatever its name; an indexed PNG keeps its indices
// (and without -c its palette); every other PNG gives the cell its PAM from netpbm gives;
// damaged and hostile PNGs fail with the header or the convert message, in fixed memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostile_support.h"
#include "kiss_bytes.h"
#include "pixfold_fixtures.h"
#include "png_support.h"
#include "program_cases.h"
#include "run_program.h"

namespace fs = std::filesystem;
using namespace fold;
using namespace pngtest;

namespace {

const std::string spill = PIXSPILL_PATH;
const std::string folder_of_programs = fs::path(PIXFOLD_PATH).parent_path().string();

// A shell line that runs the programs of the build by their names.
std::string with_programs(const std::string& command)
{
    return "PATH='" + folder_of_programs + "':$PATH; " + command;
}

// A palette whose entries 5 and 9 are the same colour, as sets hold them; the others differ.
std::vector<Rgb> twice_palette()
{
    std::vector<Rgb> palette = test_palette();
    palette[9] = palette[5];
    return palette;
}

std::vector<Color> colors_of(const std::vector<Rgb>& palette, size_t n)
{
    std::vector<Color> colors;
    for (size_t i = 0; i < n; ++i)
        colors.push_back({palette[i].red, palette[i].green, palette[i].blue});
    return colors;
}

// The example cells and cells whose palettes hold colours twice: pixspill -p and back through
// pixfold give the cell byte for byte. With -o for the cells whose edges show; a cell whose own
// edge pixels are transparent goes back without -o (-o would cut those too), at offset 0.
TEST(PixfoldPng, RoundTripsByteForByte)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    struct Trip {
        const char* what;
        std::string cell;
        std::string colors;
        const char* fold_args;
    };
    const fs::path examples = fs::path(SOURCE_DIR) / "examples";
    const std::vector<Rgb> twice = twice_palette();
    std::vector<int> four_bits;
    std::vector<int> eight_bits;
    for (int p = 0; p < 7 * 5; ++p) {
        four_bits.push_back(p % 7 == 0 || p / 7 == 0 || p % 7 == 6 || p / 7 == 4 ? 5 : (p % 3 ? 9 : p % 16));
        eight_bits.push_back(p % 2 ? 9 : 5 + p * 7 % 200);
    }
    std::string cell4 = cel_header(4, 7, 5, 3, 2);
    for (int y = 0; y < 5; ++y)
        cell4 += indices4(std::vector<int>(four_bits.begin() + 7 * y, four_bits.begin() + 7 * y + 7));
    const std::vector<Trip> trips = {
        {"sun", read_file(examples / "sun.cel"), read_file(examples / "col.kcf"), "-d 4 -o"},
        {"dress", read_file(examples / "doll/dress.cel"), read_file(examples / "doll/clothes.kcf"), "-d 8 -o"},
        {"shirt", read_file(examples / "doll/shirt.cel"), read_file(examples / "doll/clothes.kcf"), "-d 4 -o"},
        {"body, transparent at its edges, offset 0", read_file(examples / "doll/body.cel"), read_file(examples / "doll/body.kcf"), "-d 4"},
        {"4 bits, 5 and 9 alike, odd width and offset", cell4, kcf24(colors_of(twice, 16)), "-d 4 -o"},
        {"8 bits, 5 and 9 alike", cel_header(8, 7, 5, 0, 0) + indices8(eight_bits), kcf24(colors_of(twice, 256)), "-d 8"},
    };
    for (const Trip& t : trips) {
        SCOPED_TRACE(t.what);
        TempFolder folder;
        folder.write("x.cel", t.cell);
        folder.write("x.kcf", t.colors);
        const RunResult run = run_shell(with_programs(std::string("pixspill -p -c x.kcf x.cel | pixfold ") + t.fold_args), folder.path);
        EXPECT_EQ(run.err, "");
        ASSERT_EQ(run.status, 0);
        EXPECT_SAME_BYTES(run.out, t.cell);
    }
    // The 32-bit veil is transparent at its edges too: without its offset, its pixels and size.
    TempFolder folder;
    const std::string veil = read_file(examples / "doll/veil.cel");
    folder.write("veil.cel", veil);
    const RunResult run = run_shell(with_programs("pixspill -p -i veil.cel | pixfold -d 32"), folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_SAME_BYTES(run.out, veil.substr(0, 12) + le16(0) + le16(0) + veil.substr(16));
}

// An edit in a program that keeps indexed mode (Pillow's P mode, saved with transparency 0):
// only the pixels changed change in the cell, and one painted in a colour the palette holds
// twice keeps the index it was given.
TEST(PixfoldPng, PillowEditChangesOnlyThosePixels)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string& python = pillow_python();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not installed";
    struct Edit {
        const char* what;
        std::string cell;
        std::string colors;
        int bits;
        std::vector<std::pair<int, int>> pixels;  // (x, y) of the cell, painted with index 9
    };
    const fs::path examples = fs::path(SOURCE_DIR) / "examples";
    std::vector<Edit> edits = {
        {"sun", read_file(examples / "sun.cel"), kcf24(colors_of(twice_palette(), 16)), 4, {{10, 10}, {11, 10}, {20, 21}}},
        {"dress", read_file(examples / "doll/dress.cel"), kcf24(colors_of(twice_palette(), 256)), 8, {{12, 20}, {13, 40}}},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        TempFolder folder;
        folder.write("x.cel", e.cell);
        folder.write("x.kcf", e.colors);
        const unsigned char* head = reinterpret_cast<const unsigned char*>(e.cell.data());
        const int width = head[8] | head[9] << 8;
        const int x0 = head[12] | head[13] << 8;
        const int y0 = head[14] | head[15] << 8;
        std::string script = "from PIL import Image; im = Image.open('x.png'); assert im.mode == 'P'; ";
        for (const auto& [x, y] : e.pixels)
            script += "im.putpixel((" + std::to_string(x0 + x) + ", " + std::to_string(y0 + y) + "), 9); ";
        script += "im.save('y.png', transparency=0)";
        const RunResult run = run_shell(with_programs("pixspill -p -c x.kcf x.cel > x.png && " + python + " -c \"" + script +
                                                      "\" && pixfold -d " + std::to_string(e.bits) + " -o y.png"),
                                        folder.path);
        EXPECT_EQ(run.err, "");
        ASSERT_EQ(run.status, 0);
        std::string want = e.cell;
        for (const auto& [x, y] : e.pixels) {
            if (e.bits == 8) {
                want[32 + size_t(y) * size_t(width) + size_t(x)] = char(9);
            } else {
                char& byte = want[32 + size_t(y) * size_t((width + 1) / 2) + size_t(x / 2)];
                byte = char(x % 2 ? (byte & 0xF0) | 9 : (byte & 0x0F) | 0x90);
            }
        }
        EXPECT_SAME_BYTES(run.out, want);
    }
}

// An indexed PNG made here: 7 x 2 pixels of the given indices over the palette (entry 0
// transparent, as pixspill writes it).
std::string indexed_png(const std::string& indices, const std::vector<Rgb>& palette = twice_palette())
{
    return encode(PngKind::indexed8, 7, 2, indices, palette).png;
}

// Indices are kept: without -c the PNG's palette becomes the cell's; with -c an index whose
// colour is the colour file's there keeps it, another colour takes the lowest index of that
// colour, a new colour the next index.
TEST(PixfoldPng, IndexedPngKeepsItsIndices)
{
    const std::vector<Rgb> twice = twice_palette();
    const std::string indices = indices8({0, 5, 9, 9, 5, 1, 0, 200, 9, 5, 255, 3, 2, 1});
    const std::string png = indexed_png(indices);
    std::string whole_palette;
    for (const Rgb& c : twice)
        whole_palette += {char(c.red), char(c.green), char(c.blue)};

    // Entry 9 of the colour file differs from the PNG's: the PNG's colour of 9 is entry 5's,
    // so 9 becomes 5; entry 200's colour is new past the file's 16.
    std::vector<Color> changed = colors_of(twice, 16);
    changed[9] = {1, 2, 3};
    const std::string cell = cel_header(8, 7, 2, 0, 0);
    run_cases({
        {"no -c: the indices and the palette as they are", {"-k", "-", "in.png"}, "",
         cell + indices + kcf_header(24, 256, 1) + whole_palette, "", 0},
        {"from standard input, any name", {}, png, cell + indices, "", 0},
        {"-c of the same colours: 5 and 9 stay apart", {"-c", "same.kcf", "in.png"}, "", cell + indices, "", 0},
        {"-c whose 9 differs: 9 takes 5, 200 and 255 new indices", {"-c", "changed.kcf", "-k", "-", "in.png"}, "",
         cell + indices8({0, 5, 5, 5, 5, 1, 0, 16, 5, 5, 17, 3, 2, 1}) + kcf_header(24, 18, 1) +
             rgb_bytes(changed) + rgb_bytes(colors_of({twice[200], twice[255]}, 2)), "", 0},
        {"-d 4: the first row, then an index of 16 or more", {"-d", "4", "in.png"}, "",
         cel_header(4, 7, 2, 0, 0) + indices4({0, 5, 9, 9, 5, 1, 0}),
         message("over 16 colors!") + message("``in.png'' convert error!"), 255},
        {"-d 32: the entries' colours, 0 transparent", {"-d", "32", "bits.png"}, "",
         cel_header(32, 2, 1, 0, 0, 33) + bgra({twice[0].red, twice[0].green, twice[0].blue}, 0) +
             bgra({twice[5].red, twice[5].green, twice[5].blue}, 255),
         "", 0, {{"bits.png", encode(PngKind::indexed8, 2, 1, indices8({0, 5}), twice).png}}},
    }, {{"in.png", png}, {"same.kcf", kcf24(colors_of(twice, 256))}, {"changed.kcf", kcf24(changed)}});
}

// A transparent palette entry other than 0 (an editor's choice) gives index 0 too, and an
// opaque entry 0 (a writer that puts the transparent entry last) never does: its pixels take
// their colour's index from entry 1 on, as a PAM's opaque pixels do. A PNG without tRNS has no
// transparency, and index 0 is a colour like any other.
TEST(PixfoldPng, TransparentEntriesGiveIndexZero)
{
    const std::string indices = indices8({0, 1, 2, 3, 2, 1, 0});
    const std::string head = signature + ihdr(7, 1, 8, 3) + chunk("PLTE", "\1\1\1\2\2\2\3\3\3\4\4\4");
    const std::string data = chunk("IDAT", stored_zlib(std::string(1, '\0') + indices));
    const std::string cell = cel_header(8, 7, 1, 0, 0);
    const std::string red_blue = signature + ihdr(2, 1, 8, 3) + chunk("PLTE", bytes({255, 0, 0, 0, 0, 255})) +
                                 chunk("tRNS", bytes({255, 0})) + chunk("IDAT", stored_zlib(bytes({0, 0, 1}))) + iend;
    std::string seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen += bytes({i, i, i});
    const std::string last_transparent = signature + ihdr(2, 1, 8, 3) + chunk("PLTE", seventeen) +
                                         chunk("tRNS", std::string(16, '\xff') + bytes({0})) +
                                         chunk("IDAT", stored_zlib(bytes({0, 1, 16}))) + iend;
    run_cases({
        {"entry 0 opaque, 1 transparent: entry 0's red takes a new index", {"-k", "-", "rb.png"}, "",
         cel_header(8, 2, 1, 0, 0) + indices8({2, 0}) + kcf_header(24, 3, 1) + rgb_bytes({{255, 0, 0}, {0, 0, 255}, {255, 0, 0}}),
         "", 0, {{"rb.png", red_blue}}},
        {"-d 32 of it: the red pixel opaque", {"-d", "32", "rb.png"}, "",
         cel_header(32, 2, 1, 0, 0, 33) + bgra({255, 0, 0}, 255) + bgra({0, 0, 255}, 0), "", 0, {{"rb.png", red_blue}}},
        {"entry 0 opaque in the colour of entry 3: index 3", {},
         signature + ihdr(7, 1, 8, 3) + chunk("PLTE", "\1\1\1\2\2\2\3\3\3\1\1\1") + chunk("tRNS", bytes({255, 0})) + data + iend,
         cell + indices8({3, 0, 2, 3, 2, 0, 3}), "", 0},
        {"-c whose entry 0 is entry 0's colour: still an index from 1 on", {"-c", "grey.kcf"},
         head + chunk("tRNS", bytes({255, 0})) + data + iend, cell + indices8({4, 0, 2, 3, 2, 0, 4}), "", 0},
        {"-d 4: an entry of 16 or more that is transparent gives 0", {"-d", "4", "last.png"}, "",
         cel_header(4, 2, 1, 0, 0) + indices4({1, 0}), "", 0, {{"last.png", last_transparent}}},
        {"entry 2 of alpha 127, entry 3 of 128", {}, head + chunk("tRNS", bytes({255, 255, 127, 128})) + data + iend,
         cell + indices8({4, 1, 0, 3, 0, 1, 4}),
         message("``*stdin*'' pixels of partial alpha: 2 made transparent, 1 opaque!"), 0},
        {"entry 0 of alpha 254: opaque, and partial", {}, head + chunk("tRNS", bytes({254})) + data + iend,
         cell + indices8({4, 1, 2, 3, 2, 1, 4}),
         message("``*stdin*'' pixels of partial alpha: 0 made transparent, 2 opaque!"), 0},
        {"alpha 0, 100 and 255: only 100 is partial", {}, head + chunk("tRNS", bytes({0, 100, 255})) + data + iend,
         cell + indices8({0, 0, 2, 3, 2, 0, 0}),
         message("``*stdin*'' pixels of partial alpha: 2 made transparent, 0 opaque!"), 0},
        {"-o cuts what is index 0", {"-o"}, head + chunk("tRNS", bytes({0})) + data + iend,
         cel_header(8, 5, 1, 1, 0) + indices8({1, 2, 3, 2, 1}), "", 0},
        {"no tRNS", {"-c", "grey.kcf"}, head + data + iend, cell + indices, "", 0},
        {"no tRNS, -c of other colours: looked up from entry 0", {"-c", "other.kcf"}, head + data + iend,
         cell + indices8({0, 3, 4, 5, 4, 3, 0}), "", 0},
    }, {{"grey.kcf", kcf24({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}})},
        {"other.kcf", kcf24({{1, 1, 1}, {9, 9, 9}, {9, 9, 8}})}});
}

// Damaged PNGs fail with the messages of the other inputs: in the header (the signature after
// its first byte, IHDR, a chunk before the data, a size above 65535, a tRNS that cannot apply)
// the header read error, in the data or after it the convert error; no -k file is written.
TEST(PixfoldPng, DamagedPngsFailWithTheirMessages)
{
    const std::string good = indexed_png(std::string(14, '\1'));
    const size_t idat = good.find("IDAT") - 4;
    const size_t after_idat = good.find("IEND") - 4;
    std::string bad_signature = good;
    bad_signature[1] = 'p';
    std::string bad_ihdr_crc = good;
    bad_ihdr_crc[8 + 4 + 4 + 13] ^= 1;
    std::string bad_idat_crc = good;
    bad_idat_crc[after_idat - 1] ^= 1;
    std::string bad_iend = good;
    bad_iend[good.size() - 1] ^= 1;
    const std::string head = signature + ihdr(2, 1, 8, 0);
    const std::string header_error = message("``in.png'' ppm header read error!");
    const std::string convert_error = message("``in.png'' convert error!");
    const std::string cell_head = cel_header(8, 7, 2, 0, 0);
    struct Damage {
        const char* what;
        std::string png;
        std::string out;
        std::string err;
    };
    const std::string palette = chunk("PLTE", "\1\2\3\4\5\6");
    const std::string trns = chunk("tRNS", bytes({255, 0}));
    const std::string two = chunk("IDAT", stored_zlib(bytes({0, 0, 1})));
    const std::vector<Damage> damages = {
        {"the signature after its first byte", bad_signature, "", header_error},
        {"a chunk type that is not four letters", good.substr(0, idat) + chunk("te t", "x") + good.substr(idat), "", header_error},
        {"a tRNS before PLTE", signature + ihdr(2, 1, 8, 3) + trns + palette + two + iend, "", header_error},
        {"a tRNS longer than PLTE", signature + ihdr(2, 1, 8, 3) + palette + chunk("tRNS", bytes({255, 0, 0})) + two + iend, "", header_error},
        {"a tRNS after IDAT", signature + ihdr(2, 1, 8, 3) + palette + two + trns + iend, cel_header(8, 2, 1, 0, 0), convert_error},
        {"a bad CRC in IHDR", bad_ihdr_crc, "", header_error},
        {"width 0", signature + ihdr(0, 1, 8, 0) + iend, "", header_error},
        {"width 65536", signature + ihdr(65536, 1, 8, 0) + iend, "", header_error},
        {"height 65536", signature + ihdr(1, 65536, 8, 0) + iend, "", header_error},
        {"depth 3", signature + ihdr(1, 1, 3, 0) + iend, "", header_error},
        {"an indexed PNG without PLTE", signature + ihdr(1, 1, 8, 3) + chunk("IDAT", stored_zlib(std::string(2, '\0'))) + iend, "", header_error},
        {"the end before the data", good.substr(0, idat), "", header_error},
        // The rows before the fault stay on standard output, as for every input.
        {"a bad CRC in IDAT", bad_idat_crc, cell_head + std::string(7, '\1'), convert_error},
        {"a bad zlib stream", head + chunk("IDAT", "\x78\x01\xff\xff\xff") + iend, cel_header(8, 2, 1, 0, 0), convert_error},
        {"data cut off", good.substr(0, idat + 20), cell_head, convert_error},
        {"no IEND", good.substr(0, after_idat), cell_head + std::string(7, '\1'), convert_error},
        {"a bad CRC in IEND", bad_iend, cell_head + std::string(7, '\1'), convert_error},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        TempFolder folder;
        folder.write("in.png", d.png);
        expect_run(run_fold(folder, {"-k", "out.kcf", "in.png"}), d.out, d.err, 255);
        EXPECT_FALSE(folder.exists("out.kcf"));
    }
}

// Metadata pixfold does not use is skipped, whatever its size or number, where libspng's limits
// refused it: PNGs that pngcheck and Pillow accept, with thousands of text chunks, text, XMP or
// Exif of a MiB, an ICC profile above 1 MiB, or text that inflates past 512 KiB, before the
// picture data or after it, give the cell that the PNG without them gives.
TEST(PixfoldPng, MetadataOfAnySizeIsSkipped)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string head = signature + ihdr(2, 1, 8, 3);
    const std::string palette = chunk("PLTE", "\1\2\3\4\5\6") + chunk("tRNS", bytes({0}));
    const std::string data = chunk("IDAT", stored_zlib(bytes({0, 0, 1})));
    std::string texts;
    for (int i = 0; i < 1500; ++i)
        texts += chunk("tEXt", "Comment" + std::string(1, '\0') + std::to_string(i));
    const std::string mib(1 << 20, 'x');
    const struct {
        const char* what;
        std::string before;  // PLTE
        std::string between;  // PLTE and IDAT
        std::string after;  // IDAT
        bool pillow_reads = true;
    } cases[] = {
        {"1500 text chunks before the picture, 1500 after", "", texts, texts},
        {"a tEXt of 1 MiB", "", chunk("tEXt", "Comment" + std::string(1, '\0') + mib), ""},
        {"an iTXt of XMP of 1 MiB after the picture", "", "", chunk("iTXt", "XML:com.adobe.xmp" + std::string(5, '\0') + mib)},
        {"an eXIf of 1 MiB", "", chunk("eXIf", "MM" + bytes({0, 42, 0, 0, 0, 8}) + mib), ""},
        {"a zTXt that inflates to 600 KiB", "", chunk("zTXt", "Comment" + std::string(2, '\0') + stored_zlib(std::string(600 << 10, 'x'))), ""},
        // Pillow refuses a profile above 1 MiB, its own limit.
        {"an iCCP of a 1.5 MiB profile", chunk("iCCP", "icc" + std::string(2, '\0') + stored_zlib(std::string(3 << 19, 'p'))), "", "", false},
    };
    const std::string cell = cel_header(8, 2, 1, 0, 0) + bytes({0, 1});
    const std::string& python = pillow_python();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("in.png", head + c.before + palette + c.between + data + c.after + iend);
        if (have_tool("pngcheck")) {
            EXPECT_EQ(run_shell("pngcheck -q in.png", folder.path).status, 0) << "pngcheck refuses the PNG";
        }
        if (!python.empty() && c.pillow_reads) {
            EXPECT_EQ(run_shell(python + " -c \"from PIL import Image; Image.open('in.png').load()\"", folder.path).status, 0)
                << "Pillow refuses the PNG";
        }
        expect_run(run_fold(folder, {"in.png"}), cell, "", 0);
    }
}

// Every prefix of valid PNGs (indexed, RGBA, 16-bit grey, interlaced ones) fails with one of
// the two messages and status 255, or is the whole PNG and converts.
TEST(PixfoldPng, EveryPrefixFailsCleanlyOrConverts)
{
    const std::vector<std::string> pngs = {
        indexed_png(indices8({0, 1, 2, 3, 4, 5, 6, 9, 5, 9, 5, 9, 0, 0})),
        signature + ihdr(3, 1, 16, 0) + chunk("IDAT", stored_zlib(std::string(1, '\0') + std::string("\1\0\2\0\3\0", 6))) + iend,
        read_file(fs::path(SOURCE_DIR) / "fuzz/corpus/png_reader/rgba8_interlaced.png"),
        read_file(fs::path(SOURCE_DIR) / "fuzz/corpus/png_reader/indexed2_interlaced.png"),
    };
    const std::string header_error = message("``in.png'' ppm header read error!");
    const std::string convert_error = message("``in.png'' convert error!");
    for (const std::string& png : pngs) {
        for (size_t n = 1; n <= png.size(); ++n) {
            SCOPED_TRACE(n);
            TempFolder folder;
            folder.write("in.png", png.substr(0, n));
            const RunResult run = run_fold(folder, {"-o", "-k", "out.kcf", "in.png"});
            if (n == png.size()) {
                EXPECT_EQ(run.status, 0) << run.err;
                EXPECT_TRUE(folder.exists("out.kcf"));
                continue;
            }
            EXPECT_EQ(run.status, 255);
            EXPECT_TRUE(run.err == header_error || run.err == convert_error) << run.err;
            EXPECT_EQ(run.out, "") << "-o writes nothing before the whole picture is read";
            EXPECT_FALSE(folder.exists("out.kcf"));
        }
    }
}

// A PNG that claims 65535 x 65535 over a few bytes fails at once and in fixed memory, at every
// depth and interlaced (whose whole picture would be above the bound).
TEST(PixfoldPng, HugeClaimFailsInFixedMemory)
{
    const std::string data = chunk("IDAT", stored_zlib(std::string(20, '\0'))) + iend;
    const std::string convert_error = message("``in.png'' convert error!");
    const std::string header_error = message("``in.png'' ppm header read error!");
    struct Claim {
        const char* what;
        std::string png;
        std::string err;
    };
    const std::vector<Claim> claims = {
        {"RGBA of 16 bits", signature + ihdr(65535, 65535, 16, 6) + data, convert_error},
        {"grey of 1 bit", signature + ihdr(65535, 65535, 1, 0) + data, convert_error},
        {"indexed", signature + ihdr(65535, 65535, 8, 3) + chunk("PLTE", "abc") + data, convert_error},
        {"interlaced RGB", signature + ihdr(65535, 65535, 8, 2, 1) + data, header_error},
        {"interlaced, just above 64 MiB", signature + ihdr(4097, 4096, 8, 0, 1) + data, header_error},
    };
    for (const Claim& c : claims) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("in.png", c.png);
        for (const char* depth : {"8", "32"}) {
            const RunResult run = hostile::run_bounded(PIXFOLD_PATH, {"-d", depth, "-o", "in.png"}, folder.path);
            EXPECT_EQ(run.err, c.err);
            EXPECT_EQ(run.status, 255);
        }
    }
}

// -v names the input as PNG and the samples' range as stored: 2^depth - 1 for grey and RGB, 255
// for an indexed PNG (its palette's).
TEST(PixfoldPng, VerboseNamesThePngAndTheSamplesRange)
{
    const std::string rows = bytes({0, 1, 2, 3, 4, 5, 6});
    const std::string colors = "# color:0 1 2 3\n# color:1 4 5 6\n";
    run_cases({
        {"RGB of 8 bits", {"-v", "in.png"}, "", cel_header(8, 2, 1, 0, 0) + bytes({0, 1}),
         "input (png): in.png\n2 x 1 255\n" + colors, 0,
         {{"in.png", signature + ihdr(2, 1, 8, 2) + chunk("IDAT", stored_zlib(rows)) + iend}}},
        {"RGB of 16 bits", {"-v", "in.png"}, "", cel_header(8, 1, 1, 0, 0) + bytes({0}),
         "input (png): in.png\n1 x 1 65535\n# color:0 1 3 5\n", 0,
         {{"in.png", signature + ihdr(1, 1, 16, 2) + chunk("IDAT", stored_zlib(rows)) + iend}}},
        {"grey of 2 bits", {"-v", "in.png"}, "", cel_header(8, 1, 1, 0, 0) + bytes({0}),
         "input (png): in.png\n1 x 1 3\n# color:0 85 85 85\n", 0,
         {{"in.png", signature + ihdr(1, 1, 2, 0) + chunk("IDAT", stored_zlib(bytes({0, 0x40}))) + iend}}},
        {"indexed of 4 bits", {"-v", "in.png"}, "", cel_header(8, 2, 1, 0, 0) + bytes({0, 1}),
         "input (png): in.png\n2 x 1 255\n" + colors, 0,
         {{"in.png", signature + ihdr(2, 1, 4, 3) + chunk("PLTE", rows.substr(1)) + chunk("IDAT", stored_zlib(bytes({0, 0x01}))) + iend}}},
        // The format is the first byte's, whatever the name; one that does not open is named
        // before its message, as PPM.
        {"a PNG named .ppm", {"-v", "in.ppm"}, "", cel_header(8, 2, 1, 0, 0) + bytes({0, 1}),
         "input (png): in.ppm\n2 x 1 255\n" + colors, 0,
         {{"in.ppm", signature + ihdr(2, 1, 8, 2) + chunk("IDAT", stored_zlib(rows)) + iend}}},
        {"a PPM named .png", {"-v", "in.png"}, "", cel_header(8, 1, 1, 0, 0) + bytes({0}),
         "input (ppm): in.png\n1 x 1 255\n# color:0 1 2 3\n", 0, {{"in.png", "P6 1 1 255\n" + rows.substr(1, 3)}}},
        {"no such file", {"-v", "none.png"}, "", "",
         "input (ppm): none.png\n" + framed("pixfold", "``none.png'' open error!"), 255},
    });
}

// An interlaced RGBA PNG of 16-bit samples, decoded whole before its first row: every row of the
// decoded picture is read within it, the last one too (a sanitizer build sees a read past it).
TEST(PixfoldPng, InterlacedSixteenBitRgba)
{
    // 2 x 2 in Adam7's passes: pass 1 holds (0, 0), pass 6 (1, 0), pass 7 the second row; each
    // pass row starts with its filter byte. Samples are v * 257, exactly v at 8 bits.
    const auto pixel = [](int r, int g, int b, int a) { return bytes({r, r, g, g, b, b, a, a}); };
    const std::string raw = std::string(1, '\0') + pixel(1, 2, 3, 255) + std::string(1, '\0') + pixel(4, 5, 6, 0) +
                            std::string(1, '\0') + pixel(7, 8, 9, 255) + pixel(10, 11, 12, 200);
    const std::string png = signature + ihdr(2, 2, 16, 6, 1) + chunk("IDAT", stored_zlib(raw)) + iend;
    run_cases({
        {"-d 32", {"-d", "32", "in.png"}, "",
         cel_header(32, 2, 2, 0, 0, 33) + bgra({1, 2, 3}, 255) + bgra({4, 5, 6}, 0) + bgra({7, 8, 9}, 255) +
             bgra({10, 11, 12}, 200), "", 0},
        {"-d 8", {"-k", "-", "in.png"}, "", cel_header(8, 2, 2, 0, 0) + indices8({1, 0, 2, 3}) +
             kcf_header(24, 4, 1) + rgb_bytes({{4, 5, 6}, {1, 2, 3}, {7, 8, 9}, {10, 11, 12}}),
         message("``in.png'' pixels of partial alpha: 0 made transparent, 1 opaque!"), 0},
    }, {{"in.png", png}});
}

// Samples wider than 8 bits are rounded: a 16-bit PNG of a set's colours, each sample one below
// v * 257 as an editor may export it, takes the colour file's indices.
TEST(PixfoldPng, SixteenBitSamplesAreRounded)
{
    const std::vector<Color> colors = {{0, 0, 0}, {127, 64, 1}, {254, 200, 33}};
    std::string rows(1, '\0');
    for (const Color& c : {colors[2], colors[1], colors[2]})
        for (const int v : {c.red, c.green, c.blue}) {
            const int sample = v == 0 ? 0 : v * 257 - 1;
            rows += bytes({sample >> 8, sample & 0xFF});
        }
    TempFolder folder;
    folder.write("in.png", signature + ihdr(3, 1, 16, 2) + chunk("IDAT", stored_zlib(rows)) + iend);
    folder.write("set.kcf", kcf24(colors));
    expect_run(run_fold(folder, {"-c", "set.kcf", "in.png"}), cel_header(8, 3, 1, 0, 0) + indices8({2, 1, 2}), "", 0);
}

// PNGs from netpbm, ImageMagick and Pillow in every colour type and depth, interlaced or not:
// a PNG of colours gives the cell (8 and 32 bits) that its PAM from pngtopam gives (with
// -alphapam where it has alpha or tRNS: pngtopam -alphapam gives every picture an alpha plane,
// which keeps index 0 for transparent pixels, and from ImageMagick for an RGB one with a tRNS
// colour, which netpbm 11's pngtopam leaves opaque); an indexed one keeps its indices.
TEST(PixfoldPng, SameCellAsThePamGives)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("pngtopam") || !have_tool("pamtopng") || !have_tool("pnmtopng"))
        GTEST_SKIP() << "netpbm is not installed";
    const std::string& python = pillow_python();
    struct Made {
        std::string tool;  // skipped where absent
        std::string command;
        bool indexed;
    };
    const std::string im = "convert ";
    const std::string py = python + " -c \"from PIL import Image; data = bytes((p * 37 + 11 + 80 * (p % 3)) % 256 for p in range(4 * 13 * 5)); ";
    const auto p_mode = [](int n) {
        return "im = Image.frombytes('P', (13, 5), bytes(p * 3 % " + std::to_string(n) + " for p in range(65))); "
               "im.putpalette(bytes(v * 7 % 256 for v in range(3 * " + std::to_string(n) + "))); im";
    };
    const std::vector<Made> made = {
        {"pnmtopng", "pnmtopng colors.ppm > out.png", true},
        {"pnmtopng", "pnmtopng -interlace colors.ppm > out.png", true},
        {"pnmtopng", "pnmtopng -force colors.ppm > out.png", false},
        {"pnmtopng", "ppmtopgm colors.ppm | pnmtopng -force > out.png", false},
        {"pnmtopng", "ppmtopgm colors.ppm | pgmtopbm -threshold | pnmtopng > out.png", false},
        {"pnmtopng", "ppmtopgm colors.ppm | pamdepth 65535 | pnmtopng > out.png", false},
        {"pnmtopng", "pamdepth 65535 colors.ppm | pnmtopng -interlace > out.png", false},
        {"pnmtopng", "pnmtopng -transparent '#0b5b5b' -force colors.ppm > out.png", false},
        {"pamtopng", "pamtopng alpha.pam > out.png", false},
        {"pamtopng", "pamdepth 65535 alpha.pam | pamtopng > out.png", false},
        {"pamtopng", "pamtopng -interlace alpha.pam > out.png", false},
        {"convert", im + "colors.ppm -define png:color-type=2 out.png", false},
        {"convert", im + "colors.ppm -define png:color-type=2 -depth 16 -interlace PNG out.png", false},
        {"convert", im + "alpha.pam -define png:color-type=6 out.png", false},
        {"convert", im + "alpha.pam -define png:color-type=6 -depth 16 out.png", false},
        {"convert", im + "alpha.pam -colorspace Gray -define png:color-type=4 out.png", false},
        {"convert", im + "colors.ppm -colorspace Gray -define png:bit-depth=4 -define png:color-type=0 out.png", false},
        {"convert", im + "colors.ppm PNG8:out.png", true},
        {"convert", im + "alpha.pam -interlace PNG PNG8:out.png", true},
        {python, py + "Image.frombytes('L', (13, 5), data).convert('1').save('out.png')\"", false},
        {python, py + "Image.frombytes('L', (13, 5), data).save('out.png', transparency=11)\"", false},
        {python, py + "Image.frombytes('LA', (13, 5), data).save('out.png')\"", false},
        {python, py + "Image.frombytes('I;16', (13, 5), data).save('out.png')\"", false},
        {python, py + "Image.frombytes('RGB', (13, 5), data).save('out.png', transparency=(11, 128, 245))\"", false},
        {python, py + "Image.frombytes('RGBA', (13, 5), data).save('out.png')\"", false},
        {python, py + p_mode(4) + ".save('out.png', bits=2, transparency=0)\"", true},
        {python, py + p_mode(16) + ".save('out.png', bits=4)\"", true},
        {python, py + p_mode(200) + ".save('out.png', transparency=bytes([0, 128, 255, 7]))\"", true},
    };
    // 13 x 5 pictures of a few colours, one of them with alpha of every kind.
    std::string colors = "P6\n13 5\n255\n";
    std::string alpha = "P7\nWIDTH 13\nHEIGHT 5\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int p = 0; p < 65; ++p) {
        const int k = p * 7 % 9;
        colors += bytes({k * 30 + 11, k * 10 + 91, 91});
        alpha += bytes({k * 30 + 11, k * 10 + 91, 91, k == 3 ? 0 : k == 4 ? 127 : k == 5 ? 128 : 255});
    }
    for (const Made& m : made) {
        if (m.tool.empty() || !have_tool(m.tool))
            continue;
        SCOPED_TRACE(m.command);
        TempFolder folder;
        folder.write("colors.ppm", colors);
        folder.write("alpha.pam", alpha);
        const RunResult make = run_shell(m.command, folder.path);
        ASSERT_EQ(make.status, 0) << make.err;
        const Decoded png = decode(folder.read("out.png"), Form::indices);
        EXPECT_EQ(png.info.color_type == PngColorType::indexed, m.indexed) << "made another colour type";
        for (const char* depth : {"8", "32"}) {
            SCOPED_TRACE(depth);
            const RunResult ours = run_fold(folder, {"-d", depth, "out.png"});
            ASSERT_EQ(ours.status, 0) << ours.err;
            if (png.info.color_type == PngColorType::indexed && std::string(depth) == "8") {
                std::string indices = png.pixels;
                for (char& index : indices)
                    if (png.info.palette.alpha[static_cast<unsigned char>(index)] < 128)
                        index = 0;
                EXPECT_SAME_BYTES(ours.out, cel_header(8, png.info.width, png.info.height, 0, 0) + indices);
                continue;
            }
            const bool rgb_trns = png.info.color_type == PngColorType::rgb && png.info.transparent.present;
            if (rgb_trns && !have_tool("convert"))
                continue;
            const std::string to_pam = rgb_trns ? "convert out.png pam:-" : png.info.has_alpha ? "pngtopam -alphapam out.png" : "pngtopam out.png";
            const RunResult pam = run_shell(with_programs(to_pam + " | pixfold -d " + depth), folder.path);
            ASSERT_EQ(pam.status, 0) << pam.err;
            EXPECT_SAME_BYTES(ours.out, pam.out);
        }
    }
}

}  // namespace
