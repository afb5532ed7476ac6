// The PNG picture source (pixfold's PNG input): every colour type and bit depth, interlaced or
// not, over png_reader. Grey, RGB and their alpha forms come as colours (tRNS applied, 16-bit
// samples scaled with rounding), an indexed picture as its indices beside its own palette, or
// as colours when asked. The picture is read to the end of IEND with its last row, so that a
// damaged end fails as its pixels do.
#ifndef PNG_PNG_SOURCE_H
#define PNG_PNG_SOURCE_H

#include <cstdint>
#include <cstdio>

#include "common/picture.h"
#include "png/png_reader.h"

// Its rows are large: one instance lives as a static, as main keeps it.
struct PngSource {
    // Fault::header for everything png_read_start fails on, a size above 65535 and an
    // interlaced picture above png_interlaced_limit included; hints are not used (a PNG has
    // none). info's maxval is 2^depth - 1 of the samples as stored, 255 for an indexed
    // picture; a picture with alpha has rgba8_rows; own_palette is an indexed picture's colors.
    Fault start(FILE* in, PaletteHints* hints, PictureInfo* info);
    Fault read_rgb_row(const uint8_t** rgb, const uint8_t** transparent);
    Fault read_rgba8_row(const uint8_t** rgba);
    const uint8_t* alpha_row();
    Fault read_index_row(const uint8_t** indices);

    PngReader reader;
    PictureColors colors;
    uint8_t rgba_row[4 * png_max_side];
    uint8_t rgb_row[3 * png_max_side];
    uint8_t transparent_row[png_max_side];
    uint8_t alpha[png_max_side];
    uint8_t index_row[png_max_side];
};

// Whether a stream that starts with this byte (peeked, or EOF) is read by PngSource: the
// first byte of PNG's signature, which png_read_start checks whole.
bool starts_png(int first_byte);

#endif
