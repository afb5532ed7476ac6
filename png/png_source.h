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
    // none).
    Fault start(FILE* in, PaletteHints* hints);
    long width() const;
    long height() const;
    int maxval() const;      // 2^depth - 1 of the samples as stored; 255 for an indexed picture
    bool has_alpha() const;  // an alpha sample, or a tRNS chunk
    Fault read_rgb_row(const uint8_t** rgb, const uint8_t** transparent);
    bool rgba8_rows() const;  // with alpha: the rows as 8-bit RGBA
    Fault read_rgba8_row(const uint8_t** rgba);
    const uint8_t* alpha_row();
    const PictureColors* own_palette() const;  // an indexed picture's; else nullptr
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
