/*
 * Supplies the P6 header and the palette lookup loop that RawEncoder<3> calls, and instantiates
 * that encoder here.
 */
#include "netpbm/ppm_encoder.h"

#include <cstring>

namespace netpbm {

void RawPixels<3>::print_header(FILE* out, long width, long height, const Palette* palette)
{
    print_format_and_palette(out, "P6", palette);
    std::fprintf(out, "%ld %ld\n%d\n", width, height, 255);
}

// Each entry is copied whole, its spare byte overwritten by the next pixel.
uint8_t* RawPixels<3>::put_indexed(uint8_t* __restrict to, const uint32_t* __restrict entries,
                                   const uint8_t* __restrict indices, long n)
{
    long i = 0;
    // Copies of 4 bytes step by 3, so n pixels write 3n + 1 bytes: 4 pixels touch 13, and the
    // chunk needs that spare byte.
    for (; i + 4 <= n; i += 4, to += 12) {
        std::memcpy(to, &entries[indices[i]], 4);
        std::memcpy(to + 3, &entries[indices[i + 1]], 4);
        std::memcpy(to + 6, &entries[indices[i + 2]], 4);
        std::memcpy(to + 9, &entries[indices[i + 3]], 4);
    }
    for (; i < n; ++i, to += 3)
        std::memcpy(to, &entries[indices[i]], 4);
    return to;
}

template struct RawEncoder<3>;

}  // namespace netpbm
