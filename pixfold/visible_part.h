// The visible part of a picture for -o: the box around its pixels that are not transparent,
// found row by row, and the cut rows copied out of the temporary file that holds the cell.
#ifndef PIXFOLD_VISIBLE_PART_H
#define PIXFOLD_VISIBLE_PART_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/fault.h"

// Columns [left, right) and rows [top, bottom) of the picture.
struct VisibleBox {
    long left;
    long top;
    long right;
    long bottom;
};

// The box found so far, and the buffers of the copy out of the temporary file.
struct VisiblePart {
    long left;  // left > right while nothing is visible
    long right;
    long top;  // -1 while nothing is visible
    long bottom;
    long width;
    uint8_t full_row[4 * 65535];  // a stored row, or a block of whole rows
    uint8_t cut[4 * 65535];
};

// Starts the box over for a picture width pixels wide, with nothing visible yet.
void start_visible_box(VisiblePart* part, long width);

// Widens the box by row y, whose pixels are visible where values (a byte each, width of them)
// are not 0.
void note_visible_row(VisiblePart* part, const uint8_t* values, long y);

// The box around every visible pixel noted, or the whole width x height picture when there
// was none.
VisibleBox visible_box(const VisiblePart& part, long width, long height);

// Consumes the spool, which holds every row of the picture whose box was started last, stored
// whole, row_size bytes each, from the box's first row on (where it stands), and writes the
// rows and columns of box, cut by cut_row, to out (whole rows in large blocks).
// Fault::temporary_file when the spool does not read back whole, Fault::write on a failed
// write.
Fault copy_visible_rows(VisiblePart* part, FILE* spool, const VisibleBox& box, int depth,
                        size_t row_size, FILE* out);

#endif
