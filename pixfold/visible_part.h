// The visible part of a picture for -o: the box around its pixels that are not transparent,
// found row by row, and the cut rows copied out of the temporary file that holds the cell.
#ifndef PIXFOLD_VISIBLE_PART_H
#define PIXFOLD_VISIBLE_PART_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Columns [left, right) and rows [top, bottom) of the picture.
struct VisibleBox {
    long left;
    long top;
    long right;
    long bottom;
};

// Starts the box over for a picture width pixels wide, with nothing visible yet.
void start_visible_box(long width);

// Widens the box by row y, whose pixels are visible where values (a byte each, width of them)
// are not 0.
void note_visible_row(const uint8_t* values, long y);

// The box around every visible pixel noted, or the whole width x height picture when there
// was none.
VisibleBox visible_box(long width, long height);

// Consumes the spool, which holds every row of the picture whose box was started last, stored
// whole, row_size bytes each, from the box's first row on (where it stands), and writes the
// rows and columns of box, cut by cut_row, to out (whole rows in large blocks); 0, 1 when the
// spool does not read back whole, or 2 on a failed write.
int copy_visible_rows(FILE* spool, const VisibleBox& box, int depth, size_t row_size, FILE* out);

#endif
