#include "netpbm/ppm_encoder.h"

#include <cstring>

using netpbm::raw_chunk;

namespace {

// n pixels given as indices, 3 bytes each, into a chunk (each entry is copied whole, its spare
// byte overwritten by the next). The pointers do not overlap, as the loop's speed needs.
uint8_t* put_indexed(uint8_t* __restrict to, const uint32_t* __restrict entries,
                     const uint8_t* __restrict indices, long n)
{
    long i = 0;
    for (; i + 4 <= n; i += 4, to += 12) {
        std::memcpy(to, &entries[indices[i]], 4);
        std::memcpy(to + 3, &entries[indices[i + 1]], 4);
        std::memcpy(to + 6, &entries[indices[i + 2]], 4);
        std::memcpy(to + 9, &entries[indices[i + 3]], 4);
    }
    for (; i < n; ++i, to += 3)
        std::memcpy(to, &entries[indices[i]], 4);
    return to;
}

// n 32-bit pixels' colours, 3 bytes each, into a chunk; the pointers do not overlap.
void put_colors(uint8_t* __restrict to, const uint8_t* __restrict in, long n)
{
    for (long i = 0; i < n; ++i) {
        to[3 * i] = in[4 * i + 2];
        to[3 * i + 1] = in[4 * i + 1];
        to[3 * i + 2] = in[4 * i];
    }
}

// n pixels given as indices, in chunks; false on a failed write.
bool put_pixels(PpmEncoder& e, const uint8_t* indices, long n)
{
    while (n > 0) {
        const long part = n < raw_chunk ? n : raw_chunk;
        const uint8_t* end = put_indexed(e.chunk, e.entry, indices, part);
        if (!netpbm::write_chunk(e.output, e.chunk, end))
            return false;
        indices += part;
        n -= part;
    }
    return true;
}

// n pixels of index 0, in pieces that the zero row holds.
bool put_margin(PpmEncoder& e, long n)
{
    while (n > 0) {
        const long part = n < netpbm::max_row ? n : netpbm::max_row;
        if (!put_pixels(e, netpbm::zero_indices, part))
            return false;
        n -= part;
    }
    return true;
}

}  // namespace

Fault PpmEncoder::begin(FILE* out, long width, long height, int, const Palette* palette)
{
    output = out;
    netpbm::print_format_and_palette(output, "P6", palette);
    std::fprintf(output, "%ld %ld\n%d\n", width, height, 255);
    for (int k = 0; k < palette_size; ++k) {
        // A 32-bit cell has no palette: its margin, the only use of entry 0, is black.
        const Rgb c = palette ? palette->entries[k] : Rgb{0, 0, 0};
        const uint8_t bytes[4] = {c.red, c.green, c.blue, 0};
        std::memcpy(&entry[k], bytes, sizeof bytes);
    }
    for (int k = 0; k < 256; ++k)
        pair[k] = netpbm::pair_of(entry, k, 3);
    return Fault::none;
}

Fault PpmEncoder::indices(long margin, const uint8_t* indices, long n)
{
    if (!put_margin(*this, margin))
        return Fault::write_margin;
    return put_pixels(*this, indices, n) ? Fault::none : Fault::write_pixels;
}

Fault PpmEncoder::packed4(long margin, const uint8_t* packed, long n)
{
    if (!put_margin(*this, margin))
        return Fault::write_margin;
    return netpbm::put_packed_raw_pixels<3>(output, chunk, entry, pair, packed, n)
               ? Fault::none
               : Fault::write_pixels;
}

// The colours as stored, in chunks, the loop apart from the PAM's so that it vectorizes.
Fault PpmEncoder::bgra(long margin, const uint8_t* pixels, long n)
{
    if (!put_margin(*this, margin))
        return Fault::write_margin;
    for (long j = 0; j < n; j += raw_chunk) {
        const long part = n - j < raw_chunk ? n - j : raw_chunk;
        put_colors(chunk, pixels + 4 * j, part);
        if (!netpbm::write_chunk(output, chunk, chunk + 3 * part))
            return Fault::write_pixels;
    }
    return Fault::none;
}

Fault PpmEncoder::end()
{
    return std::fflush(output) == 0 && !std::ferror(output) ? Fault::none : Fault::write;
}

void PpmEncoder::stop()
{
}
