// pixfold -T: a colour made transparent, for editors that flatten a picture onto a background;
// -u of a flattened picture refused before anything is written, naming -T; and a 32-bit cell
// folded from a picture without alpha says how many translucent pixels became opaque.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixfold_fixtures.h"
#include "png_support.h"

using namespace fold;

namespace {

const Color magenta{255, 0, 255};
const Color red{200, 0, 0};

// 16 colours, white at 0 (the transparent pixels' as pixspill draws them without alpha).
std::vector<Color> colors16()
{
    std::vector<Color> colors;
    for (int i = 0; i < 16; ++i)
        colors.push_back({i * 15, 100 + i, 200 - i * 9});
    colors[0] = white;
    return colors;
}

const std::vector<std::vector<int>> hair_rows = {
    {0, 5, 9, 9, 5, 0}, {0, 8, 0, 5, 9, 0}, {0, 9, 8, 8, 5, 0}};

std::string hair_cell(const std::vector<std::vector<int>>& rows = hair_rows)
{
    std::string cell = cel_header(4, 6, 3, 2, 1);
    for (const auto& row : rows)
        cell += indices4(row);
    return cell;
}

// The hair cell drawn as pixspill draws it without alpha, with its offset or alone, and the
// transparent pixels (index 0, the margin) in background's colour: flattened onto it.
std::string drawing(const std::vector<std::vector<int>>& rows, bool offset, const Color& background)
{
    const std::vector<Color> colors = colors16();
    std::vector<Color> pixels;
    const unsigned width = offset ? 8 : 6;
    if (offset)
        pixels.insert(pixels.end(), 8, background);
    for (const auto& row : rows) {
        if (offset)
            pixels.insert(pixels.end(), 2, background);
        for (const int i : row)
            pixels.push_back(i == 0 ? background : colors[static_cast<size_t>(i)]);
    }
    return ppm6(width, static_cast<unsigned>(pixels.size() / width), pixels);
}

TEST(PixfoldFlattened, AColourMadeTransparent)
{
    const std::string rgba = "RGB_ALPHA";
    std::string pixels16;
    for (const int v : {65535, 0, 65535, 65535, 0, 0})
        pixels16 += bytes({v >> 8, v & 255});
    const std::string indexed = pngtest::signature + pngtest::ihdr(3, 1, 8, 3) +
                                pngtest::chunk("PLTE", rgb_bytes({magenta, red})) +
                                pngtest::chunk("IDAT", pngtest::stored_zlib(bytes({0, 1, 0, 1}))) +
                                pngtest::iend;
    run_cases({
        // The picture is then one with alpha: the colour's pixels get 0, entry 0 takes the
        // first one's colour, the others are looked up from 1 on.
        {"#rrggbb", {"-T", "#FF00ff", "-k", "-"}, ppm6(3, 1, {magenta, red, magenta}),
         cel8(3, 1, {0, 1, 0}) + kcf24({magenta, red}), "", 0},
        {"r,g,b of maxval 255", {"-T", "255,0,255"}, ppm6(3, 1, {magenta, red, magenta}), cel8(3, 1, {0, 1, 0}),
         "", 0},
        {"r,g,b in 16-bit samples", {"-T", "65535,0,65535"}, "P6 2 1 65535\n" + pixels16, cel8(2, 1, {0, 1}), "",
         0},
        {"r,g,b of maxval 15", {"-T", "15,0,15"}, "P6 2 1 15\n" + bytes({15, 0, 15, 15, 0, 0}), cel8(2, 1, {0, 1}),
         "", 0},
        {"beside alpha", {"-T", "#c80000"},
         pam_header(3, 1, 4, 255, rgba) + rgba_bytes({{magenta, 0}, {red, 255}, {white, 255}}),
         cel8(3, 1, {0, 0, 1}), "", 0},
        {"a 32-bit cell: alpha 0, the colour kept", {"-T", "#ff00ff", "-d", "32"}, ppm6(2, 1, {magenta, red}),
         cel_header(32, 2, 1, 0, 0, 33) + bgra(magenta, 0) + bgra(red, 255), "", 0},
        {"an indexed PNG: the colour's entry", {"-T", "#ff00ff", "-k", "-"}, indexed,
         cel8(3, 1, {1, 0, 1}) + kcf24({magenta, red}), "", 0},
        {"a word of neither form", {"-T", "ff00ff"}, ppm6(1, 1, {red}), "",
         message("bad color ``ff00ff'': give #rrggbb or r,g,b!"), 255},
        {"a short hexadecimal word", {"-T", "#ff00f"}, "", "", message("bad color ``#ff00f'': give #rrggbb or r,g,b!"),
         255},
        {"two samples", {"-T", "1,2"}, "", "", message("bad color ``1,2'': give #rrggbb or r,g,b!"), 255},
        {"a sample past maxval", {"-T", "300,0,0"}, ppm6(1, 1, {red}), "",
         message("``*stdin*'' has no color 300,0,0: its samples go up to 255!"), 255},
    });
}

// A picture without alpha in which no pixel has entry 0's colour, folded with -c onto a cell
// with transparent pixels (index 0, or the margin of its offset), was flattened onto a
// background: refused before anything is written, naming -T, with -m too, drawn with the
// offset or alone.
// With -T the background's colour comes back transparent and the cell byte for byte; an edit
// changes its pixel alone.
TEST(PixfoldFlattened, AFlattenedPictureIsRefusedAndComesBackWithT)
{
    const Files files = {{"hair.cel", hair_cell()}, {"hair.kcf", kcf24(colors16())}};
    const std::string refused = message(
        "``*stdin*'' was flattened: no pixel has the color of ``hair.cel'''s transparent pixels: give "
        "-T with the background color!");
    std::vector<std::vector<int>> painted = hair_rows;
    painted[1][2] = 3;
    const std::vector<std::string> c = {"-c", "hair.kcf", "-u", "hair.cel"};
    std::vector<std::string> cm = c;
    cm.insert(cm.begin(), "-m");
    std::vector<std::string> ct = c;
    ct.insert(ct.begin(), {"-T", "#ff00ff"});
    run_cases(
        {
            {"with the offset", c, drawing(hair_rows, true, magenta), "", refused, 255},
            {"alone", c, drawing(hair_rows, false, magenta), "", refused, 255},
            {"with -m", cm, drawing(hair_rows, true, magenta), "", refused, 255},
            {"with -o", {"-o", "-c", "hair.kcf", "-u", "hair.cel"}, drawing(hair_rows, false, magenta), "", refused,
             255},
            // Without -c entry 0 is the picture's own, which may be wrong: the margin's message
            // asks for the colour file first.
            {"without -c, through the picture's hints", {"-u", "hair.cel"},
             "P6\n# color:0 255 255 255\n" + drawing(hair_rows, true, magenta).substr(3), "",
             message("``*stdin*'' shows pixel (0, 0) outside the frame of ``hair.cel'' (6 x 3 at 2, 1): "
                     "give -o, or -c with the set's color file!"),
             255},
            // A row that does not arrive is the picture's own fault, whatever it showed before.
            {"cut short", c, drawing(hair_rows, true, magenta).substr(0, 20), "", convert_error, 255},
            {"-T, with the offset", ct, drawing(hair_rows, true, magenta), hair_cell(), "", 0},
            {"-T, alone", ct, drawing(hair_rows, false, magenta), hair_cell(), "", 0},
            {"-T, one pixel painted", ct, drawing(painted, true, magenta), hair_cell(painted), "", 0},
            // A pixel of entry 0's colour anywhere is no flattened picture: the background is
            // then a colour, which a full 4-bit palette cannot take (nothing written before).
            {"one pixel of entry 0's colour", c, [] {
                 std::string p = drawing(hair_rows, false, magenta);
                 p.replace(p.size() - 3, 3, bytes({255, 255, 255}));
                 return p;
             }(),
             "", message("over 16 colors!") + convert_error, 255},
        },
        files);
    // A cell without transparent pixels and without offset has nothing to flatten.
    run_cases({{"no transparent pixel", {"-c", "hair.kcf", "-u", "full.cel"}, ppm6(2, 1, {red, red}),
                cel8(2, 1, {16, 16}), "", 0}},
              {{"hair.kcf", kcf24(colors16())}, {"full.cel", cel_header(8, 2, 1, 0, 0) + indices8({1, 2})}});
}

// A 32-bit cell's translucent pixels, folded back from a picture without alpha: those kept are
// kept with their alpha; those repainted (a picture flattened, colours mixed) become opaque,
// which is said once, the status unchanged.
TEST(PixfoldFlattened, LostTranslucencyIsCounted)
{
    const std::string old = cel_header(32, 3, 1, 0, 0) + bgra(red, 128) + bgra(magenta, 40) + bgra(white, 255);
    const Files files = {{"old.cel", old}};
    run_cases(
        {
            {"unchanged", {"-u", "old.cel"}, ppm6(3, 1, {red, magenta, white}), old, "", 0},
            {"mixed onto grey", {"-u", "old.cel"}, ppm6(3, 1, {{164, 64, 64}, {128, 100, 128}, white}),
             cel_header(32, 3, 1, 0, 0) + bgra({164, 64, 64}, 255) + bgra({128, 100, 128}, 255) + bgra(white, 255),
             message("``*stdin*'' has no alpha: 2 translucent pixels made opaque!"), 0},
            {"with alpha, nothing said", {"-u", "old.cel"},
             pam_header(3, 1, 4, 255, "RGB_ALPHA") + rgba_bytes({{{1, 2, 3}, 255}, {magenta, 40}, {white, 255}}),
             cel_header(32, 3, 1, 0, 0) + bgra({1, 2, 3}, 255) + bgra(magenta, 40) + bgra(white, 255), "", 0},
        },
        files);
}

// A 32-bit cell drawn with its offset: without alpha its margin is black. A picture showing no
// black pixel was flattened, with -o too (which would make the background a part of the cell),
// and comes back with -T; a black pixel anywhere leaves the margin's own message.
TEST(PixfoldFlattened, A32BitCellsMarginTellsAFlattenedPicture)
{
    const std::string pixels = bgra(red, 255) + bgra(white, 255);
    const std::string old = cel_header(32, 2, 1, 1, 1) + pixels;
    const Files files = {{"old.cel", old}, {"top.cel", cel_header(32, 2, 1, 0, 1) + pixels}};
    const auto refused = [](const std::string& cell) {
        return message("``*stdin*'' was flattened: no pixel has the color of ``" + cell +
                       "'''s transparent pixels: give -T with the background color!");
    };
    const std::string flat = ppm6(3, 2, {magenta, magenta, magenta, magenta, red, white});
    run_cases(
        {
            {"drawn as pixspill draws it", {"-u", "old.cel"}, ppm6(3, 2, {black, black, black, black, red, white}),
             old, "", 0},
            {"flattened", {"-u", "old.cel"}, flat, "", refused("old.cel"), 255},
            {"flattened, with -o", {"-o", "-u", "old.cel"}, flat, "", refused("old.cel"), 255},
            {"flattened, a margin above alone", {"-u", "top.cel"}, ppm6(2, 2, {magenta, magenta, red, white}), "",
             refused("top.cel"), 255},
            {"-T", {"-T", "#ff00ff", "-u", "old.cel"}, flat, old, "", 0},
            {"a black pixel: the margin shows", {"-u", "old.cel"},
             ppm6(3, 2, {magenta, magenta, magenta, magenta, red, black}), "",
             message("``*stdin*'' shows pixel (0, 0) outside the frame of ``old.cel'' (2 x 1 at 1, 1): give -o!"),
             255},
        },
        files);
}

}  // namespace
