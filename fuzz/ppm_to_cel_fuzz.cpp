// PPM header reader, row reader and colour indexing on arbitrary bytes, as pixfold calls them:
// the netpbm source's start (the header), then fold_picture on the same stream. Colour hints are
// honoured in one run and ignored (as with an align colour file) in another; the input's size picks
// the depth
// (-d 8, 4 or 32) and whether -o cuts the margins. The cell is checked against the samples of
// every form (PBM bits, raw or text samples, PAM planes with alpha): every index written names
// the pixel's colour, scaled, and no lower entry holds that colour; with alpha, transparent
// pixels get 0 and the rest are looked up from entry 1; 4-bit indices stay below 16 with a 0
// padding half; 32-bit pixels hold the colour and the scaled alpha. With -o a failure leaves
// no output, the pixels outside the box are transparent and each edge of the box shows one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_stream.h"
#include "kiss/le16.h"
#include "netpbm/pnm_reader.h"
#include "pixfold/fold.h"

namespace {

// The conversion's state, as pixfold's main holds it.
PnmReader source;
Fold fold_state;
Palette palette;
FoldOptions options;
const PnmHeader& picture = source.header;

void expect(bool holds)
{
    if (!holds)
        __builtin_trap();
}

bool same(Rgb a, Rgb b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A sample at 0..255: truncated up to maxval 255, rounded (as netpbm scales) above it.
uint8_t scaled(long v)
{
    const long maxval = picture.maxval;
    return static_cast<uint8_t>(maxval > 255 ? (v * 255 + maxval / 2) / maxval : v * 255 / maxval);
}

struct Pixel {
    Rgb color;
    bool transparent;
    uint8_t alpha;  // scaled, 255 without an alpha plane
};

bool is_sample_blank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The next sample of the raster in [at, end): a PBM bit as grey (1 is black), raw (one byte
// each below maxval 256, else two, high byte first) or text (decimal, between blanks). x is
// the pixel's column, for the padding of P4 rows.
long next_sample(const uint8_t*& at, const uint8_t* end, long x, int& bit)
{
    if (picture.bits && picture.raw) {
        expect(at < end);
        const long v = (*at >> (7 - bit)) & 1;
        if (++bit == 8 || x + 1 == picture.width) {
            bit = 0;
            ++at;
        }
        return 1 - v;
    }
    if (picture.raw) {
        const bool wide = picture.maxval >= 256;
        expect(at + (wide ? 2 : 1) <= end);
        const long v = wide ? (at[0] << 8 | at[1]) : at[0];
        at += wide ? 2 : 1;
        return v;
    }
    while (at < end && is_sample_blank(*at))
        ++at;
    expect(at < end && *at >= '0' && *at <= '9');
    if (picture.bits)
        return *at++ == '0';
    long v = 0;
    for (; at < end && *at >= '0' && *at <= '9'; ++at)
        v = v * 10 + (*at - '0');
    return v;
}

// The first n pixels of the raster: their colours, scaled, and whether each is transparent.
std::vector<Pixel> pixels_of(const uint8_t* at, const uint8_t* end, size_t n)
{
    std::vector<Pixel> pixels;
    int bit = 0;
    while (pixels.size() < n) {
        const long x = static_cast<long>(pixels.size() % static_cast<size_t>(picture.width));
        long v[4];
        for (int i = 0; i < picture.planes; ++i)
            v[i] = next_sample(at, end, x, bit);
        const bool color = picture.planes >= 3;
        const uint8_t red = scaled(v[0]);
        const uint8_t green = color ? scaled(v[1]) : red;
        const uint8_t blue = color ? scaled(v[2]) : red;
        const bool transparent = has_alpha(picture) && v[picture.planes - 1] * 2 < picture.maxval;
        const uint8_t alpha = has_alpha(picture) ? scaled(v[picture.planes - 1]) : 255;
        pixels.push_back({Rgb{red, green, blue}, transparent, alpha});
    }
    return pixels;
}

// Bytes of a stored row of n pixels.
size_t row_bytes(long n)
{
    const auto w = static_cast<size_t>(n);
    return options.depth == 4 ? (w + 1) / 2 : options.depth == 32 ? 4 * w : w;
}

// The stored value of pixel x of a row: its index, or for 32 bits its alpha (the colour is
// checked beside it).
int value_at(const uint8_t* row, long x)
{
    if (options.depth == 4)
        return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    if (options.depth == 32)
        return row[4 * x + 3];
    return row[x];
}

// One stored pixel against the picture's: without alpha every index names the pixel's colour
// and no lower entry holds it; with alpha transparent pixels are 0 and opaque ones are so from
// entry 1 on; at 32 bits the colour and the scaled alpha as they are.
void check_pixel(const uint8_t* row, long x, const Pixel& pixel)
{
    if (options.depth == 32) {
        const uint8_t* p = row + 4 * x;
        expect(p[0] == pixel.color.blue && p[1] == pixel.color.green && p[2] == pixel.color.red &&
               p[3] == pixel.alpha);
        return;
    }
    const int index = value_at(row, x);
    if (pixel.transparent) {
        expect(index == 0);
        return;
    }
    const int first = has_alpha(picture) ? 1 : 0;
    expect(index >= first && index < palette.count && same(palette.entries[index], pixel.color));
    for (int lower = first; lower < index; ++lower)
        expect(!same(palette.entries[lower], pixel.color));
    if (options.depth == 4)
        expect(index < 16);
}

// Whether -o takes the pixel for transparent: alpha 0 at 32 bits, else index 0 (which
// without alpha is the colour of entry 0).
bool invisible(const Pixel& pixel)
{
    if (options.depth == 32)
        return pixel.alpha == 0;
    return has_alpha(picture) ? pixel.transparent : same(palette.entries[0], pixel.color);
}

void check_cell(const std::string& cell, int status, const uint8_t* raster, const uint8_t* end)
{
    if (options.cut_to_visible && status != 0) {
        expect(cell.empty());
        return;
    }
    expect(cell.size() >= 32 && cell.compare(0, 4, "KiSS") == 0);
    const auto* header = reinterpret_cast<const uint8_t*>(cell.data());
    expect(header[4] == (options.depth == 32 ? 33 : 32) && header[5] == options.depth);
    const long width = get_le16(header + 8);
    const long height = get_le16(header + 10);
    const long left = get_le16(header + 12);
    const long top = get_le16(header + 14);
    const size_t size = row_bytes(width);
    const size_t n = cell.size() - 32;
    expect(width >= 1 && height >= 1 && left + width <= picture.width &&
           top + height <= picture.height);
    expect(options.cut_to_visible ||
           (width == picture.width && height == picture.height && left == 0 && top == 0));
    expect(n % size == 0 && n <= size * static_cast<size_t>(height));
    if (status == 0)
        expect(n == size * static_cast<size_t>(height));
    const long rows = static_cast<long>(n / size);
    const long picture_rows = status == 0 ? picture.height : top + rows;
    const std::vector<Pixel> pixels = pixels_of(
        raster, end, static_cast<size_t>(picture_rows) * static_cast<size_t>(picture.width));
    bool seen_left = false;
    bool seen_right = false;
    bool seen_top = false;
    bool seen_bottom = false;
    bool seen_any = false;
    for (long y = 0; y < picture_rows; ++y) {
        for (long x = 0; x < picture.width; ++x) {
            const Pixel& pixel = pixels[static_cast<size_t>(y * picture.width + x)];
            const bool inside = x >= left && x < left + width && y >= top && y < top + height;
            if (!inside) {
                expect(invisible(pixel));
                continue;
            }
            const uint8_t* row = reinterpret_cast<const uint8_t*>(cell.data()) + 32 +
                                 size * static_cast<size_t>(y - top);
            check_pixel(row, x - left, pixel);
            if (invisible(pixel))
                continue;
            seen_any = true;
            seen_left |= x == left;
            seen_right |= x == left + width - 1;
            seen_top |= y == top;
            seen_bottom |= y == top + height - 1;
        }
    }
    // A 4-bit row of odd width ends in a 0 half.
    if (options.depth == 4 && width % 2 != 0)
        for (long y = 0; y < rows; ++y)
            expect((cell[32 + size * static_cast<size_t>(y) + size - 1] & 0x0F) == 0);
    if (options.cut_to_visible && status == 0)
        expect(seen_any
                   ? seen_left && seen_right && seen_top && seen_bottom
                   : left == 0 && top == 0 && width == picture.width && height == picture.height);
}

// With align, hints are ignored as with an align colour file (of no entries).
void fold(const uint8_t* data, size_t size, bool align)
{
    palette = Palette{};
    static const int depths[] = {8, 4, 32};
    options = FoldOptions{};
    options.depth = depths[size % 3];
    options.cut_to_visible = size / 3 % 2 != 0;
    CaughtOutput out{};
    catch_output(&out);
    FILE* stream = memory_input(data, size);
    PaletteHints hints{align ? nullptr : &palette, nullptr, false};
    PictureInfo info{};
    const bool header_read = source_of(&source).start(stream, &hints, &info) == Fault::none;
    const long pixels_at = std::ftell(stream);
    const int status =
        header_read && fold_picture(&fold_state, source_of(&source), info, &palette,
                                    align || hints.entry0, options, out.stream) == Fault::none
            ? 0
            : 1;
    std::fclose(stream);
    const std::string cell = release_output(&out);

    expect(palette.count >= 0 && palette.count <= palette_size);
    if (header_read)
        check_cell(cell, status, data + pixels_at, data + size);
    else
        expect(cell.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fold(data, size, false);
    fold(data, size, true);
    return 0;
}
