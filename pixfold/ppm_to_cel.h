// Colour indexing of PPM rows and their output as an 8-bit KiSS cell.
#ifndef PIXFOLD_PPM_TO_CEL_H
#define PIXFOLD_PPM_TO_CEL_H

#include <cstdio>

// Reads the pixel rows after the header and writes the cell to standard output;
// 0 on success, 1 on failure.
int convert_ppm_to_cel(FILE* stream);

#endif
