#include "netpbm/pam_encoder.h"

#include <cstring>

namespace netpbm {

void RawPixels<4>::print_header(FILE* out, long width, long height, const Palette* palette)
{
    print_format_and_palette(out, "P7", palette);
    std::fprintf(out, "WIDTH %ld\nHEIGHT %ld\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                 width, height);
}

// A plain loop: see doc/benchmarks.md on why it is not unrolled as the P6 one is.
uint8_t* RawPixels<4>::put_indexed(uint8_t* __restrict to, const uint32_t* __restrict entries,
                                   const uint8_t* __restrict indices, long n)
{
    for (long i = 0; i < n; ++i) {
        const uint32_t entry = entries[indices[i]];
        std::memcpy(to + 4 * i, &entry, 4);
    }
    return to + 4 * n;
}

// The colours and alpha as stored, the loop apart from the P6's so that it vectorizes.
void RawPixels<4>::put_colors(uint8_t* __restrict to, const uint8_t* __restrict in, long n)
{
    for (long i = 0; i < n; ++i) {
        to[4 * i] = in[4 * i + 2];
        to[4 * i + 1] = in[4 * i + 1];
        to[4 * i + 2] = in[4 * i];
        to[4 * i + 3] = in[4 * i + 3];
    }
}

template struct RawEncoder<4>;

}  // namespace netpbm
