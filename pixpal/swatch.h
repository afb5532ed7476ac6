// pixpal -p: a colour file's groups as a picture to look at.
#ifndef PIXPAL_SWATCH_H
#define PIXPAL_SWATCH_H

#include <cstdio>

#include "pixpal/palette_file.h"

// The default and the most pixels a side of an entry's square.
constexpr int swatch_default_size = 16;
constexpr int swatch_most_size = 256;

// The swatch's size in pixels: 16 squares of size pixels across; each group as many rows of
// squares as its colours take, 16 a row (one for up to 16, 16 for 256). Fault::no_colors for
// a file without colours, Fault::too_large (failure: the height in pixels) for a swatch taller
// than a PNG holds.
Fault swatch_size(const PalInput& input, int size, long* width, long* height, PalFailure* failure);

// Writes the swatch to out as an RGBA PNG through png/'s writer and flushes it: each entry a
// square of its colour, left to right and down from each group's first row; each group's
// entry 0 a checkerboard of its colour and transparency (checks of size / 4 pixels, at least
// one), as a cell draws it transparent; squares past a group's colours transparent.
// Fault::read when the file ends before its last group, Fault::write when out fails.
Fault write_swatch(PalInput* input, int size, FILE* out);

#endif
