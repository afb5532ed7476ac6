// PPM header reader, row reader and colour indexing on arbitrary bytes, as pixfold calls them:
// read_ppm_header, then convert_ppm_to_cel on the same stream. Colour hints are honoured in one
// run and ignored (as with an align colour file) in another. The cell is checked against the
// samples of every form (PBM bits, raw or text samples, PAM planes with alpha): every index
// written names the pixel's colour, scaled, and no lower entry holds that colour; with alpha,
// transparent pixels get 0 and the rest are looked up from entry 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "color_index.h"
#include "fuzz_stream.h"
#include "le16.h"
#include "palette.h"
#include "ppm_header.h"
#include "ppm_to_cel.h"
#include "settings.h"
#include "stream_io.h"

namespace {

void expect(bool holds)
{
    if (!holds)
        __builtin_trap();
}

bool same(Rgb a, Rgb b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

uint8_t scaled(long v)
{
    return static_cast<uint8_t>(v * 255 / ppm_maxval);
}

struct Pixel {
    Rgb color;
    bool transparent;
};

bool is_blank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The next sample of the raster in [at, end): a PBM bit as grey (1 is black), raw (one byte
// each below maxval 256, else two, high byte first) or text (decimal, between blanks). x is
// the pixel's column, for the padding of P4 rows.
long next_sample(const uint8_t*& at, const uint8_t* end, long x, int& bit)
{
    if (bit_samples && raw_input) {
        expect(at < end);
        const long v = (*at >> (7 - bit)) & 1;
        if (++bit == 8 || x + 1 == ppm_width) {
            bit = 0;
            ++at;
        }
        return 1 - v;
    }
    if (raw_input) {
        const bool wide = ppm_maxval >= 256;
        expect(at + (wide ? 2 : 1) <= end);
        const long v = wide ? (at[0] << 8 | at[1]) : at[0];
        at += wide ? 2 : 1;
        return v;
    }
    while (at < end && is_blank(*at))
        ++at;
    expect(at < end && *at >= '0' && *at <= '9');
    if (bit_samples)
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
        const long x = static_cast<long>(pixels.size() % static_cast<size_t>(ppm_width));
        long v[4];
        for (int i = 0; i < ppm_planes; ++i)
            v[i] = next_sample(at, end, x, bit);
        const bool color = ppm_planes >= 3;
        const uint8_t red = scaled(v[0]);
        const uint8_t green = color ? scaled(v[1]) : red;
        const uint8_t blue = color ? scaled(v[2]) : red;
        const bool transparent = has_alpha() && v[ppm_planes - 1] * 2 < ppm_maxval;
        pixels.push_back({Rgb{red, green, blue}, transparent});
    }
    return pixels;
}

// Without alpha every index names the pixel's colour and no lower entry holds it; with alpha
// transparent pixels are 0 and opaque ones are so from entry 1 on.
void check_cell(const std::string& cel, int status, const uint8_t* raster, const uint8_t* end)
{
    expect(cel.size() >= 32 && cel.compare(0, 4, "KiSS") == 0);
    const auto* header = reinterpret_cast<const uint8_t*>(cel.data());
    expect(get_le16(header + 8) == ppm_width && get_le16(header + 10) == ppm_height);
    const size_t n = cel.size() - 32;
    expect(n % static_cast<size_t>(ppm_width) == 0);
    expect(n <= static_cast<size_t>(ppm_width) * static_cast<size_t>(ppm_height));
    if (status == 0)
        expect(n == static_cast<size_t>(ppm_width) * static_cast<size_t>(ppm_height));
    const std::vector<Pixel> pixels = pixels_of(raster, end, n);
    const int first = has_alpha() ? 1 : 0;
    for (size_t p = 0; p < n; ++p) {
        const int index = static_cast<uint8_t>(cel[32 + p]);
        if (pixels[p].transparent) {
            expect(index == 0);
            continue;
        }
        expect(index >= first && index < palette_count && same(palette[index], pixels[p].color));
        for (int lower = first; lower < index; ++lower)
            expect(!same(palette[lower], pixels[p].color));
    }
}

void fold(const uint8_t* data, size_t size, const char* align)
{
    reset_palette();
    reset_fold_settings();
    reset_ppm_header();
    reset_indexer();
    reset_stream_io();
    align_name = align;
    catch_stdout();
    FILE* stream = memory_input(data, size);
    const bool header_read = read_ppm_header(stream) == 0;
    const long pixels_at = std::ftell(stream);
    const int status = header_read ? convert_ppm_to_cel(stream) : 1;
    std::fclose(stream);
    const std::string cel = release_stdout();

    expect(palette_count >= 0 && palette_count <= palette_size);
    if (header_read)
        check_cell(cel, status, data + pixels_at, data + size);
    else
        expect(cel.empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discard_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fold(data, size, nullptr);
    fold(data, size, "align.kcf");
    return 0;
}
