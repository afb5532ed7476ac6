// Writer of KiSS cells: the header, and rows in their stored form for each depth: indices a
// byte each (8 bits), two a byte (4 bits), or blue, green, red and alpha (32 bits).
#ifndef KISS_CELL_WRITER_H
#define KISS_CELL_WRITER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/fault.h"

// Writes the start of a cell in the layout of another: the 4 bytes of width and height for
// the headerless layout (mark 0, 4 bits only), else the 32-byte header with that file mark;
// Fault::write when the stream does not take it.
Fault write_cell_layout(FILE* stream, int mark, int depth, long width, long height, long x_offset,
                        long y_offset);

// Bytes of a stored row of width pixels at depth bits a pixel (4, 8 or 32).
size_t cell_row_size(int depth, long width);

// Packs n indices, each below 16, two a byte with the left one in the high half; an odd n
// ends in a 0 half.
void pack_indices4(const uint8_t* indices, long n, uint8_t* row);

// Stores n pixels of 3 samples each and their alpha as blue, green, red, alpha.
void put_bgra(const uint8_t* rgb, const uint8_t* alpha, long n, uint8_t* row);

// The n pixels from column left on of a stored row, as a stored row of their own: a 4-bit
// row starting at an odd column is repacked, and its padding half is 0.
void cut_row(int depth, const uint8_t* row, long left, long n, uint8_t* out);

#endif
