// Decoding of KiSS cells and their output as PPM.
#ifndef PIXSPILL_CEL_TO_PPM_H
#define PIXSPILL_CEL_TO_PPM_H

#include <cstdio>

// Reads one cell from stream and writes it to standard output as PPM; 0 on success, 1 on failure.
int convert_cel_to_ppm(FILE* stream);

// Puts the text-output state back to its start values; for fuzz targets and tests.
void reset_renderer();

#endif
