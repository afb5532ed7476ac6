// The PAM encoder (P7, RGB_ALPHA): 4 bytes a pixel, index 0 and the margin transparent, the
// palette as header comment lines.
#ifndef NETPBM_PAM_ENCODER_H
#define NETPBM_PAM_ENCODER_H

#include "netpbm/raw_encoder.h"

template <> struct netpbm::RawPixels<4> {
    static void print_header(FILE* out, long width, long height, const Palette* palette);
    // Pixel value 0 is transparent in every cell; a 32-bit cell has no palette, and its
    // margin, the only use of entry 0, is transparent black.
    static uint8_t entry_alpha(int k)
    {
        return static_cast<uint8_t>(k == 0 ? 0 : 255);
    }
    static uint8_t* put_indexed(uint8_t* to, const uint32_t* entries, const uint8_t* indices,
                                long n);
    static void put_colors(uint8_t* to, const uint8_t* bgra, long n);
};

extern template struct netpbm::RawEncoder<4>;
using PamEncoder = netpbm::RawEncoder<4>;

#endif
