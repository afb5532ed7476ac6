// PPM header reader, row reader and colour indexing on arbitrary bytes, as pixfold calls them:
// read_ppm_header, then convert_ppm_to_cel on the same stream. Colour hints are honoured in one
// run and ignored (as with an align colour file) in another. For raw samples the cell is
// checked against the bytes: every index written names the pixel's colour, scaled, and no
// lower entry holds that colour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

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

// Pixel x of row y of the raw samples that start at pixels, scaled to 0..255.
Rgb raw_pixel(const uint8_t* pixels, long x, long y)
{
    const long sample_bytes = maxval < 256 ? 1 : 2;
    const uint8_t* p = pixels + (y * width + x) * 3 * sample_bytes;
    uint8_t rgb[3];
    for (int i = 0; i < 3; ++i) {
        const long v = sample_bytes == 1 ? p[i] : (p[2 * i] << 8 | p[2 * i + 1]);
        rgb[i] = static_cast<uint8_t>(v * 255 / maxval);
    }
    return Rgb{rgb[0], rgb[1], rgb[2]};
}

void check_cell(const std::string& cel, int status, const uint8_t* pixels)
{
    expect(cel.size() >= 32 && cel.compare(0, 4, "KiSS") == 0);
    const auto* header = reinterpret_cast<const uint8_t*>(cel.data());
    expect(get_le16(header + 8) == width && get_le16(header + 10) == height);
    const size_t rows = (cel.size() - 32) / static_cast<size_t>(width);
    expect((cel.size() - 32) % static_cast<size_t>(width) == 0);
    expect(rows <= static_cast<size_t>(height));
    if (status == 0)
        expect(rows == static_cast<size_t>(height));
    if (!raw_input)
        return;
    for (size_t y = 0; y < rows; ++y) {
        for (long x = 0; x < width; ++x) {
            const int index = static_cast<uint8_t>(cel[32 + y * static_cast<size_t>(width) + x]);
            const Rgb color = raw_pixel(pixels, x, static_cast<long>(y));
            expect(index < palette_count && same(palette[index], color));
            for (int lower = 0; lower < index; ++lower)
                expect(!same(palette[lower], color));
        }
    }
}

void fold(const uint8_t* data, size_t size, const char* align)
{
    reset_palette();
    reset_settings();
    reset_ppm_header();
    reset_indexer();
    reset_stream_io();
    align_name = align;
    char* caught = nullptr;
    size_t caught_size = 0;
    FILE* memory = open_memstream(&caught, &caught_size);
    if (!memory)
        __builtin_trap();
    FILE* const real_stdout = stdout;
    stdout = memory;
    FILE* stream = open_input(data, size);
    const bool header_read = read_ppm_header(stream) == 0;
    const long pixels_at = std::ftell(stream);
    const int status = header_read ? convert_ppm_to_cel(stream) : 1;
    std::fclose(stream);
    stdout = real_stdout;
    std::fclose(memory);
    const std::string cel(caught, caught_size);
    std::free(caught);

    expect(palette_count >= 0 && palette_count <= palette_size);
    if (header_read)
        check_cell(cel, status, data + pixels_at);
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
