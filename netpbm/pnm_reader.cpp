#include "netpbm/pnm_reader.h"

#include <cstring>

#include "common/stream_io.h"

namespace {

// Blanks between text samples: those of a header line, and the newline.
bool is_sample_blank(int c)
{
    return is_blank(c) || c == '\n';
}

// One decimal text sample; fails on end of input, anything but digits, or a value above maxval.
// A sample must end in a blank: one that the end of the file cuts off may have lost digits.
int read_text_sample(FILE* stream, long maxval, uint16_t* sample)
{
    int c = read_byte(stream);
    while (is_sample_blank(c))
        c = read_byte(stream);
    if (c < '0' || c > '9')
        return 1;
    long value = 0;
    for (; c >= '0' && c <= '9'; c = read_byte(stream)) {
        value = value * 10 + (c - '0');
        if (value > maxval)
            return 1;
    }
    if (!is_sample_blank(c))
        return 1;
    *sample = static_cast<uint16_t>(value);
    return 0;
}

// A row of PBM pixels into value_row as grey of maxval 1 (a 1 bit is black, so grey 0).
// P1 digits need no blanks between them; P4 rows fill whole bytes, the high bit first.
// Fails on a short row, or a P1 character that is neither a blank, 0 nor 1.
int read_bit_row(PnmReader& r)
{
    const long width = r.header.width;
    if (!r.header.raw) {
        for (long x = 0; x < width; ++x) {
            int c = read_byte(r.input);
            while (is_sample_blank(c))
                c = read_byte(r.input);
            if (c != '0' && c != '1')
                return 1;
            r.value_row[x] = c == '0';
        }
        return 0;
    }
    const size_t size = static_cast<size_t>((width + 7) / 8);
    if (read_block(r.byte_row, size, r.input) != size)
        return 1;
    for (long x = 0; x < width; ++x)
        r.value_row[x] = ((r.byte_row[x / 8] >> (7 - x % 8)) & 1) == 0;
    return 0;
}

// Reads one row of width x planes samples into byte_row (raw) or value_row (text and PBM);
// 0, or 1 when the row does not arrive whole.
int read_samples(PnmReader& r)
{
    if (r.header.bits)
        return read_bit_row(r);
    const long samples = static_cast<long>(r.header.planes) * r.header.width;
    if (!r.header.raw) {
        for (long i = 0; i < samples; ++i)
            if (read_text_sample(r.input, r.header.maxval, &r.value_row[i]) != 0)
                return 1;
        return 0;
    }
    const size_t size = static_cast<size_t>(r.header.maxval < 256 ? samples : 2 * samples);
    return read_block(r.byte_row, size, r.input) == size ? 0 : 1;
}

// The raw samples as read, i-th of the row, before scaling.
long sample_at(const PnmReader& r, long i)
{
    if (r.header.bits || !r.header.raw)
        return r.value_row[i];
    if (r.header.maxval >= 256)
        return (r.byte_row[2 * i] << 8) | r.byte_row[2 * i + 1];
    return r.byte_row[i];
}

// One-byte RGB samples: the common case, read in place at maxval 255. nullptr when a sample
// lies above maxval.
const uint8_t* spread_rgb8(PnmReader& r)
{
    const long samples = 3L * r.header.width;
    const int maxval = r.header.maxval;
    if (maxval == 255)
        return r.byte_row;
    for (long i = 0; i < samples; ++i) {
        if (r.byte_row[i] > maxval)
            return nullptr;
        r.rgb_row[i] = r.scale_table[r.byte_row[i]];
    }
    return r.rgb_row;
}

// One-byte RGB and alpha samples, as RGB_ALPHA PAM from netpbm and pixspill comes; nullptr
// when a sample lies above maxval.
const uint8_t* spread_rgba8(PnmReader& r)
{
    const long width = r.header.width;
    const int maxval = r.header.maxval;
    const uint8_t* p = r.byte_row;
    uint8_t* out = r.rgb_row;
    if (maxval != 255)
        for (long i = 0; i < 4L * width; ++i)
            if (r.byte_row[i] > maxval)
                return nullptr;
    for (long x = 0; x < width; ++x, p += 4, out += 3) {
        out[0] = r.scale_table[p[0]];
        out[1] = r.scale_table[p[1]];
        out[2] = r.scale_table[p[2]];
        r.transparent_row[x] = p[3] * 2 < maxval;
    }
    return r.rgb_row;
}

// Every other form: grey or RGB, with or without alpha, from text, bits or raw samples of one
// or two bytes. nullptr when a sample lies above maxval.
const uint8_t* spread_any(PnmReader& r)
{
    const int planes = r.header.planes;
    const long maxval = r.header.maxval;
    const bool color = planes >= 3;
    const bool alpha = has_alpha(r.header);
    for (long x = 0; x < r.header.width; ++x) {
        const long at = x * planes;
        const long red = sample_at(r, at);
        const long green = color ? sample_at(r, at + 1) : red;
        const long blue = color ? sample_at(r, at + 2) : red;
        const long a = alpha ? sample_at(r, at + planes - 1) : maxval;
        if (red > maxval || green > maxval || blue > maxval || a > maxval)
            return nullptr;
        r.rgb_row[3 * x] = scaled_sample(red, maxval);
        r.rgb_row[3 * x + 1] = scaled_sample(green, maxval);
        r.rgb_row[3 * x + 2] = scaled_sample(blue, maxval);
        r.transparent_row[x] = a * 2 < maxval;
    }
    return r.rgb_row;
}

}  // namespace

Fault PnmReader::start(FILE* in, PaletteHints* hints, PictureInfo* info)
{
    input = in;
    if (read_pnm_header(input, &header, hints) != Fault::none)
        return Fault::header;
    if (header.maxval < 256)
        for (int v = 0; v <= header.maxval; ++v)
            scale_table[v] = scaled_sample(v, header.maxval);
    const bool rgba8_rows =
        header.raw && !header.bits && header.planes == 4 && header.maxval == 255;
    *info = PictureInfo{header.width,        header.height, header.maxval,
                        ::has_alpha(header), rgba8_rows,    nullptr};
    return Fault::none;
}

Fault PnmReader::read_rgb_row(const uint8_t** rgb, const uint8_t** transparent)
{
    if (read_samples(*this) != 0)
        return Fault::pixels;
    const bool one_byte = header.raw && !header.bits && header.maxval < 256;
    if (one_byte && header.planes == 3)
        *rgb = spread_rgb8(*this);
    else if (one_byte && header.planes == 4)
        *rgb = spread_rgba8(*this);
    else
        *rgb = spread_any(*this);
    *transparent = ::has_alpha(header) ? transparent_row : nullptr;
    return *rgb ? Fault::none : Fault::pixels;
}

Fault PnmReader::read_rgba8_row(const uint8_t** rgba)
{
    *rgba = byte_row;
    return read_samples(*this) == 0 ? Fault::none : Fault::pixels;
}

const uint8_t* PnmReader::alpha_row()
{
    const long n = header.width;
    if (!::has_alpha(header)) {
        std::memset(alpha, 255, static_cast<size_t>(n));
        return alpha;
    }
    if (header.raw && header.maxval < 256 && header.planes == 4) {
        for (long x = 0; x < n; ++x)
            alpha[x] = scale_table[byte_row[4 * x + 3]];
        return alpha;
    }
    const int planes = header.planes;
    for (long x = 0; x < n; ++x)
        alpha[x] = scaled_sample(sample_at(*this, x * planes + planes - 1), header.maxval);
    return alpha;
}

Fault PnmReader::read_index_row(const uint8_t**)
{
    return Fault::pixels;
}

bool starts_pnm(int first_byte)
{
    return first_byte != 0x89;
}
