// Reader of KiSS cells: the header, then the rows of the picture the cell makes, its offsets
// drawn as a margin of index 0 at the top and the left.
#ifndef KISS_CELL_READER_H
#define KISS_CELL_READER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/fault.h"
#include "common/palette.h"
#include "common/picture.h"
#include "kiss/header.h"

// A cell's layout, from its header or the headerless layout's four bytes.
struct CellHeader {
    int bits;  // per pixel: 4 or 8 for a palette cell, 32 for a colour cell
    long width;
    long height;
    long x_offset;
    long y_offset;
    int mark;  // the file mark: 32, or 33 for a 32-bit cell; 0 for the headerless layout
};

// Consumes the cell header and checks every field before anything is written. Fault::header
// on a start shorter than 4 bytes or a palette cell of a depth other than 4 and 8;
// Fault::format on a headered layout cut short, a file mark other than 32 and 33, or mark 33
// on a depth other than 32.
Fault read_cell_header(FILE* stream, CellHeader* cell);

// As read_cell_header, for a cell whose start (read_kiss_start) is read already.
Fault cell_header_of(const KissStart& start, CellHeader* cell);

enum class CellPixels { indices, packed4, bgra };

// The n indices of a row of packed 4-bit pairs (the left one in the high half), a byte each.
void unpack_indices4(const uint8_t* packed, long n, uint8_t* indices);

// One row of the picture: margin pixels of index 0, then n pixels of the cell, of the form
// pixels says; in_top_margin for the rows above the cell, which are all margin.
struct CellRow {
    long margin;
    CellPixels form;
    const uint8_t* pixels;
    long n;
    bool in_top_margin;
};

// A palette cell's value at x of a row as read: its index, or of packed 4-bit pairs the left
// one's high half or the right one's low.
inline int cell_value(const CellRow& row, long x)
{
    if (row.form == CellPixels::packed4)
        return x % 2 ? row.pixels[x / 2] & 0x0F : row.pixels[x / 2] >> 4;
    return row.pixels[x];
}

constexpr long max_cell_width = 65535;  // the widest row a 16-bit width allows

// The rows of one cell, read as they are asked for. Its row buffer is large: one instance lives
// as a static.
struct CellReader {
    FILE* in;
    CellHeader cell;
    bool draw_offsets;
    long next;       // the next row of the picture
    bool row_ready;  // the cell's first row is read ahead of the top margin
    uint8_t row[4 * max_cell_width];
};

// Starts reading the rows of cell, whose header was read from in; without draw_offsets the
// picture is the cell alone.
void start_cell_rows(CellReader* reader, FILE* in, const CellHeader& cell, bool draw_offsets);

// The picture's size: the cell's, with draw_offsets plus its offsets.
long picture_width(const CellReader& reader);
long picture_height(const CellReader& reader);

// Consumes the next row of the picture, when it holds the cell's pixels; valid until the next
// call. The cell's first row is read before the top margin is handed out, so that a cell
// claiming a large offset over missing pixels fails at once. Fault::pixels when the row does
// not arrive whole.
Fault next_cell_row(CellReader* reader, CellRow* row);

// Consumes the rest of the cell and encodes the picture to out, through palette unless it is a
// 32-bit cell. Fault::pixels for a row cut short, after the encoder kept what was whole; the
// encoder's faults as they come, but Fault::write_top_margin for any in the top margin.
Fault render_cell(CellReader* reader, const Palette& palette, const Encoder& encoder, FILE* out);

#endif
