#include "ppm_to_cel.h"

#include <cstdint>
#include <cstring>

#include "color_index.h"
#include "command_line.h"
#include "kiss_header.h"
#include "palette.h"
#include "pixel_rows.h"
#include "ppm_header.h"
#include "report.h"
#include "settings.h"

namespace {

uint8_t index_row[65535];

// In a picture with alpha, entry 0 is the transparent pixels' own: it waits for the colour of
// the first of them unless the align colour file or a hint gave it.
bool entry0_open = false;

void reserve_entry0()
{
    entry0_open = !(palette_count > 0 && (align_name || entry0_hinted));
    if (entry0_open)
        palette[0] = Rgb{0, 0, 0};
    if (palette_count == 0)
        palette_count = 1;
}

// The indices of a row with a transparency mask: 0 for each transparent pixel, entries from 1
// on for the others, which are looked up a span of opaque pixels at a time. Returns n, or the
// position of the first pixel whose colour is new while the table is full.
long index_masked(const uint8_t* rgb, const uint8_t* transparent, long n, uint8_t* indices)
{
    long x = 0;
    while (x < n) {
        // The span's end is the next byte of the other value; memchr finds it many at a time.
        const void* other =
            std::memchr(transparent + x, transparent[x] ? 0 : 1, static_cast<size_t>(n - x));
        const long end = other ? static_cast<const uint8_t*>(other) - transparent : n;
        if (transparent[x]) {
            if (entry0_open) {
                palette[0] = Rgb{rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]};
                entry0_open = false;
            }
            std::memset(indices + x, 0, static_cast<size_t>(end - x));
        } else {
            const long done = index_pixels(rgb + 3 * x, end - x, indices + x);
            if (done != end - x)
                return x + done;
        }
        x = end;
    }
    return n;
}

// Writes the 32-byte header of an 8-bit cell of the picture's size at offset (0, 0); 0, or 1
// on a failed write.
int write_cel_header(FILE* stream)
{
    uint8_t header[kiss_header_size];
    put_kiss_header(KissHeader{cel_file_mark, 8, static_cast<uint16_t>(ppm_width),
                               static_cast<uint16_t>(ppm_height), 0, 0},
                    header);
    return std::fwrite(header, 1, kiss_header_size, stream) == kiss_header_size ? 0 : 1;
}

// With -v, after the cell is out: every entry of the table, 0 to palette_count - 1, in the
// palette comment form that pixspill writes, on standard error. Consumes nothing; cannot fail.
void list_palette()
{
    for (int i = 0; i < palette_count; ++i)
        std::fprintf(stderr, "# color:%d %d %d %d\n", i, palette[i].red, palette[i].green,
                     palette[i].blue);
}

}  // namespace

// Consumes the pixel rows; writes the cell to standard output. Fails on a short or bad row,
// a 257th colour, or output that standard output does not take whole (checked up to the
// final flush).
int convert_ppm_to_cel(FILE* stream)
{
    if (write_cel_header(stdout) != 0)
        return 1;
    prepare_pixel_rows();
    if (has_alpha())
        reserve_entry0();
    index_palette(has_alpha() ? 1 : 0);
    const bool in_place = rgba8_rows();
    for (long y = 0; y < ppm_height; ++y) {
        const uint8_t* row = nullptr;
        const uint8_t* transparent = nullptr;
        long done = 0;
        if (in_place) {
            if (read_rgba8_row(stream, &row) != 0)
                return 1;
            done = index_rgba_pixels(row, ppm_width, index_row, &entry0_open);
        } else {
            if (read_pixel_row(stream, &row, &transparent) != 0)
                return 1;
            done = transparent ? index_masked(row, transparent, ppm_width, index_row)
                               : index_pixels(row, ppm_width, index_row);
        }
        if (done != ppm_width) {
            report_error("over %d colors!", palette_size);
            return 1;
        }
        const size_t size = static_cast<size_t>(ppm_width);
        if (std::fwrite(index_row, 1, size, stdout) != size)
            return 1;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return 1;
    if (verbose)
        list_palette();
    return 0;
}
