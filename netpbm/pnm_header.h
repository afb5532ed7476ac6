// Line-oriented reader of PBM, PGM, PPM and PAM headers, with the colour hints that pixspill
// writes.
#ifndef NETPBM_PNM_HEADER_H
#define NETPBM_PNM_HEADER_H

#include <cstdio>

#include "common/fault.h"
#include "common/picture.h"

struct PnmHeader {
    int width;   // 1..65535
    int height;  // 1..65535
    int maxval;  // 1..65535; 1 for PBM
    bool raw;    // P4, P5, P6 or P7; otherwise the samples are text
    bool bits;   // PBM: a bit a pixel, 1 black; P4 rows padded to a whole byte
    int planes;  // samples a pixel: 1 grey, 2 grey and alpha, 3 RGB, 4 RGB and alpha
};

// A picture whose last plane is alpha.
inline bool has_alpha(const PnmHeader& header)
{
    return header.planes == 2 || header.planes == 4;
}

// Consumes the header: up to and including the line that completes maxval (height for PBM),
// or the ENDHDR line of PAM. A comment line "# color:i r g b" with i in 0..255 puts that
// colour at index i of hints->palette, whose count becomes i + 1, unless hints->palette is
// nullptr. Fault::header on failure.
Fault read_pnm_header(FILE* stream, PnmHeader* header, PaletteHints* hints);

// The blanks within a header line, and between the words of a PAM header line: VT and FF
// count, as they do for a number conversion and in the PPM standard. The newline ends the line.
inline bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

#endif
