// Colour lookup of pixfold: the palette index of each colour, new colours appended to the table.
#ifndef PIXFOLD_COLOR_INDEX_H
#define PIXFOLD_COLOR_INDEX_H

#include <cstdint>

#include "palette.h"

// The palette indices of n pixels of 3 samples each, into n index bytes: the lowest index of an
// equal colour in the table, or the colour appended when new. Returns n, or the position of the
// first pixel whose colour is new while the table is full (see limit_indices).
long index_pixels(const uint8_t* rgb, long n, uint8_t* indices);

// Makes the lookup see the entries already in the table from first on (1 keeps entry 0 out of
// it, for the transparent pixels alone); called before the first pixel.
void index_palette(int first);

// Lets colours have indices below limit only (at most palette_size): a new colour once the
// table holds limit entries, or one found at limit or above, counts as a full table.
void limit_indices(int limit);

// Puts the lookup state back to its start values; for fuzz targets and tests.
void reset_indexer();

#endif
