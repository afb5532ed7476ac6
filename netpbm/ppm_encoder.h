// The raw PPM encoder (P6): 3 bytes a pixel, the palette as header comment lines.
#ifndef NETPBM_PPM_ENCODER_H
#define NETPBM_PPM_ENCODER_H

#include "common/picture.h"
#include "netpbm/encoder_parts.h"

// Its arrays are large: one instance lives as a static, as main keeps it.
struct PpmEncoder {
    Fault begin(FILE* out, long width, long height, int bits, const Palette* palette);
    Fault indices(long margin, const uint8_t* indices, long n);
    Fault packed4(long margin, const uint8_t* packed, long n);
    Fault bgra(long margin, const uint8_t* pixels, long n);
    Fault end();
    void stop();

    alignas(64) netpbm::RawChunk chunk;  // first, as the PAM encoder's
    FILE* output;
    uint32_t entry[palette_size];  // entry k's red, green, blue and a spare byte, in memory order
    uint64_t pair[256];            // a packed 4-bit byte's two pixels, in memory order
};

#endif
