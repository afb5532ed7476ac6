// The raw PPM encoder (P6): 3 bytes a pixel, the palette as header comment lines.
#ifndef NETPBM_PPM_ENCODER_H
#define NETPBM_PPM_ENCODER_H

#include "netpbm/raw_encoder.h"

template <> struct netpbm::RawPixels<3> {
    static void print_header(FILE* out, long width, long height, const Palette* palette);
    static uint8_t entry_alpha(int)
    {
        return 0;  // spare: the next pixel covers it
    }
    static uint8_t* put_indexed(uint8_t* to, const uint32_t* entries, const uint8_t* indices,
                                long n);
    static void put_colors(uint8_t* to, const uint8_t* bgra, long n);
};

extern template struct netpbm::RawEncoder<3>;
using PpmEncoder = netpbm::RawEncoder<3>;

#endif
