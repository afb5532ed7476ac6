// The PNG reader on what other programs write: netpbm, ImageMagick and Pillow, every colour
// type and bit depth, interlaced or not, with and without tRNS. The RGBA it gives is the
// picture netpbm's pngtopam shows; an indexed picture's indices name those colours.
#include <gtest/gtest.h>

#include "png_support.h"

using namespace pngtest;

namespace {

constexpr unsigned width = 13;  // odd, and no multiple of 8: every depth ends a row mid-byte
constexpr unsigned height = 5;  // with 13 columns, every pass of Adam7 has pixels

// A PAM of the test size; samples of two bytes above maxval 255.
std::string pam(int depth, unsigned maxval, const std::string& type, const std::vector<unsigned>& samples)
{
    std::string out = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) + "\nDEPTH " + std::to_string(depth) +
                      "\nMAXVAL " + std::to_string(maxval) + "\nTUPLTYPE " + type + "\nENDHDR\n";
    for (const unsigned v : samples) {
        if (maxval > 255)
            out += char(v >> 8);
        out += char(v & 0xFF);
    }
    return out;
}

// Sample c (0 red or grey, 1 green, 2 blue, 3 alpha) of pixel p at maxval: 8-bit values that
// differ from pixel to pixel, widened with a low byte of their own at 65535 (so rounding and
// truncation to 8 bits differ), cut to the top bits below 255. Alpha takes 0, 255 and values
// between.
unsigned sample(unsigned p, int c, unsigned maxval)
{
    static const unsigned alphas[] = {0, 255, 128, 37, 254, 127, 1};
    const unsigned v = c == 3 ? alphas[p % 7] : (p * (37 + 54 * c) + 11 + 80 * c) & 0xFF;
    if (maxval == 65535)
        return v << 8 | ((p * 123 + 77 * c) & 0xFF);
    unsigned bits = 0;
    while ((1u << bits) - 1 < maxval)
        ++bits;
    return v >> (8 - bits);
}

std::string picture(int depth, unsigned maxval, const std::string& type)
{
    std::vector<unsigned> samples;
    static const int planes[4][4] = {{0}, {0, 3}, {0, 1, 2}, {0, 1, 2, 3}};
    for (unsigned p = 0; p < width * height; ++p)
        for (int i = 0; i < depth; ++i)
            samples.push_back(sample(p, planes[depth - 1][i], maxval));
    return pam(depth, maxval, type, samples);
}

// A picture of `colors` colours, pixel p of colour p mod colors: for palette PNGs of each depth.
std::string few_colors(unsigned colors)
{
    std::vector<unsigned> samples;
    for (unsigned p = 0; p < width * height; ++p)
        for (int c = 0; c < 3; ++c)
            samples.push_back(sample(p % colors, c, 255));
    return pam(3, 255, "RGB", samples);
}

// The pictures the commands start from, in the test's folder.
void write_sources(const TempFolder& folder)
{
    for (const unsigned maxval : {1u, 3u, 15u, 255u, 65535u})
        folder.write("grey" + std::to_string(maxval) + ".pam", picture(1, maxval, "GRAYSCALE"));
    for (const unsigned maxval : {255u, 65535u}) {
        const std::string m = std::to_string(maxval);
        folder.write("grey_alpha" + m + ".pam", picture(2, maxval, "GRAYSCALE_ALPHA"));
        folder.write("rgb" + m + ".pam", picture(3, maxval, "RGB"));
        folder.write("rgba" + m + ".pam", picture(4, maxval, "RGB_ALPHA"));
    }
    for (const unsigned colors : {2u, 4u, 16u, 65u})
        folder.write("colors" + std::to_string(colors) + ".pam", few_colors(colors));
    // Alpha for pnmtopng's indexed pictures with tRNS: every third pixel transparent.
    std::string mask = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (unsigned p = 0; p < width * height; ++p)
        mask += char(p % 3 == 0 ? 0 : 255);
    folder.write("mask.pgm", mask);
}


struct Made {
    std::string tool;     // skipped where absent
    std::string command;  // writes out.png in the folder
    PngColorType type;
    int depth;
    bool interlaced;
    bool trns;  // a tRNS chunk
    // The pixels to compare with come from ImageMagick (convert out.png pam:-): netpbm 11's
    // pngtopam leaves the tRNS colour of an RGB picture opaque.
    bool by_magick = false;
};

// Runs each command and checks the PNG it wrote: the header as the case says, the RGBA as
// pngtopam shows it, and for an indexed picture indices whose palette entries are those pixels.
void expect_same_as_netpbm(const std::vector<Made>& cases)
{
    if (!have_tool("pngtopam"))
        GTEST_SKIP() << "netpbm is not installed";
    TempFolder folder;
    write_sources(folder);
    for (const Made& made : cases) {
        SCOPED_TRACE(made.command);
        if (!have_tool(made.tool))
            continue;
        const RunResult run = run_shell(made.command, folder.path);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string png = folder.read("out.png");
        const Decoded decoded = decode(png);
        ASSERT_STREQ(fault_name(decoded.fault), "none");
        const PngInfo& info = decoded.info;
        EXPECT_EQ(int(info.color_type), int(made.type));
        EXPECT_EQ(info.bit_depth, made.depth);
        EXPECT_EQ(info.interlaced, made.interlaced);
        const bool has_alpha_sample = made.type == PngColorType::grey_alpha || made.type == PngColorType::rgba;
        EXPECT_EQ(info.has_alpha, has_alpha_sample || made.trns);
        EXPECT_EQ(info.transparent.present, made.trns && made.type != PngColorType::indexed);
        unsigned w = 0;
        unsigned h = 0;
        std::string expected;
        if (!made.by_magick) {
            expected = netpbm_rgba(folder, "out.png", w, h);
        } else if (have_tool("convert")) {
            const RunResult shown = run_shell("convert out.png pam:-", folder.path);
            ASSERT_EQ(shown.status, 0) << shown.err;
            expected = pam_rgba(shown.out, w, h);
        } else {
            continue;
        }
        ASSERT_EQ(w, info.width);
        ASSERT_EQ(h, info.height);
        EXPECT_TRUE(decoded.pixels == expected) << "RGBA differs from pngtopam's";
        bool clear = false;
        for (size_t i = 3; i < expected.size(); i += 4)
            clear = clear || expected[i] == 0;
        if (made.trns) {
            EXPECT_TRUE(clear) << "tRNS makes no pixel transparent";
        }
        if (made.type != PngColorType::indexed)
            continue;
        const Decoded indices = decode(png, Form::indices);
        ASSERT_EQ(indices.fault, PngFault::none);
        std::string looked_up;
        for (const char index : indices.pixels) {
            const int i = uint8_t(index);
            ASSERT_LT(i, info.palette.count);
            const Rgb& c = info.palette.colors[i];
            looked_up += {char(c.red), char(c.green), char(c.blue), char(info.palette.alpha[i])};
        }
        EXPECT_TRUE(looked_up == expected) << "palette entries of the indices differ from pngtopam's pixels";
    }
}

using T = PngColorType;

TEST(PngReaderInterop, Netpbm)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    expect_same_as_netpbm({
        {"pamtopng", "pamtopng grey1.pam > out.png", T::grey, 1, false, false},
        {"pamtopng", "pamtopng grey3.pam > out.png", T::grey, 2, false, false},
        {"pamtopng", "pamtopng grey15.pam > out.png", T::grey, 4, false, false},
        {"pamtopng", "pamtopng grey255.pam > out.png", T::grey, 8, false, false},
        {"pamtopng", "pamtopng grey65535.pam > out.png", T::grey, 16, false, false},
        {"pamtopng", "pamtopng -interlace grey1.pam > out.png", T::grey, 1, true, false},
        {"pamtopng", "pamtopng -interlace grey65535.pam > out.png", T::grey, 16, true, false},
        {"pamtopng", "pamtopng -transparent=rgb:5/5/5 grey15.pam > out.png", T::grey, 4, false, true},
        {"pamtopng", "pamtopng -transparent=rgb:7a/7a/7a grey255.pam > out.png", T::grey, 8, false, true},
        {"pamtopng", "pamtopng grey_alpha255.pam > out.png", T::grey_alpha, 8, false, false},
        {"pamtopng", "pamtopng grey_alpha65535.pam > out.png", T::grey_alpha, 16, false, false},
        {"pamtopng", "pamtopng -interlace grey_alpha65535.pam > out.png", T::grey_alpha, 16, true, false},
        {"pamtopng", "pamtopng rgb255.pam > out.png", T::rgb, 8, false, false},
        {"pamtopng", "pamtopng rgb65535.pam > out.png", T::rgb, 16, false, false},
        {"pamtopng", "pamtopng -interlace rgb255.pam > out.png", T::rgb, 8, true, false},
        {"pamtopng", "pamtopng -transparent=rgb:7a/6c/5e rgb255.pam > out.png", T::rgb, 8, false, true, true},
        {"pamtopng", "pamtopng rgba255.pam > out.png", T::rgba, 8, false, false},
        {"pamtopng", "pamtopng rgba65535.pam > out.png", T::rgba, 16, false, false},
        {"pamtopng", "pamtopng -interlace rgba255.pam > out.png", T::rgba, 8, true, false},
        {"pnmtopng", "pamtopnm colors2.pam | pnmtopng > out.png", T::indexed, 1, false, false},
        {"pnmtopng", "pamtopnm colors4.pam | pnmtopng > out.png", T::indexed, 2, false, false},
        {"pnmtopng", "pamtopnm colors16.pam | pnmtopng > out.png", T::indexed, 4, false, false},
        {"pnmtopng", "pamtopnm colors65.pam | pnmtopng > out.png", T::indexed, 8, false, false},
        {"pnmtopng", "pamtopnm colors16.pam | pnmtopng -interlace > out.png", T::indexed, 4, true, false},
        {"pnmtopng", "pamtopnm colors65.pam | pnmtopng -interlace > out.png", T::indexed, 8, true, false},
        {"pnmtopng", "pamtopnm colors4.pam | pnmtopng -alpha=mask.pgm > out.png", T::indexed, 4, false, true},
        {"pnmtopng", "pamtopnm colors65.pam | pnmtopng -alpha=mask.pgm -interlace > out.png", T::indexed, 8, true, true},
        {"pnmtopng", "pamtopnm rgb65535.pam | pnmtopng -transparent=rgb:7a71/6cbe/5e0b > out.png", T::rgb, 16, false, true, true},
    });
}

// ImageMagick is told the colour type and depth (png:color-type, png:bit-depth).
TEST(PngReaderInterop, ImageMagick)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string im = "convert ";
    const auto as = [](int type, int depth) {
        return " -define png:color-type=" + std::to_string(type) + " -define png:bit-depth=" + std::to_string(depth) + " out.png";
    };
    expect_same_as_netpbm({
        {"convert", im + "grey3.pam" + as(0, 2), T::grey, 2, false, false},
        {"convert", im + "grey15.pam -interlace PNG" + as(0, 4), T::grey, 4, true, false},
        {"convert", im + "grey65535.pam" + as(0, 16), T::grey, 16, false, false},
        {"convert", im + "grey_alpha255.pam -interlace PNG" + as(4, 8), T::grey_alpha, 8, true, false},
        {"convert", im + "grey_alpha65535.pam" + as(4, 16), T::grey_alpha, 16, false, false},
        {"convert", im + "rgb65535.pam -interlace PNG" + as(2, 16), T::rgb, 16, true, false},
        {"convert", im + "rgba65535.pam -interlace PNG" + as(6, 16), T::rgba, 16, true, false},
        {"convert", im + "rgba255.pam" + as(6, 8), T::rgba, 8, false, false},
        {"convert", im + "colors16.pam" + as(3, 4), T::indexed, 8, false, false},
        {"convert", im + "colors65.pam -interlace PNG" + as(3, 8), T::indexed, 8, true, false},
        {"convert", im + "colors2.pam" + as(3, 1), T::indexed, 2, false, false},
    });
}

// Pillow in each of its modes that PNG keeps: 1, L, LA, I;16 (16-bit grey), P at 2, 4 and 8
// bits with and without transparency, RGB with a transparent colour, RGBA.
TEST(PngReaderInterop, Pillow)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string& python = pillow_python();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not installed";
    const std::string make = python + " -c \"from PIL import Image; "
                             "data = bytes((p * 37 + 11 + 80 * (p % 3)) % 256 for p in range(4 * 13 * 5)); ";
    const std::string save = ".save('out.png'";
    // A P picture of n indices (p * 3 mod n) and n palette entries.
    const auto p_mode = [](int n) {
        return "n = " + std::to_string(n) + "; im = Image.frombytes('P', (13, 5), bytes(p * 3 % n for p in range(65))); "
               "im.putpalette(bytes(v * 7 % 256 for v in range(3 * n))); im";
    };
    expect_same_as_netpbm({
        {python, make + "Image.frombytes('L', (13, 5), data).convert('1')" + save + ")\"", T::grey, 1, false, false},
        {python, make + "Image.frombytes('L', (13, 5), data)" + save + ")\"", T::grey, 8, false, false},
        {python, make + "Image.frombytes('L', (13, 5), data)" + save + ", transparency=11)\"", T::grey, 8, false, true},
        {python, make + "Image.frombytes('LA', (13, 5), data)" + save + ")\"", T::grey_alpha, 8, false, false},
        {python, make + "Image.frombytes('I;16', (13, 5), data)" + save + ")\"", T::grey, 16, false, false},
        {python, make + p_mode(16) + save + ", bits=4)\"", T::indexed, 4, false, false},
        {python, make + p_mode(4) + save + ", bits=2, transparency=0)\"", T::indexed, 2, false, true},
        {python, make + p_mode(200) + save + ", transparency=bytes([0, 128, 255, 7]))\"", T::indexed, 8, false, true},
        {python, make + "Image.frombytes('RGB', (13, 5), data)" + save + ", transparency=(11, 128, 245))\"", T::rgb, 8, false, true, true},
        {python, make + "Image.frombytes('RGBA', (13, 5), data)" + save + ")\"", T::rgba, 8, false, false},
    });
}

// An indexed PNG from Pillow gives the indices and palette it was made of, entries of the same
// colour (5 and 9 here) kept apart, at every depth, transparency of entry 0 or none.
TEST(PngReaderInterop, PillowIndicesAndPalette)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string& python = pillow_python();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not installed";
    TempFolder folder;
    for (const int bits : {1, 2, 4, 8}) {
        for (const bool clear : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + " bits" + (clear ? ", transparency 0" : ""));
            const int n = 1 << bits;
            std::string palette;
            for (int i = 0; i < n; ++i)
                palette += {char(i * 40 + 3), char(255 - i), char(i * 9)};
            if (n > 9)
                palette.replace(9 * 3, 3, palette, 5 * 3, 3);
            std::string indices;
            for (unsigned p = 0; p < width * height; ++p)
                indices += char(p % 11 == 0 && n > 9 ? 9 : (p * 7 + p / 13) % unsigned(n));
            folder.write("indices", indices);
            folder.write("palette", palette);
            const RunResult run = run_shell(python + " -c \"from PIL import Image; "
                                            "im = Image.frombytes('P', (13, 5), open('indices', 'rb').read()); "
                                            "im.putpalette(open('palette', 'rb').read()); im.save('out.png', bits=" + std::to_string(bits) +
                                            (clear ? ", transparency=0" : "") + ")\"", folder.path);
            ASSERT_EQ(run.status, 0) << run.err;
            const Decoded decoded = decode(folder.read("out.png"), Form::indices);
            ASSERT_EQ(decoded.fault, PngFault::none);
            EXPECT_EQ(decoded.info.bit_depth, bits);
            EXPECT_TRUE(decoded.pixels == indices) << "indices differ";
            ASSERT_GE(decoded.info.palette.count, n);
            for (int i = 0; i < n; ++i) {
                const Rgb& c = decoded.info.palette.colors[i];
                EXPECT_EQ(std::string({char(c.red), char(c.green), char(c.blue)}), palette.substr(size_t(3 * i), 3)) << "entry " << i;
                EXPECT_EQ(decoded.info.palette.alpha[i], clear && i == 0 ? 0 : 255) << "entry " << i;
            }
        }
    }
}

}  // namespace
