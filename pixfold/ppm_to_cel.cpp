#include "ppm_to_cel.h"

#include <cstdint>
#include <cstring>

#include "cel_rows.h"
#include "color_index.h"
#include "command_line.h"
#include "kiss_header.h"
#include "palette.h"
#include "pixel_rows.h"
#include "ppm_header.h"
#include "report.h"
#include "settings.h"
#include "visible_part.h"

namespace {

uint8_t index_row[65535];
uint8_t stored_row[4 * 65535];  // a 4- or 32-bit row as the cell stores it
char spool_buffer[1 << 17];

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

// Writes the 32-byte header of a cell of the depth asked for, of that size and offset; 0, or 1
// on a failed write.
int write_cel_header(FILE* stream, long width, long height, long x_offset, long y_offset)
{
    uint8_t header[kiss_header_size];
    put_kiss_header(KissHeader{cell_depth == 32 ? cel32_file_mark : cel_file_mark,
                               static_cast<uint8_t>(cell_depth), static_cast<uint16_t>(width),
                               static_cast<uint16_t>(height), static_cast<uint16_t>(x_offset),
                               static_cast<uint16_t>(y_offset)},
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

// Makes the next row of the cell in its stored form, into stored_row, and points visible at a
// byte a pixel that is 0 where the pixel is transparent; 0, or 1 on a short or bad row or a
// colour the cell cannot hold (reported).
int make_row(FILE* stream, const uint8_t** visible)
{
    long done = 0;
    if (cell_depth != 32 && rgba8_rows()) {
        // Raw RGB_ALPHA of maxval 255 is indexed as read, 4 bytes a pixel, without a mask.
        const uint8_t* rgba = nullptr;
        if (read_rgba8_row(stream, &rgba) != 0)
            return 1;
        done = index_rgba_pixels(rgba, ppm_width, index_row, &entry0_open);
    } else {
        const uint8_t* rgb = nullptr;
        const uint8_t* transparent = nullptr;
        if (read_pixel_row(stream, &rgb, &transparent) != 0)
            return 1;
        if (cell_depth == 32) {
            const uint8_t* alpha = read_alpha_row();
            put_bgra(rgb, alpha, ppm_width, stored_row);
            *visible = alpha;
            return 0;
        }
        done = transparent ? index_masked(rgb, transparent, ppm_width, index_row)
                           : index_pixels(rgb, ppm_width, index_row);
    }
    if (done != ppm_width) {
        report_error("over %d colors!", cell_depth == 4 ? 16 : palette_size);
        return 1;
    }
    if (cell_depth == 4)
        pack_indices4(index_row, ppm_width, stored_row);
    *visible = index_row;
    return 0;
}

// The rows straight to standard output after the header, as they are made; 0 or 1.
int write_rows(FILE* stream)
{
    if (write_cel_header(stdout, ppm_width, ppm_height, 0, 0) != 0)
        return 1;
    const size_t size = cel_row_size(cell_depth, ppm_width);
    const uint8_t* row = cell_depth == 8 ? index_row : stored_row;
    for (long y = 0; y < ppm_height; ++y) {
        const uint8_t* visible = nullptr;
        if (make_row(stream, &visible) != 0)
            return 1;
        if (std::fwrite(row, 1, size, stdout) != size)
            return 1;
    }
    return 0;
}

// -o: the rows into the spool while the visible box grows, then the header and the box's rows
// to standard output; nothing reaches it before the whole picture is read. 0 or 1.
int write_visible_part(FILE* stream, FILE* spool)
{
    const size_t size = cel_row_size(cell_depth, ppm_width);
    const uint8_t* row = cell_depth == 8 ? index_row : stored_row;
    start_visible_box(ppm_width);
    for (long y = 0; y < ppm_height; ++y) {
        const uint8_t* visible = nullptr;
        if (make_row(stream, &visible) != 0)
            return 1;
        note_visible_row(visible, y);
        if (std::fwrite(row, 1, size, spool) != size)
            return report_error("temporary file error!") != 0;
    }
    if (std::fflush(spool) != 0)
        return report_error("temporary file error!") != 0;
    const VisibleBox box = visible_box(ppm_width, ppm_height);
    if (verbose)
        std::fprintf(stderr, "offset: %ld %ld\n", box.left, box.top);
    // Before the header, so that a spool that does not read back leaves standard output empty.
    if (std::fseek(spool, box.top * static_cast<long>(size), SEEK_SET) != 0)
        return report_error("temporary file error!") != 0;
    if (write_cel_header(stdout, box.right - box.left, box.bottom - box.top, box.left, box.top) !=
        0)
        return 1;
    const int copied = copy_visible_rows(spool, box, cell_depth, size, stdout);
    if (copied == 1)
        return report_error("temporary file error!") != 0;
    return copied;
}

}  // namespace

// Consumes the pixel rows; writes the cell to standard output. Fails on a short or bad row,
// a colour the cell cannot hold, a failing temporary file (-o), or output that standard
// output does not take whole (checked up to the final flush).
int convert_ppm_to_cel(FILE* stream)
{
    FILE* spool = nullptr;
    if (cut_to_visible) {
        // Already unlinked: nothing is left behind, whichever way the run ends.
        spool = std::tmpfile();
        if (!spool) {
            report_error("temporary file error!");
            return 1;
        }
        // Large blocks: the whole cell goes out and back through it.
        std::setvbuf(spool, spool_buffer, _IOFBF, sizeof spool_buffer);
    }
    prepare_pixel_rows();
    if (cell_depth != 32) {
        if (has_alpha())
            reserve_entry0();
        limit_indices(cell_depth == 4 ? 16 : palette_size);
        index_palette(has_alpha() ? 1 : 0);
    }
    const int failed = spool ? write_visible_part(stream, spool) : write_rows(stream);
    if (spool)
        std::fclose(spool);
    if (failed != 0)
        return 1;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return 1;
    if (verbose && cell_depth != 32)
        list_palette();
    return 0;
}
