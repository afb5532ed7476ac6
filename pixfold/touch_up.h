// pixfold -u: a touched-up picture folded back onto the cell it was drawn from. The picture is
// the old cell drawn with its offset or alone; the new cell takes its frame and layout, and
// each pixel the touch-up left as it was keeps the old cell's index (or 32-bit pixel) there.
#ifndef PIXFOLD_TOUCH_UP_H
#define PIXFOLD_TOUCH_UP_H

#include <cstdint>
#include <cstdio>

#include "common/fault.h"
#include "common/palette.h"
#include "kiss/cell_reader.h"

// Where the new cell's pixels lie in the picture, and the header it gets: without -u the
// whole picture, with it the old cell's frame.
struct Frame {
    long left;  // in the picture
    long top;
    long width;
    long height;
    long x_offset;  // as written
    long y_offset;
    int mark;  // 0: the headerless layout; -1: the depth's own mark
};

// The cell the picture was drawn from, whose rows are read in step with the picture's. Its
// header was read from in; the new cell takes its layout (mark, frame) unless -d or -o name
// another depth or frame.
struct OldCell {
    FILE* in;
    CellHeader cell;
    CellReader reader;
    char buffer[1 << 17];  // the stream's: large blocks, as the picture's
    // The cell's row as indices (a 4-bit row unpacked).
    uint8_t indices[65535];
    // The palette the new cell's indices draw in, as the fold fills it: an old index is kept
    // where the pixel has the colour the index has there, black past its entries (as pixspill
    // draws them), and such an index stays black (black_kept): no new colour takes it.
    const Palette* palette;
    bool black_kept[palette_size];
    // The margin's colour in a picture without alpha: entry 0's, black for a 32-bit cell.
    Rgb margin_color;
    // What Fault::outside_frame tells: the first visible pixel outside the old frame.
    long outside_x;
    long outside_y;
};

// The frame of the old cell (header cell) in a picture of width x height, which is drawn with
// the offset or alone; the mark too while depth is the old cell's, else the depth's own.
// Fault::wrong_size for a picture of neither size.
Fault old_frame(long width, long height, const CellHeader& cell, int depth, Frame* frame);

// Makes ready to read the old cell's rows from its first, comparing its indices' colours with
// palette's, which the fold has seeded and goes on filling, for a new cell of depth bits.
void start_old_cell(OldCell* old, const Palette* palette, int depth);

// Reads the old cell's next row, pointed at by *pixels: indices (a 4-bit row unpacked into
// old->indices) or 32-bit pixels. Fault::short_cell when it does not arrive whole.
Fault read_old_row(OldCell* old, const uint8_t** pixels);

// On a palette cell: each pixel of the frame's row whose colour is that of the old cell's
// index there (old_row) keeps the index, unless it is transparent (index 0 then) or, in a
// picture with alpha, the old index is 0, which an opaque pixel never gets; an index the cell
// cannot hold (limit) is not kept. indices and rgb start at the frame's left edge.
void keep_old_indices(OldCell* old, const uint8_t* old_row, const uint8_t* rgb,
                      const uint8_t* transparent, long n, int limit, uint8_t* indices);

// The old cell's row beside the picture's row being indexed (-u onto a palette cell), for the
// colours not yet in the palette: a pixel of such a colour that keep_old_indices would give
// the old index takes it at once, so that its colour does not join the palette for nothing.
struct OldRow {
    OldCell* old;            // nullptr: the picture's row has none (outside the frame)
    const uint8_t* indices;  // the old cell's row, from the frame's left edge
    long left;               // the frame's columns in the picture
    long width;
    int limit;   // indices the cell can hold
    bool alpha;  // the picture has alpha: an opaque pixel never keeps old index 0
};

// Whether index o draws the colour of the pixel p (3 bytes) in the new cell's palette: its entry
// there, or black past its entries, which o then keeps (black_kept).
bool draws_as(OldCell* old, int o, const uint8_t* p);

// The old index that the opaque pixel x of the picture's row (rgb, its colour, 3 bytes) keeps
// by keep_old_indices' rule, or -1: no old row, x outside the frame, or another colour.
int old_index_kept(const OldRow& row, long x, const uint8_t* rgb);

// On a 32-bit cell: each pixel whose colour, and in a picture with alpha its alpha, is the old
// pixel's keeps the old pixel (its alpha too, which a picture without alpha does not show); so
// does a pixel of alpha 0 where the old one has alpha 0, whatever colour the picture holds under
// it (an editor may clear the colours of transparent pixels).
// Both rows are stored, from the frame's left edge. Returns, for a picture without alpha, how
// many old pixels of translucent alpha (neither 0 nor 255) were not kept: made opaque.
long keep_old_pixels(const uint8_t* old_row, long n, bool alpha, uint8_t* pixels);

// On a 32-bit cell from a picture without alpha: the row's n stored pixels outside the frame's
// columns [left, right) that are black, as the margin is drawn, become transparent black (no
// pixel, as a palette cell's margin of entry 0's colour gets index 0), and alpha (a byte a
// pixel) is set to every stored pixel's alpha: the old cell's where a pixel kept it.
void drop_drawn_margin(uint8_t* stored, long n, long left, long right, uint8_t* alpha);

// The first of the row's pixels [0, to) that is visible where the cell holds no pixel, as the
// margin is drawn: for a palette cell (rgb, and transparent or nullptr without alpha) one that
// is not transparent or, in a picture without alpha, not of entry 0's colour (whatever index
// it got); for a 32-bit cell (stored, its pixels) one of alpha other than 0 or, without alpha,
// other than black. to when none.
long first_outside(const OldCell& old, const uint8_t* rgb, const uint8_t* transparent,
                   const uint8_t* stored, int depth, bool alpha, long to);

#endif
