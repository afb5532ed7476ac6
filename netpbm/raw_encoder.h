// The raw netpbm encoders, P6 and PAM, written once over the bytes of a pixel: 3 (red, green,
// blue) or 4 (and alpha). Each format gives its header and its pixel loops as RawPixels<size>
// and instantiates RawEncoder<size> in its own file, beside those loops.
#ifndef NETPBM_RAW_ENCODER_H
#define NETPBM_RAW_ENCODER_H

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/picture.h"
#include "netpbm/encoder_parts.h"

namespace netpbm {

// What a raw format of size bytes a pixel has of its own, specialized by it:
//   static void print_header(FILE* out, long width, long height, const Palette* palette);
//       the header, palette comment lines included;
//   static uint8_t entry_alpha(int k);
//       the fourth byte of entry k (the alpha sample, or a spare byte the next pixel covers);
//   static uint8_t* put_indexed(uint8_t* to, const uint32_t* entries, const uint8_t* indices,
//                               long n);
//       n pixels given as indices into a chunk, returning the end of what it filled;
//   static void put_colors(uint8_t* to, const uint8_t* bgra, long n);
//       n 32-bit pixels into a chunk, size bytes each.
// The pointers of the loops do not overlap, as their speed needs.
template <long size> struct RawPixels;

// Its arrays are large: one instance lives as a static, as main keeps it.
template <long size> struct RawEncoder {
    Fault begin(FILE* out, long width, long height, int bits, const Palette* palette);
    Fault indices(long margin, const uint8_t* indices, long n);
    Fault packed4(long margin, const uint8_t* packed, long n);
    Fault bgra(long margin, const uint8_t* pixels, long n);
    Fault end();
    void stop();

    // The chunk first: placed after the tables, it made the PAM loop a third slower (see
    // doc/benchmarks.md).
    alignas(64) RawChunk chunk;
    FILE* output;
    uint32_t entry[palette_size];  // entry k's red, green, blue and fourth byte, in memory order
    uint64_t pair[256];            // a packed 4-bit byte's two pixels, in memory order
};

// n pixels given as indices, in chunks; false on a failed write.
template <long size> bool put_raw_indices(RawEncoder<size>& e, const uint8_t* indices, long n)
{
    while (n > 0) {
        const long part = n < raw_chunk ? n : raw_chunk;
        const uint8_t* end = RawPixels<size>::put_indexed(e.chunk, e.entry, indices, part);
        if (!write_chunk(e.output, e.chunk, end))
            return false;
        indices += part;
        n -= part;
    }
    return true;
}

template <long size>
Fault RawEncoder<size>::begin(FILE* out, long width, long height, int, const Palette* palette)
{
    output = out;
    RawPixels<size>::print_header(output, width, height, palette);
    for (int k = 0; k < palette_size; ++k) {
        // A 32-bit cell has no palette: its margin, the only use of entry 0, is black.
        const Rgb c = palette ? palette->entries[k] : Rgb{0, 0, 0};
        const uint8_t bytes[4] = {c.red, c.green, c.blue, RawPixels<size>::entry_alpha(k)};
        std::memcpy(&entry[k], bytes, sizeof bytes);
    }
    for (int k = 0; k < 256; ++k)
        pair[k] = pair_of(entry, k, size);
    return Fault::none;
}

template <long size> Fault RawEncoder<size>::indices(long margin, const uint8_t* indices, long n)
{
    if (!put_margin<RawEncoder, put_raw_indices<size>>(*this, margin))
        return Fault::write_margin;
    return put_raw_indices(*this, indices, n) ? Fault::none : Fault::write_pixels;
}

template <long size> Fault RawEncoder<size>::packed4(long margin, const uint8_t* packed, long n)
{
    if (!put_margin<RawEncoder, put_raw_indices<size>>(*this, margin))
        return Fault::write_margin;
    return put_packed_raw_pixels<size>(output, chunk, entry, pair, packed, n) ? Fault::none
                                                                              : Fault::write_pixels;
}

// The pixels as stored, in chunks, each format's loop its own so that it vectorizes.
template <long size> Fault RawEncoder<size>::bgra(long margin, const uint8_t* pixels, long n)
{
    if (!put_margin<RawEncoder, put_raw_indices<size>>(*this, margin))
        return Fault::write_margin;
    for (long j = 0; j < n; j += raw_chunk) {
        const long part = n - j < raw_chunk ? n - j : raw_chunk;
        RawPixels<size>::put_colors(chunk, pixels + 4 * j, part);
        if (!write_chunk(output, chunk, chunk + size * part))
            return Fault::write_pixels;
    }
    return Fault::none;
}

template <long size> Fault RawEncoder<size>::end()
{
    return flush_stream(output);
}

template <long size> void RawEncoder<size>::stop()
{
}

}  // namespace netpbm

#endif
