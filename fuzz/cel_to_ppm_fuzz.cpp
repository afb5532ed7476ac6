// Cell decoder with PPM output on arbitrary bytes, in each output form (P6 and P3), with the
// offsets drawn and ignored.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cel_to_ppm.h"
#include "fuzz_stream.h"
#include "le16.h"
#include "palette.h"
#include "settings.h"
#include "stream_io.h"

namespace {

// A margin is output the cell asks for, not work wasted on bad input: a header of large
// offsets over few bytes asks for gigabytes of it, so such inputs are passed over when the
// offsets are drawn, to keep each run short.
constexpr long most_margin_pixels = 1L << 17;  // about one row of the widest picture

long margin_pixels(const uint8_t* data, size_t size)
{
    if (size < 32 || std::memcmp(data, "KiSS", 4) != 0)
        return 0;
    const long bits = data[5];
    const long width = get_le16(data + 8);
    const long height = get_le16(data + 10);
    const long x_offset = get_le16(data + 12);
    const long y_offset = get_le16(data + 14);
    const long row_bytes = (bits * width + 7) / 8;
    long rows = height;
    if (row_bytes > 0 && static_cast<long>(size - 32) / row_bytes < rows)
        rows = static_cast<long>(size - 32) / row_bytes + 1;
    return y_offset * (x_offset + width) + rows * x_offset;
}

void render(const uint8_t* data, size_t size, bool raw, bool ignore, uint16_t groups_colors)
{
    reset_settings();
    reset_renderer();
    reset_stream_io();
    raw_output = raw;
    ignore_offsets = ignore;
    colors_per_group = groups_colors;
    FILE* stream = open_input(data, size);
    convert_cel_to_ppm(stream);
    std::fclose(stream);
    std::clearerr(stdout);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discard_stdout();
    // 256 distinct entries, so that every index has a colour of its own to show.
    reset_palette();
    for (int i = 0; i < palette_size; ++i)
        palette[i] = Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                         static_cast<uint8_t>(i * 7)};
    palette_count = palette_size;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    render(data, size, true, true, 16);
    render(data, size, false, true, 16);
    if (margin_pixels(data, size) > most_margin_pixels)
        return 0;
    render(data, size, true, false, 16);
    render(data, size, false, false, 65535);  // more comment lines claimed than the table has
    return 0;
}
