// Line-oriented reader of PPM headers, with the colour hints that pixspill writes.
#ifndef PIXFOLD_PPM_HEADER_H
#define PIXFOLD_PPM_HEADER_H

#include <cstdio>

extern int ppm_width;   // 1..65535 once a header is read
extern int ppm_height;  // 1..65535
extern int ppm_maxval;  // 1..65535
extern bool raw_input;  // "P6" seen; otherwise the samples are text

// Consumes the header up to and including the line that completes maxval; 0, or 1 on failure.
int read_ppm_header(FILE* stream);

// Puts the image state back to its start values; for fuzz targets and tests.
void reset_ppm_header();

#endif
