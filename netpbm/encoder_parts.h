// What the netpbm encoders share: the header's palette comment lines, the margin's pixels, the
// final flush, and for the raw forms (P6 and PAM) the output chunk and the 4-bit pair
// translation.
#ifndef NETPBM_ENCODER_PARTS_H
#define NETPBM_ENCODER_PARTS_H

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/fault.h"
#include "common/palette.h"
#include "common/stream_io.h"

namespace netpbm {

constexpr long max_row = 65535;  // the widest row a 16-bit width allows

// max_row indices of 0, the margin's pixels.
extern const uint8_t zero_indices[max_row];

// Writes the format line and, for a palette, the comment lines
// "# color:<i> <red> <green> <blue>" of the entries of its first group only (colors_per_group,
// at most the whole table), which pixfold reads back as colour hints. Write faults show at
// the final flush.
void print_format_and_palette(FILE* out, const char* format, const Palette* palette);

// n pixels of index 0, the margin, through put(encoder, indices, count), which writes count
// pixels given as indices and is false on a failed write; in pieces that the zero row holds.
template <class Encoder, bool (*put)(Encoder&, const uint8_t*, long)>
bool put_margin(Encoder& e, long n)
{
    while (n > 0) {
        const long part = n < max_row ? n : max_row;
        if (!put(e, zero_indices, part))
            return false;
        n -= part;
    }
    return true;
}

// Raw output: indices become bytes in chunks, 3 or 4 a pixel; spare bytes let each pixel be
// stored as 4 bytes and each pair of 4-bit pixels as 8.
constexpr long raw_chunk = 16384;
using RawChunk = uint8_t[4 * raw_chunk + 8];

// Writes the chunk from its start up to end; false when out does not take it.
inline bool write_chunk(FILE* out, const uint8_t* start, const uint8_t* end)
{
    const size_t size = static_cast<size_t>(end - start);
    return std::fwrite(start, 1, size, out) == size;
}

// A pair table entry: the two pixels of packed byte k, size bytes each, from entries.
uint64_t pair_of(const uint32_t* entries, int k, int size);

// Raw output of n 4-bit pixels straight from their packed bytes, a byte's two pixels at once
// from pairs; the same bytes as one index a pixel would give. false on a failed write.
template <long size>
bool put_packed_raw_pixels(FILE* out, uint8_t* chunk, const uint32_t* entries,
                           const uint64_t* pairs, const uint8_t* packed, long n)
{
    // Chunks of an even number of pixels, so each starts at a whole byte.
    for (long j = 0; j < n; j += raw_chunk) {
        const long part = n - j < raw_chunk ? n - j : raw_chunk;
        const uint8_t* in = packed + j / 2;
        uint8_t* to = chunk;
        long i = 0;
        for (; i + 2 <= part; i += 2, to += 2 * size)
            std::memcpy(to, &pairs[in[i / 2]], 8);
        if (i < part) {
            std::memcpy(to, &entries[in[i / 2] >> 4], 4);
            to += size;
        }
        if (!write_chunk(out, chunk, to))
            return false;
    }
    return true;
}

}  // namespace netpbm

#endif
