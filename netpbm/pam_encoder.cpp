#include "netpbm/pam_encoder.h"

#include <cstring>

using netpbm::raw_chunk;

namespace {

// n pixels given as indices, 4 bytes each, into a chunk; the pointers do not overlap. A plain
// loop: see doc/benchmarks.md on why it is not unrolled as the P6 one is.
void put_indexed(uint8_t* __restrict to, const uint32_t* __restrict entries,
                 const uint8_t* __restrict indices, long n)
{
    for (long i = 0; i < n; ++i) {
        const uint32_t entry = entries[indices[i]];
        std::memcpy(to + 4 * i, &entry, 4);
    }
}

// n 32-bit pixels' colours and alpha, 4 bytes each, into a chunk; the pointers do not overlap.
void put_colors(uint8_t* __restrict to, const uint8_t* __restrict in, long n)
{
    for (long i = 0; i < n; ++i) {
        to[4 * i] = in[4 * i + 2];
        to[4 * i + 1] = in[4 * i + 1];
        to[4 * i + 2] = in[4 * i];
        to[4 * i + 3] = in[4 * i + 3];
    }
}

// n pixels given as indices, in chunks; false on a failed write.
bool put_pixels(PamEncoder& e, const uint8_t* indices, long n)
{
    while (n > 0) {
        const long part = n < raw_chunk ? n : raw_chunk;
        put_indexed(e.chunk, e.entry, indices, part);
        if (!netpbm::write_chunk(e.output, e.chunk, e.chunk + 4 * part))
            return false;
        indices += part;
        n -= part;
    }
    return true;
}

// n pixels of index 0, in pieces that the zero row holds.
bool put_margin(PamEncoder& e, long n)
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

Fault PamEncoder::begin(FILE* out, long width, long height, int, const Palette* palette)
{
    output = out;
    netpbm::print_format_and_palette(output, "P7", palette);
    std::fprintf(output, "WIDTH %ld\nHEIGHT %ld\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                 width, height);
    for (int k = 0; k < palette_size; ++k) {
        // Pixel value 0 is transparent in every cell; a 32-bit cell has no palette, and its
        // margin, the only use of entry 0, is transparent black.
        const Rgb c = palette ? palette->entries[k] : Rgb{0, 0, 0};
        const uint8_t bytes[4] = {c.red, c.green, c.blue, static_cast<uint8_t>(k == 0 ? 0 : 255)};
        std::memcpy(&entry[k], bytes, sizeof bytes);
    }
    for (int k = 0; k < 256; ++k)
        pair[k] = netpbm::pair_of(entry, k, 4);
    return Fault::none;
}

Fault PamEncoder::indices(long margin, const uint8_t* indices, long n)
{
    if (!put_margin(*this, margin))
        return Fault::write_margin;
    return put_pixels(*this, indices, n) ? Fault::none : Fault::write_pixels;
}

Fault PamEncoder::packed4(long margin, const uint8_t* packed, long n)
{
    if (!put_margin(*this, margin))
        return Fault::write_margin;
    return netpbm::put_packed_raw_pixels<4>(output, chunk, entry, pair, packed, n)
               ? Fault::none
               : Fault::write_pixels;
}

// The colours and alpha as stored, in chunks, the loop apart from the P6's so that it
// vectorizes.
Fault PamEncoder::bgra(long margin, const uint8_t* pixels, long n)
{
    if (!put_margin(*this, margin))
        return Fault::write_margin;
    for (long j = 0; j < n; j += raw_chunk) {
        const long part = n - j < raw_chunk ? n - j : raw_chunk;
        put_colors(chunk, pixels + 4 * j, part);
        if (!netpbm::write_chunk(output, chunk, chunk + 4 * part))
            return Fault::write_pixels;
    }
    return Fault::none;
}

Fault PamEncoder::end()
{
    return std::fflush(output) == 0 && !std::ferror(output) ? Fault::none : Fault::write;
}

void PamEncoder::stop()
{
}
