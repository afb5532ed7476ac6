#include "png/png_source.h"

#include <cstring>

#include "png/png_fault.h"

namespace {

// A row's fault, and the end of the picture read and checked after its last row: a row that
// was whole but whose picture ends damaged fails as its pixels.
Fault row_fault(PngReader& reader, PngFault fault)
{
    if (fault == PngFault::none && reader.next_row == reader.info.height)
        fault = png_read_end(reader);
    return fault_of(fault, Fault::pixels);
}

}  // namespace

Fault PngSource::start(FILE* in, PaletteHints*, PictureInfo* info)
{
    if (const Fault fault = fault_of(png_read_start(reader, in), Fault::header);
        fault != Fault::none)
        return fault;
    const PngPalette& table = reader.info.palette;
    colors.count = table.count;
    std::memcpy(colors.colors, table.colors, sizeof colors.colors);
    std::memcpy(colors.alpha, table.alpha, sizeof colors.alpha);
    const bool indexed = reader.info.color_type == PngColorType::indexed;
    *info = PictureInfo{static_cast<long>(reader.info.width),
                        static_cast<long>(reader.info.height),
                        indexed ? 255 : (1 << reader.info.bit_depth) - 1,
                        reader.info.has_alpha,
                        reader.info.has_alpha,
                        indexed ? &colors : nullptr};
    return Fault::none;
}

Fault PngSource::read_rgb_row(const uint8_t** rgb, const uint8_t** transparent)
{
    *rgb = rgb_row;
    *transparent = reader.info.has_alpha ? transparent_row : nullptr;
    if (const Fault fault = row_fault(reader, png_read_rgba_row(reader, rgba_row));
        fault != Fault::none)
        return fault;
    const long n = reader.info.width;
    for (long x = 0; x < n; ++x) {
        const uint8_t* p = rgba_row + 4 * x;
        rgb_row[3 * x] = p[0];
        rgb_row[3 * x + 1] = p[1];
        rgb_row[3 * x + 2] = p[2];
        // Below half of 255 as for a PAM of maxval 255; for 16-bit alpha, rounded to 8 bits,
        // it is the PAM rule at maxval 65535 too.
        transparent_row[x] = p[3] < 128;
    }
    return Fault::none;
}

Fault PngSource::read_rgba8_row(const uint8_t** rgba)
{
    *rgba = rgba_row;
    return row_fault(reader, png_read_rgba_row(reader, rgba_row));
}

const uint8_t* PngSource::alpha_row()
{
    const long n = reader.info.width;
    for (long x = 0; x < n; ++x)
        alpha[x] = rgba_row[4 * x + 3];
    return alpha;
}

Fault PngSource::read_index_row(const uint8_t** indices)
{
    *indices = index_row;
    return row_fault(reader, png_read_index_row(reader, index_row));
}

bool starts_png(int first_byte)
{
    return first_byte == 0x89;
}
