// Decoding of KiSS cells and their output as PPM.
#ifndef PIXSPILL_CEL_TO_PPM_H
#define PIXSPILL_CEL_TO_PPM_H

#include <cstdio>

// A cell's layout, from its header or the headerless layout's four bytes.
struct CelHeader {
    int bits;  // per pixel: 4 or 8 for a palette cell, 32 for a colour cell
    long width;
    long height;
    long x_offset;
    long y_offset;
};

// Consumes the cell header and checks every field before anything is written; 0, or 1 after
// the message of a bad one, which quiet leaves out.
int read_cel_header(FILE* stream, CelHeader* cel, bool quiet);

// Reads the rows that follow the header of cel and writes the picture to standard output;
// 0 on success, 1 on failure.
int convert_cel_body(FILE* stream, const CelHeader& cel);

// Reads one cell from stream and writes it to standard output as PPM; 0 on success, 1 on failure.
int convert_cel_to_ppm(FILE* stream);

// Puts the text-output state back to its start values; for fuzz targets and tests.
void reset_renderer();

#endif
