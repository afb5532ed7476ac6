// Colour lookup of pixfold: the palette index of each colour, new colours appended to the table.
#ifndef PIXFOLD_COLOR_INDEX_H
#define PIXFOLD_COLOR_INDEX_H

#include <cstdint>

#include "palette.h"

// The palette indices of n pixels of 3 samples each, into n index bytes: the lowest index of an
// equal colour in the table, or the colour appended when new. Returns n, or the position of the
// first pixel whose colour is new while the table is full (see limit_indices).
long index_pixels(const uint8_t* rgb, long n, uint8_t* indices);

// The palette indices of n pixels of 4 one-byte samples each, red, green, blue and alpha of
// maxval 255, into n index bytes: 0 for a transparent pixel (alpha below 128), the others as
// index_pixels gives them. While fill_entry0 is set, the first transparent pixel's colour
// becomes entry 0 and clears it. Returns n, or the position of the first opaque pixel whose
// colour is new while the table is full.
long index_rgba_pixels(const uint8_t* rgba, long n, uint8_t* indices, bool* fill_entry0);

// Makes the lookup see the entries already in the table from first on (1 keeps entry 0 out of
// it, for the transparent pixels alone); called before the first pixel.
void index_palette(int first);

// Lets colours have indices below limit only (at most palette_size): a new colour once the
// table holds limit entries, or one found at limit or above, counts as a full table.
void limit_indices(int limit);

// Puts the lookup state back to its start values; for fuzz targets and tests.
void reset_indexer();

#endif
