#include "pixel_rows.h"

#include <cstdint>
#include <cstring>

#include "ppm_header.h"
#include "stream_io.h"

namespace {

constexpr long max_width = 65535;

uint8_t byte_row[8 * max_width];    // raw samples as read: up to 4 a pixel, 1 or 2 bytes each
uint16_t value_row[3 * max_width];  // text samples, and PBM bits as grey 0 or 1
uint8_t rgb_row[3 * max_width];     // samples scaled to 0..255
uint8_t transparent_row[max_width];
uint8_t scale_table[256];  // v * 255 / maxval for one-byte samples

// Alpha scaled to 0..255, for 32-bit cells.
uint8_t alpha_row[max_width];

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

// A row of PBM pixels into value_row as grey of maxval 1 (a 1 bit is black, so grey 0).
// P1 digits need no blanks between them; P4 rows fill whole bytes, the high bit first.
// Fails on a short row, or a P1 character that is neither a blank, 0 nor 1.
int read_bit_row(FILE* stream)
{
    if (!raw_input) {
        for (long x = 0; x < ppm_width; ++x) {
            int c = read_byte(stream);
            while (is_blank(c))
                c = read_byte(stream);
            if (c != '0' && c != '1')
                return 1;
            value_row[x] = c == '0';
        }
        return 0;
    }
    const size_t size = static_cast<size_t>((ppm_width + 7) / 8);
    if (read_block(byte_row, size, stream) != size)
        return 1;
    for (long x = 0; x < ppm_width; ++x)
        value_row[x] = ((byte_row[x / 8] >> (7 - x % 8)) & 1) == 0;
    return 0;
}

// Reads one row of width x planes samples into byte_row (raw) or value_row (text and PBM);
// 0, or 1 when the row does not arrive whole.
int read_samples(FILE* stream)
{
    if (bit_samples)
        return read_bit_row(stream);
    const long samples = static_cast<long>(ppm_planes) * ppm_width;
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

// The raw samples as read, i-th of the row, before scaling.
long sample_at(long i)
{
    if (bit_samples || !raw_input)
        return value_row[i];
    if (ppm_maxval >= 256)
        return (byte_row[2 * i] << 8) | byte_row[2 * i + 1];
    return byte_row[i];
}

// One-byte RGB samples: the common case, read in place at maxval 255. nullptr when a sample
// lies above maxval.
const uint8_t* spread_rgb8()
{
    const long samples = 3L * ppm_width;
    if (ppm_maxval == 255)
        return byte_row;
    for (long i = 0; i < samples; ++i) {
        if (byte_row[i] > ppm_maxval)
            return nullptr;
        rgb_row[i] = scale_table[byte_row[i]];
    }
    return rgb_row;
}

// One-byte RGB and alpha samples, as RGB_ALPHA PAM from netpbm and pixspill comes; nullptr
// when a sample lies above maxval.
const uint8_t* spread_rgba8()
{
    const uint8_t* p = byte_row;
    uint8_t* out = rgb_row;
    if (ppm_maxval != 255)
        for (long i = 0; i < 4L * ppm_width; ++i)
            if (byte_row[i] > ppm_maxval)
                return nullptr;
    for (long x = 0; x < ppm_width; ++x, p += 4, out += 3) {
        out[0] = scale_table[p[0]];
        out[1] = scale_table[p[1]];
        out[2] = scale_table[p[2]];
        transparent_row[x] = p[3] * 2 < ppm_maxval;
    }
    return rgb_row;
}

// Every other form: grey or RGB, with or without alpha, from text, bits or raw samples of one
// or two bytes. nullptr when a sample lies above maxval.
const uint8_t* spread_any()
{
    const int planes = ppm_planes;
    const bool color = planes >= 3;
    for (long x = 0; x < ppm_width; ++x) {
        const long at = x * planes;
        const long red = sample_at(at);
        const long green = color ? sample_at(at + 1) : red;
        const long blue = color ? sample_at(at + 2) : red;
        const long alpha = has_alpha() ? sample_at(at + planes - 1) : ppm_maxval;
        if (red > ppm_maxval || green > ppm_maxval || blue > ppm_maxval || alpha > ppm_maxval)
            return nullptr;
        rgb_row[3 * x] = scaled(red);
        rgb_row[3 * x + 1] = scaled(green);
        rgb_row[3 * x + 2] = scaled(blue);
        transparent_row[x] = alpha * 2 < ppm_maxval;
    }
    return rgb_row;
}

}  // namespace

void prepare_pixel_rows()
{
    if (ppm_maxval < 256)
        for (int v = 0; v <= ppm_maxval; ++v)
            scale_table[v] = scaled(v);
}

int read_pixel_row(FILE* stream, const uint8_t** rgb, const uint8_t** transparent)
{
    if (read_samples(stream) != 0)
        return 1;
    const bool one_byte = raw_input && !bit_samples && ppm_maxval < 256;
    if (one_byte && ppm_planes == 3)
        *rgb = spread_rgb8();
    else if (one_byte && ppm_planes == 4)
        *rgb = spread_rgba8();
    else
        *rgb = spread_any();
    *transparent = has_alpha() ? transparent_row : nullptr;
    return *rgb ? 0 : 1;
}

bool rgba8_rows()
{
    return raw_input && !bit_samples && ppm_planes == 4 && ppm_maxval == 255;
}

int read_rgba8_row(FILE* stream, const uint8_t** rgba)
{
    *rgba = byte_row;
    return read_samples(stream);
}

const uint8_t* read_alpha_row()
{
    if (!has_alpha()) {
        std::memset(alpha_row, 255, static_cast<size_t>(ppm_width));
        return alpha_row;
    }
    if (raw_input && ppm_maxval < 256 && ppm_planes == 4) {
        for (long x = 0; x < ppm_width; ++x)
            alpha_row[x] = scale_table[byte_row[4 * x + 3]];
        return alpha_row;
    }
    const int planes = ppm_planes;
    for (long x = 0; x < ppm_width; ++x)
        alpha_row[x] = scaled(sample_at(x * planes + planes - 1));
    return alpha_row;
}
