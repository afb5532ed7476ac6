// The PAM encoder (P7, RGB_ALPHA): 4 bytes a pixel, index 0 and the margin transparent, the
// palette as header comment lines.
#ifndef NETPBM_PAM_ENCODER_H
#define NETPBM_PAM_ENCODER_H

#include "common/picture.h"
#include "netpbm/encoder_parts.h"

// Its arrays are large: one instance lives as a static, as main keeps it.
struct PamEncoder {
    Fault begin(FILE* out, long width, long height, int bits, const Palette* palette);
    Fault indices(long margin, const uint8_t* indices, long n);
    Fault packed4(long margin, const uint8_t* packed, long n);
    Fault bgra(long margin, const uint8_t* pixels, long n);
    Fault end();
    void stop();

    // The chunk first: placed after the tables, it made the loop a third slower (see
    // doc/benchmarks.md).
    alignas(64) netpbm::RawChunk chunk;
    FILE* output;
    uint32_t entry[palette_size];  // entry k's red, green, blue and alpha, in memory order
    uint64_t pair[256];            // a packed 4-bit byte's two pixels, in memory order
};

#endif
