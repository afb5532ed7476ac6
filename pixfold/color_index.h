// Colour lookup of pixfold: the palette index of each colour, new colours appended to the table.
#ifndef PIXFOLD_COLOR_INDEX_H
#define PIXFOLD_COLOR_INDEX_H

#include <cstdint>

#include "palette.h"

// The palette index of a colour, appending it when new; -1 when new and the table is full.
int color_index(Rgb rgb);

// color_index for n pixels of 3 samples each, into n index bytes; returns n, or the position
// of the first pixel whose colour is new while the table is full.
long index_pixels(const uint8_t* rgb, long n, uint8_t* indices);

// Makes color_index see the entries already in the table; called before the first pixel.
void index_palette();

// Puts the lookup state back to its start values; for fuzz targets and tests.
void reset_indexer();

#endif
