// pixfold's conversion: the rows of a picture indexed into a palette (or stored as 32-bit
// pixels) and written as a KiSS cell, whole or cut to its visible part (-o).
#ifndef PIXFOLD_FOLD_H
#define PIXFOLD_FOLD_H

#include <cstdint>
#include <cstdio>

#include "common/fault.h"
#include "common/picture.h"
#include "kiss/palette.h"
#include "pixfold/color_index.h"
#include "pixfold/visible_part.h"

struct FoldOptions {
    int depth;             // bits a pixel of the cell: 4, 8 or 32 (-d)
    bool cut_to_visible;   // -o: cut the transparent margins, their size the offsets
    bool verbose;          // -v: the offset found, on standard error
    bool aligned = false;  // -c: the palette starts as the align colour file
};

// The state and buffers of one conversion; one instance lives in main as a static.
struct Fold {
    ColorIndex index;
    VisiblePart visible;
    uint8_t index_row[65535];
    uint8_t stored_row[4 * 65535];  // a 4- or 32-bit row as the cell stores it
    char spool_buffer[1 << 17];
    // In a picture with alpha, entry 0 is the transparent pixels' own: it waits for the colour
    // of the first of them unless the align colour file or a hint gave it.
    bool entry0_open;
    // An indexed picture's palette, when its indices are kept (a 4- or 8-bit cell), else
    // nullptr; and the cell's index for each of its indices, -1 while not yet looked up.
    const PictureColors* own;
    int16_t own_index[palette_size];
    bool own_aligned;   // indices looked up (-c); else each is its own or 0
    int aligned_count;  // entries of the align colour file, which an index keeps when equal
};

// Consumes the rows of source, whose header was read, and writes the cell to out, its colours
// indexed into palette, which holds the align colour file's or the hints' entries first
// (entry0_given when either gave entry 0). An indexed picture keeps its indices: without
// options.aligned its palette becomes the cell's and each pixel keeps its index; with it, an
// index whose colour is the align file's at that index keeps it, any other takes the index
// its colour gets as a pixel's would. A pixel of a transparent entry (alpha below 128) gets 0.
// Fault::pixels on a short or bad row, Fault::too_many_colors for a colour the cell cannot hold,
// Fault::temporary_file when -o's temporary file fails, Fault::write when out does not take the
// cell whole (checked up to the final flush). With -o nothing reaches out before the whole picture
// is read.
Fault fold_picture(Fold* fold, const PictureSource& source, Palette* palette, bool entry0_given,
                   const FoldOptions& options, FILE* out);

#endif
