// The PNG encoder (pixspill -p): a 4- or 8-bit cell as an indexed PNG that keeps every index
// (bit depth 4 with 16 palette entries, or 8 with 256, the rendered group in order, entry 0
// fully transparent, the margin index 0), a 32-bit cell as an RGBA PNG of its colours and
// alpha as stored, the margin transparent black. Each row is built whole, then encoded.
#ifndef PNG_PNG_ENCODER_H
#define PNG_PNG_ENCODER_H

#include <cstdint>
#include <cstdio>

#include "common/picture.h"
#include "png/png_writer.h"

// Its row is large: one instance lives as a static, as main keeps it.
struct PngEncoder {
    // Fault::header, writing nothing, for a picture that no PNG read here holds: no pixels, or
    // wider or taller than 65535 (a cell with its offset can be).
    Fault begin(FILE* out, long width, long height, int bits, const Palette* palette);
    Fault indices(long margin, const uint8_t* indices, long n);
    Fault packed4(long margin, const uint8_t* packed, long n);
    Fault bgra(long margin, const uint8_t* pixels, long n);
    Fault end();
    void stop();

    FILE* output;
    PngKind kind;
    long width;
    PngWriter writer;
    uint8_t row[4 * 65535];  // the row being built, as PNG stores it
};

#endif
