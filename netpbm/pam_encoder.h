// The PAM encoder (P7, RGB_ALPHA): 4 bytes a pixel, index 0 and the margin transparent, the
// palette as header comment lines.
#ifndef NETPBM_PAM_ENCODER_H
#define NETPBM_PAM_ENCODER_H

#include <cstring>

#include "netpbm/raw_encoder.h"

template <> struct netpbm::RawPixels<4> {
    static void print_header(FILE* out, long width, long height, const Palette* palette);
    // Pixel value 0 is transparent in every cell; a 32-bit cell has no palette, and its
    // margin, the only use of entry 0, is transparent black.
    static uint8_t entry_alpha(int k)
    {
        return static_cast<uint8_t>(k == 0 ? 0 : 255);
    }
    // A plain loop: see doc/benchmarks.md on why it is not unrolled as the P6 one is.
    static uint8_t* put_indexed(uint8_t* __restrict to, const uint32_t* __restrict entries,
                                const uint8_t* __restrict indices, long n)
    {
        for (long i = 0; i < n; ++i) {
            const uint32_t entry = entries[indices[i]];
            std::memcpy(to + 4 * i, &entry, 4);
        }
        return to + 4 * n;
    }
    // The colours and alpha as stored, the loop apart from the P6's so that it vectorizes.
    static void put_colors(uint8_t* __restrict to, const uint8_t* __restrict in, long n)
    {
        for (long i = 0; i < n; ++i) {
            to[4 * i] = in[4 * i + 2];
            to[4 * i + 1] = in[4 * i + 1];
            to[4 * i + 2] = in[4 * i];
            to[4 * i + 3] = in[4 * i + 3];
        }
    }
};

extern template struct netpbm::RawEncoder<4>;
using PamEncoder = netpbm::RawEncoder<4>;

#endif
