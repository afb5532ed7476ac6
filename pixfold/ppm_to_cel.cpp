#include "ppm_to_cel.h"

#include <cstdint>

#include "color_index.h"
#include "command_line.h"
#include "kiss_header.h"
#include "palette.h"
#include "ppm_header.h"
#include "report.h"
#include "stream_io.h"

namespace {

constexpr long max_width = 65535;

uint8_t byte_row[6 * max_width];    // raw samples as read: 1 or 2 bytes each
uint16_t value_row[3 * max_width];  // text samples as read
uint8_t rgb_row[3 * max_width];     // samples scaled to 0..255
uint8_t index_row[max_width];
uint8_t scale_table[256];  // v * 255 / maxval for one-byte samples

// Blanks between text samples.
bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One decimal text sample; fails on end of input, anything but digits, or a value above maxval.
// A sample must end in a blank: one that the end of the file cuts off may have lost digits.
int read_text_sample(FILE* stream, uint16_t* sample)
{
    int c = read_byte(stream);
    while (is_blank(c))
        c = read_byte(stream);
    if (c < '0' || c > '9')
        return 1;
    long value = 0;
    for (; c >= '0' && c <= '9'; c = read_byte(stream)) {
        value = value * 10 + (c - '0');
        if (value > ppm_maxval)
            return 1;
    }
    if (!is_blank(c))
        return 1;
    *sample = static_cast<uint16_t>(value);
    return 0;
}

// Reads one row of width x 3 samples into byte_row (raw) or value_row (text); 0, or 1 when the
// row does not arrive whole.
int read_ppm_row(FILE* stream)
{
    const long samples = 3L * ppm_width;
    if (!raw_input) {
        for (long i = 0; i < samples; ++i)
            if (read_text_sample(stream, &value_row[i]) != 0)
                return 1;
        return 0;
    }
    const size_t size = static_cast<size_t>(ppm_maxval < 256 ? samples : 2 * samples);
    return read_block(byte_row, size, stream) == size ? 0 : 1;
}

uint8_t scaled(long v)
{
    return static_cast<uint8_t>(v * 255 / ppm_maxval);
}

// Brings the row's samples to 0..255 (v x 255 / maxval); returns the row, or nullptr when a
// sample lies above maxval.
const uint8_t* scale_row()
{
    const long samples = 3L * ppm_width;
    if (!raw_input) {
        for (long i = 0; i < samples; ++i)
            rgb_row[i] = scaled(value_row[i]);
        return rgb_row;
    }
    if (ppm_maxval >= 256) {
        for (long i = 0; i < samples; ++i) {
            const long v = (byte_row[2 * i] << 8) | byte_row[2 * i + 1];
            if (v > ppm_maxval)
                return nullptr;
            rgb_row[i] = scaled(v);
        }
        return rgb_row;
    }
    if (ppm_maxval == 255)
        return byte_row;
    for (long i = 0; i < samples; ++i) {
        if (byte_row[i] > ppm_maxval)
            return nullptr;
        rgb_row[i] = scale_table[byte_row[i]];
    }
    return rgb_row;
}

void prepare_scale_table()
{
    if (ppm_maxval < 256)
        for (int v = 0; v <= ppm_maxval; ++v)
            scale_table[v] = scaled(v);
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
    prepare_scale_table();
    index_palette();
    for (long y = 0; y < ppm_height; ++y) {
        if (read_ppm_row(stream) != 0)
            return 1;
        const uint8_t* row = scale_row();
        if (!row)
            return 1;
        if (index_pixels(row, ppm_width, index_row) != ppm_width) {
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
