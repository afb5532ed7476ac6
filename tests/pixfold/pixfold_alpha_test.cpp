// Pictures with an alpha plane: transparent pixels (alpha x 2 < maxval) get index 0, whose
// colour is reserved for them, and opaque ones are looked up from entry 1 on.
#include <gtest/gtest.h>

#include "pixfold_fixtures.h"
#include "png_support.h"

using namespace fold;

namespace {

const std::vector<std::string> keep{"-k", "-"};

// The one line about alpha between 0 and 255 (as scaled) that a palette cell cannot keep.
std::string partial(int transparent, int opaque)
{
    return message("``*stdin*'' pixels of partial alpha: " + std::to_string(transparent) +
                   " made transparent, " + std::to_string(opaque) + " opaque!");
}

Color grey(int g)
{
    return {g, g, g};
}

std::string rgba_pam(unsigned width, unsigned height, const std::vector<Rgba>& pixels,
                     const std::string& comments = {})
{
    return pam_header(width, height, 4, 255, "RGB_ALPHA", comments) + rgba_bytes(pixels);
}

TEST(PixfoldAlpha, TransparentBelowHalfOfMaxval)
{
    run_cases({
        {"maxval 255: 127 transparent, 128 opaque", keep,
         rgba_pam(4, 1, {{grey(10), 127}, {grey(20), 128}, {grey(30), 0}, {grey(40), 255}}),
         cel8(4, 1, {0, 1, 0, 2}) + kcf24({grey(10), grey(20), grey(40)}), partial(1, 1), 0},
        {"maxval 1: 0 transparent, 1 opaque", keep,
         pam_header(2, 1, 4, 1, "RGB_ALPHA") + bytes({1, 0, 0, 0, 0, 1, 0, 1}),
         cel8(2, 1, {0, 1}) + kcf24({{255, 0, 0}, {0, 255, 0}}), "", 0},
        {"maxval 2: 1, half of it, is opaque", keep,
         pam_header(2, 1, 4, 2, "RGB_ALPHA") + bytes({2, 2, 2, 1, 0, 0, 0, 0}),
         cel8(2, 1, {1, 0}) + kcf24({black, white}), partial(0, 1), 0},
        {"maxval 65535: 32767 transparent, 32768 opaque", keep,
         pam_header(2, 1, 4, 65535, "RGB_ALPHA") +
             be16_samples({65535, 0, 0, 32767, 0, 65535, 0, 32768}),
         cel8(2, 1, {0, 1}) + kcf24({{255, 0, 0}, {0, 255, 0}}), partial(1, 1), 0},
        {"maxval 1000", keep,
         pam_header(2, 1, 4, 1000, "RGB_ALPHA") + be16_samples({1000, 0, 0, 499, 0, 1000, 0, 500}),
         cel8(2, 1, {0, 1}) + kcf24({{255, 0, 0}, {0, 255, 0}}), partial(1, 1), 0},
        {"alpha above maxval", keep, pam_header(1, 1, 4, 15, "RGB_ALPHA") + bytes({1, 1, 1, 16}),
         cel8(1, 1, {}), convert_error, 255},
        {"two-byte alpha above maxval", keep,
         pam_header(1, 1, 4, 1000, "RGB_ALPHA") + be16_samples({1, 1, 1, 1001}), cel8(1, 1, {}),
         convert_error, 255},
    });
}

TEST(PixfoldAlpha, GreyWithAlpha)
{
    run_cases({
        {"GRAYSCALE_ALPHA", keep, pam_header(3, 1, 2, 255, "GRAYSCALE_ALPHA") + bytes({9, 255, 99, 0, 9, 200}),
         cel8(3, 1, {1, 0, 1}) + kcf24({grey(99), grey(9)}), partial(0, 1), 0},
        {"BLACKANDWHITE_ALPHA", keep,
         pam_header(3, 1, 2, 1, "BLACKANDWHITE_ALPHA") + bytes({1, 1, 0, 1, 1, 0}),
         cel8(3, 1, {1, 2, 0}) + kcf24({white, white, black}), "", 0},
        {"depth 2 without a type", keep, pam_header(2, 1, 2, 255, "") + bytes({9, 0, 99, 255}),
         cel8(2, 1, {0, 1}) + kcf24({grey(9), grey(99)}), "", 0},
        {"depth 4 without a type", keep,
         pam_header(2, 1, 4, 255, "") + rgba_bytes({{grey(9), 0}, {grey(99), 255}}),
         cel8(2, 1, {0, 1}) + kcf24({grey(9), grey(99)}), "", 0},
        {"two-byte grey", keep, pam_header(2, 1, 2, 65535, "GRAYSCALE_ALPHA") + be16_samples({257, 0, 514, 65535}),
         cel8(2, 1, {0, 1}) + kcf24({grey(1), grey(2)}), "", 0},
    });
}

// Entry 0's colour: the align file's or a hint's entry 0, else the first transparent pixel's,
// else black. An opaque pixel of entry 0's colour gets an entry of its own.
TEST(PixfoldAlpha, EntryZero)
{
    run_cases(
        {
            {"the align file's entry 0", {"-c", "a.kcf", "-k", "-"},
             rgba_pam(4, 1, {{grey(1), 0}, {grey(60), 255}, {grey(50), 255}, {grey(70), 255}}),
             cel8(4, 1, {0, 1, 2, 3}) + kcf24({grey(50), grey(60), grey(50), grey(70)}), "", 0},
            {"a hint's entry 0", keep,
             rgba_pam(2, 1, {{grey(1), 0}, {grey(70), 255}}, color_comment(0, grey(70))),
             cel8(2, 1, {0, 1}) + kcf24({grey(70), grey(70)}), "", 0},
            {"hints without entry 0: the first transparent pixel's, gaps black", keep,
             rgba_pam(3, 1, {{grey(9), 255}, {grey(3), 0}, {black, 255}}, color_comment(2, grey(9))),
             cel8(3, 1, {2, 0, 1}) + kcf24({grey(3), black, grey(9)}), "", 0},
            {"the first transparent pixel's, scaled", keep,
             pam_header(3, 1, 4, 15, "RGB_ALPHA") + bytes({5, 5, 5, 15, 6, 6, 6, 0, 7, 7, 7, 0}),
             cel8(3, 1, {1, 0, 0}) + kcf24({grey(102), grey(85)}), "", 0},
            {"transparent spans apart: the first's colour, not a later one's", keep,
             rgba_pam(3, 1, {{{255, 0, 0}, 0}, {{0, 0, 255}, 255}, {{0, 255, 0}, 0}}),
             cel8(3, 1, {0, 1, 0}) + kcf24({{255, 0, 0}, {0, 0, 255}}), "", 0},
            {"the same at maxval 65535", keep,
             pam_header(3, 1, 4, 65535, "RGB_ALPHA") +
                 be16_samples({65535, 0, 0, 0, 0, 0, 65535, 65535, 0, 65535, 0, 0}),
             cel8(3, 1, {0, 1, 0}) + kcf24({{255, 0, 0}, {0, 0, 255}}), "", 0},
            {"no transparent pixel: black", keep, rgba_pam(2, 1, {{grey(5), 255}, {grey(6), 255}}),
             cel8(2, 1, {1, 2}) + kcf24({black, grey(5), grey(6)}), "", 0},
            {"opaque black, none transparent", keep, rgba_pam(1, 1, {{black, 255}}),
             cel8(1, 1, {1}) + kcf24({black, black}), "", 0},
            {"opaque of the first transparent pixel's colour", keep,
             rgba_pam(2, 1, {{grey(8), 0}, {grey(8), 255}}), cel8(2, 1, {0, 1}) + kcf24({grey(8), grey(8)}),
             "", 0},
            {"the same with the opaque pixel first", keep,
             rgba_pam(2, 1, {{grey(8), 255}, {grey(8), 0}}), cel8(2, 1, {1, 0}) + kcf24({grey(8), grey(8)}),
             "", 0},
        },
        {{"a.kcf", kcf24({grey(50), grey(60)})}});
}

// 255 opaque colours fill entries 1 to 255; the 256th fails as without alpha, and so does a colour that
// only entry 0 of a full align file holds.
TEST(PixfoldAlpha, TwoHundredFiftyFiveOpaqueColours)
{
    std::vector<Rgba> pixels;
    std::vector<Color> kept = {grey(1)};
    std::vector<int> indices;
    for (int i = 0; i < 255; ++i) {
        pixels.push_back({{i, 255 - i, 7}, 255});
        kept.push_back({i, 255 - i, 7});
        indices.push_back(i + 1);
    }
    std::vector<Rgba> full = pixels;
    full.push_back({grey(1), 0});
    indices.push_back(0);
    std::vector<Rgba> over = pixels;
    over.push_back({grey(1), 255});
    std::vector<Color> align256;
    for (int i = 0; i < 256; ++i)
        align256.push_back({i, i, 0});
    run_cases(
        {
            {"255 and a transparent pixel", keep, rgba_pam(256, 1, full), cel8(256, 1, indices) + kcf24(kept),
             "", 0},
            {"a 256th opaque colour", keep, rgba_pam(256, 1, over), cel8(256, 1, {}),
             message("over 256 colors!") + convert_error, 255},
            {"a full align file's entries 1 on", {"-c", "a.kcf"},
             rgba_pam(3, 1, {{{5, 5, 0}, 255}, {black, 0}, {{255, 255, 0}, 255}}), cel8(3, 1, {5, 0, 255}),
             "", 0},
            {"a full align file's entry 0 only", {"-c", "a.kcf"}, rgba_pam(2, 1, {{{5, 5, 0}, 255}, {black, 255}}),
             cel8(2, 1, {}), message("over 256 colors!") + convert_error, 255},
        },
        {{"a.kcf", kcf24(align256)}});
}

// Transparent spans inside runs of one colour, over rows, and pixels that alternate: the run
// lookup never carries an index across a transparent pixel. The third row comes after one of
// few repeats, so it is looked up pixel by pixel: transparent pixels of another colour, and a
// new colour at its end.
TEST(PixfoldAlpha, SpansAndRuns)
{
    const Color red{255, 0, 0};
    std::vector<Rgba> pixels;
    std::vector<int> indices;
    for (int x = 0; x < 40; ++x) {
        const bool hole = x >= 20 && x < 25;
        pixels.push_back({red, hole ? 0 : 255});
        indices.push_back(hole ? 0 : 1);
    }
    for (int x = 0; x < 40; ++x) {
        const bool hole = x < 3 || x % 7 == 5;
        pixels.push_back({x % 2 ? red : grey(4), hole ? 0 : 255});
        indices.push_back(hole ? 0 : x % 2 ? 1 : 2);
    }
    for (int x = 0; x < 40; ++x) {
        const bool hole = x % 5 == 0;
        pixels.push_back({hole ? white : x >= 30 ? grey(6) : red, hole ? 0 : 255});
        indices.push_back(hole ? 0 : x >= 30 ? 3 : 1);
    }
    run_cases({
        {"rows of 40", keep, rgba_pam(40, 3, pixels),
         cel8(40, 3, indices) + kcf24({red, red, grey(4), grey(6)}), "", 0},
    });
}

// A row of 50000 pixels with alpha, wider than any buffer of 3 or 6 bytes a pixel over the
// widest row would hold, as a PAM and as a PNG, of one- and two-byte samples: the cell of 8
// bits and of 32 bits holds every pixel.
TEST(PixfoldAlpha, RowsOf50000Pixels)
{
    constexpr unsigned width = 50000;
    std::vector<Rgba> pixels;
    std::vector<int> indices;
    std::string cell32 = cel_header(32, width, 1, 0, 0, 33);
    for (unsigned x = 0; x < width; ++x) {
        const int k = static_cast<int>(x / 10000);
        const bool hole = x % 7 == 3;
        const Color c = x + 1 == width ? Color{9, 9, 9} : Color{k * 10, 1, 2};
        pixels.push_back({c, hole ? 0 : 255});
        indices.push_back(hole ? 0 : x + 1 == width ? 6 : k + 1);
        cell32 += bgra(c, hole ? 0 : 255);
    }
    std::string samples8;
    std::string samples16;
    for (const Rgba& p : pixels)
        for (const int v : {p.color.red, p.color.green, p.color.blue, p.alpha}) {
            samples8 += bytes({v});
            samples16 += bytes({v, v});
        }
    const std::string cell8 = cel8(width, 1, indices);
    const struct {
        const char* what;
        std::string picture;
    } pictures[] = {
        {"a PAM of 8 bits", pam_header(width, 1, 4, 255, "RGB_ALPHA") + samples8},
        {"a PAM of 16 bits", pam_header(width, 1, 4, 65535, "RGB_ALPHA") + samples16},
        {"a PNG of 8 bits", pngtest::signature + pngtest::ihdr(width, 1, 8, 6) +
                                pngtest::chunk("IDAT", pngtest::stored_zlib(std::string(1, '\0') + samples8)) + pngtest::iend},
        {"a PNG of 16 bits", pngtest::signature + pngtest::ihdr(width, 1, 16, 6) +
                                 pngtest::chunk("IDAT", pngtest::stored_zlib(std::string(1, '\0') + samples16)) + pngtest::iend},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.what);
        TempFolder folder;
        folder.write("in", p.picture);
        expect_run(run_fold(folder, {"in"}), cell8, "", 0);
        expect_run(run_fold(folder, {"-d", "32", "in"}), cell32, "", 0);
    }
}

const std::vector<Color> set = {{9, 8, 7}, {255, 255, 255}, {0, 0, 0}, {10, 20, 30}, {1, 1, 1}};
const std::vector<int> cell = {3, 0, 1, 1, 2, 3, 0, 0, 2, 1, 3, 3};

// Writes set.kcf and arm.cel, a 4 x 3 cell at (2, 1), and arm.ppm, which pixspill makes of them.
// Returns what pixspill -t will write: its palette comments, then RGBA with alpha 0 where the
// cell has 0 and in the margin.
std::string spill_arm(const TempFolder& folder)
{
    folder.write("set.kcf", kcf24(set));
    folder.write("arm.cel", cel_header(8, 4, 3, 2, 1) + indices8(cell));
    const RunResult ppm = run_shell("'" + std::string(PIXSPILL_PATH) + "' -c set.kcf arm.cel", folder.path);
    EXPECT_EQ(ppm.status, 0);
    const std::string head = "P6\n" + color_comments(set) + "6 4\n255\n";
    EXPECT_SAME_BYTES(ppm.out.substr(0, head.size()), head);
    folder.write("arm.ppm", ppm.out);
    std::string rgba;
    for (size_t p = 0; p < 24; ++p) {
        const size_t x = p % 6;
        const size_t y = p / 6;
        const bool in_cell = x >= 2 && y >= 1;
        const int index = in_cell ? cell[(y - 1) * 4 + x - 2] : 0;
        rgba += ppm.out.substr(head.size() + 3 * p, 3) + bytes({index == 0 ? 0 : 255});
    }
    return pam_header(6, 4, 4, 255, "RGB_ALPHA", color_comments(set)) + rgba;
}

// pixfold makes of the PAM the cell that the PPM round trip makes.
TEST(PixfoldAlpha, RoundTripLikeThePpmOne)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    folder.write("arm.pam", spill_arm(folder));
    const RunResult from_ppm = run_fold(folder, {"-k", "-", "arm.ppm"});
    ASSERT_EQ(from_ppm.status, 0);
    expect_run(run_fold(folder, {"-k", "-", "arm.pam"}), from_ppm.out, "", 0);
}

// The real pixspill -t, once it has the option; until then it answers with its usage text.
TEST(PixfoldAlpha, RoundTripThroughPixspillT)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    TempFolder folder;
    const std::string pam = spill_arm(folder);
    const RunResult spill_t =
        run_shell("'" + std::string(PIXSPILL_PATH) + "' -t -c set.kcf arm.cel > t.pam", folder.path);
    if (spill_t.err.find("usage : ") != std::string::npos)
        GTEST_SKIP() << "pixspill has no -t yet";
    expect_run(spill_t, "", "", 0);
    EXPECT_SAME_BYTES(folder.read("t.pam"), pam);
    const RunResult from_ppm = run_fold(folder, {"-k", "-", "arm.ppm"});
    expect_run(run_fold(folder, {"-k", "-", "t.pam"}), from_ppm.out, "", 0);
}

}  // namespace
