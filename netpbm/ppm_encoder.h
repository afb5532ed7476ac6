// The raw PPM encoder (P6): 3 bytes a pixel, the palette as header comment lines.
#ifndef NETPBM_PPM_ENCODER_H
#define NETPBM_PPM_ENCODER_H

#include <cstring>

#include "netpbm/raw_encoder.h"

template <> struct netpbm::RawPixels<3> {
    static void print_header(FILE* out, long width, long height, const Palette* palette);
    static uint8_t entry_alpha(int)
    {
        return 0;  // spare: the next pixel covers it
    }
    // Out of line, as the loop compiles best (the PAM one inline; see doc/benchmarks.md).
    static uint8_t* put_indexed(uint8_t* to, const uint32_t* entries, const uint8_t* indices,
                                long n);
    // The loop apart from the PAM's so that it vectorizes.
    static void put_colors(uint8_t* __restrict to, const uint8_t* __restrict in, long n)
    {
        for (long i = 0; i < n; ++i) {
            to[3 * i] = in[4 * i + 2];
            to[3 * i + 1] = in[4 * i + 1];
            to[3 * i + 2] = in[4 * i];
        }
    }
};

extern template struct netpbm::RawEncoder<3>;
using PpmEncoder = netpbm::RawEncoder<3>;

#endif
