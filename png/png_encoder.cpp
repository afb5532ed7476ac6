#include "png/png_encoder.h"

#include <cstring>

#include "png/png_fault.h"

namespace {

// Index value at pixel x of a row packed two a byte, the left pixel in the high half.
inline void put_index4(uint8_t* row, long x, uint8_t value)
{
    const uint8_t byte = row[x / 2];
    row[x / 2] = x % 2 == 0 ? static_cast<uint8_t>((byte & 0x0F) | (value << 4))
                            : static_cast<uint8_t>((byte & 0xF0) | (value & 0x0F));
}

// The margin: index 0, or transparent black, over the first margin pixels of the row; for
// indexed4 the byte that the margin shares with the first pixel is cleared whole.
void put_margin(PngEncoder& e, long margin)
{
    const size_t bytes = e.kind == PngKind::indexed4   ? static_cast<size_t>(margin + 1) / 2
                         : e.kind == PngKind::indexed8 ? static_cast<size_t>(margin)
                                                       : 4 * static_cast<size_t>(margin);
    std::memset(e.row, 0, bytes);
}

// The built row to the writer; a failure is the row's pixels'. A row of margin alone (no pixel
// of the cell) is stored without a filter search.
Fault encode_row(PngEncoder& e, long n)
{
    return fault_of(n == 0 ? png_write_plain_row(e.writer, e.row) : png_write_row(e.writer, e.row),
                    Fault::write_pixels);
}

}  // namespace

Fault PngEncoder::begin(FILE* out, long picture_width, long height, int bits,
                        const Palette* palette)
{
    output = out;
    width = picture_width;
    kind = bits == 32 ? PngKind::rgba8 : bits == 4 ? PngKind::indexed4 : PngKind::indexed8;
    if (width < 1 || width > 65535 || height < 1 || height > 65535)
        return Fault::header;
    Rgb entries[palette_size] = {};
    if (palette)
        std::memcpy(entries, palette->entries, sizeof entries);
    return fault_of(png_write_start(writer, out, static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), kind, entries),
                    Fault::write);
}

Fault PngEncoder::indices(long margin, const uint8_t* indices, long n)
{
    put_margin(*this, margin);
    if (kind == PngKind::indexed8) {
        std::memcpy(row + margin, indices, static_cast<size_t>(n));
    } else {
        for (long x = 0; x < n; ++x)
            put_index4(row, margin + x, indices[x]);
        if ((margin + n) % 2 != 0)
            row[(margin + n) / 2] &= 0xF0;
    }
    return encode_row(*this, n);
}

Fault PngEncoder::packed4(long margin, const uint8_t* packed, long n)
{
    put_margin(*this, margin);
    if (margin % 2 == 0) {
        std::memcpy(row + margin / 2, packed, static_cast<size_t>(n + 1) / 2);
    } else {
        // Half a byte out of step: each pixel moves to the other half.
        uint8_t* to = row + margin / 2;
        for (long i = 0; i < (n + 1) / 2; ++i) {
            to[i] = static_cast<uint8_t>((to[i] & 0xF0) | (packed[i] >> 4));
            to[i + 1] = static_cast<uint8_t>(packed[i] << 4);
        }
    }
    // PNG stores what follows the last pixel of a row as given: 0.
    if ((margin + n) % 2 != 0)
        row[(margin + n) / 2] &= 0xF0;
    return encode_row(*this, n);
}

Fault PngEncoder::bgra(long margin, const uint8_t* pixels, long n)
{
    put_margin(*this, margin);
    uint8_t* to = row + 4 * margin;
    for (long i = 0; i < n; ++i) {
        to[4 * i] = pixels[4 * i + 2];
        to[4 * i + 1] = pixels[4 * i + 1];
        to[4 * i + 2] = pixels[4 * i];
        to[4 * i + 3] = pixels[4 * i + 3];
    }
    return encode_row(*this, n);
}

Fault PngEncoder::end()
{
    const Fault fault = fault_of(png_write_end(writer), Fault::write);
    if (std::fflush(output) != 0 || std::ferror(output))
        return Fault::write;
    return fault;
}

void PngEncoder::stop()
{
    png_write_end(writer);
    std::fflush(output);
}
