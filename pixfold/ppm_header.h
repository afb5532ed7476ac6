// Line-oriented reader of PBM, PGM, PPM and PAM headers, with the colour hints that pixspill
// writes.
#ifndef PIXFOLD_PPM_HEADER_H
#define PIXFOLD_PPM_HEADER_H

#include <cstdio>

extern int ppm_width;       // 1..65535 once a header is read
extern int ppm_height;      // 1..65535
extern int ppm_maxval;      // 1..65535; 1 for PBM
extern bool raw_input;      // P4, P5, P6 or P7; otherwise the samples are text
extern bool bit_samples;    // PBM: a bit a pixel, 1 black; P4 rows padded to a whole byte
extern int ppm_planes;      // samples a pixel: 1 grey, 2 grey and alpha, 3 RGB, 4 RGB and alpha
extern bool entry0_hinted;  // a colour hint gave palette entry 0

// A picture whose last plane is alpha.
inline bool has_alpha()
{
    return ppm_planes == 2 || ppm_planes == 4;
}

// Consumes the header: up to and including the line that completes maxval (height for PBM),
// or the ENDHDR line of PAM; 0, or 1 on failure.
int read_ppm_header(FILE* stream);

// Puts the image state back to its start values; for fuzz targets and tests.
void reset_ppm_header();

#endif
