/*
 * Writes the PAM header and instantiates the raw encoder for four-byte pixels.
 */
#include "netpbm/pam_encoder.h"

namespace netpbm {

void RawPixels<4>::print_header(FILE* out, long width, long height, const Palette* palette)
{
    // The palette comments must come before ENDHDR, because pixel bytes start right after its
    // newline.
    print_format_and_palette(out, "P7", palette);
    std::fprintf(out, "WIDTH %ld\nHEIGHT %ld\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                 width, height);
}

template struct RawEncoder<4>;

}  // namespace netpbm
