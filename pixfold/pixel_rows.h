// The pixel rows of every input form, read and brought to one form: 3 bytes a pixel, scaled to
// 0..255, and with an alpha plane a transparency mask beside them.
#ifndef PIXFOLD_PIXEL_ROWS_H
#define PIXFOLD_PIXEL_ROWS_H

#include <cstdint>
#include <cstdio>

// Readies the scaling for the picture whose header was read; called before the first row.
void prepare_pixel_rows();

// Consumes one row. Sets rgb to its colours and, when the picture has alpha, transparent to a
// byte a pixel that is 1 where alpha x 2 < maxval (else nullptr). 0, or 1 when the row does not
// arrive whole or holds a sample above maxval or a text sample that is not one.
int read_pixel_row(FILE* stream, const uint8_t** rgb, const uint8_t** transparent);

// Raw RGB_ALPHA rows of one-byte samples at maxval 255: they serve as read, 4 bytes a pixel,
// through read_rgba8_row, with no copy and no mask.
bool rgba8_rows();

// Consumes one row of such a picture; rgba is it as read. 0, or 1 when it does not arrive whole.
int read_rgba8_row(FILE* stream, const uint8_t** rgba);

// The alpha of the row read last, scaled to 0..255 (v * 255 / maxval, so translucency is
// kept), or 255 for every pixel of a picture without alpha; called after read_pixel_row
// succeeded. Consumes nothing; cannot fail.
const uint8_t* read_alpha_row();

#endif
