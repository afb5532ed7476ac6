// PPM header reader, row reader and colour indexing on arbitrary bytes, as pixfold calls them:
// read_ppm_header, then convert_ppm_to_cel on the same stream. Colour hints are honoured in one
// run and ignored (as with an align colour file) in another. The cell is checked against the
// samples, raw or text: every index written names the pixel's colour, scaled, and no lower
// entry holds that colour.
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

Rgb scaled(const long* v)
{
    return Rgb{static_cast<uint8_t>(v[0] * 255 / ppm_maxval),
               static_cast<uint8_t>(v[1] * 255 / ppm_maxval),
               static_cast<uint8_t>(v[2] * 255 / ppm_maxval)};
}

// The colours of the first n pixels of the samples in [at, end): raw (one byte each below
// maxval 256, else two, high byte first) or text (decimal, between blanks).
std::vector<Rgb> pixels_of(const uint8_t* at, const uint8_t* end, size_t n)
{
    std::vector<Rgb> colors;
    const bool wide = ppm_maxval >= 256;
    while (colors.size() < n) {
        long v[3];
        for (long& sample : v) {
            if (raw_input) {
                expect(at + (wide ? 2 : 1) <= end);
                sample = wide ? (at[0] << 8 | at[1]) : at[0];
                at += wide ? 2 : 1;
                continue;
            }
            while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n'))
                ++at;
            expect(at < end && *at >= '0' && *at <= '9');
            for (sample = 0; at < end && *at >= '0' && *at <= '9'; ++at)
                sample = sample * 10 + (*at - '0');
        }
        colors.push_back(scaled(v));
    }
    return colors;
}

void check_cell(const std::string& cel, int status, const uint8_t* pixels, const uint8_t* end)
{
    expect(cel.size() >= 32 && cel.compare(0, 4, "KiSS") == 0);
    const auto* header = reinterpret_cast<const uint8_t*>(cel.data());
    expect(get_le16(header + 8) == ppm_width && get_le16(header + 10) == ppm_height);
    const size_t n = cel.size() - 32;
    expect(n % static_cast<size_t>(ppm_width) == 0);
    expect(n <= static_cast<size_t>(ppm_width) * static_cast<size_t>(ppm_height));
    if (status == 0)
        expect(n == static_cast<size_t>(ppm_width) * static_cast<size_t>(ppm_height));
    const std::vector<Rgb> colors = pixels_of(pixels, end, n);
    for (size_t p = 0; p < n; ++p) {
        const int index = static_cast<uint8_t>(cel[32 + p]);
        expect(index < palette_count && same(palette[index], colors[p]));
        for (int lower = 0; lower < index; ++lower)
            expect(!same(palette[lower], colors[p]));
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
