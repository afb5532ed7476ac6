// Colour indexing of PPM rows and their output as an 8-bit KiSS cell.
#ifndef PIXFOLD_PPM_TO_CEL_H
#define PIXFOLD_PPM_TO_CEL_H

#include <cstdint>
#include <cstdio>

#include "palette.h"

// Reads the pixel rows after the header and writes the cell to standard output;
// 0 on success, 1 on failure.
int convert_ppm_to_cel(FILE* stream);

// The palette indices of n pixels of 3 samples each, into n index bytes: the lowest index of an
// equal colour in the table, or the colour appended when new. Returns n, or the position of the
// first pixel whose colour is new while the table is full.
long index_pixels(const uint8_t* rgb, long n, uint8_t* indices);

// Makes the lookup see the entries already in the table; called before the first pixel.
void index_palette();

// Writes the 32-byte header of an 8-bit cell of width x height; 0, or 1 on a failed write.
int write_cel_header(FILE* stream);

void list_palette();

// Puts the lookup state back to its start values; for fuzz targets and tests.
void reset_indexer();

#endif
