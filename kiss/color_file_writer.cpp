#include "kiss/color_file_writer.h"

#include <cstdint>

#include "common/stream_io.h"
#include "kiss/header.h"

namespace {

// The nearest 4-bit sample: value / 17 rounded, ties (none occur) up.
int nibble(uint8_t value)
{
    return (value + 8) / 17;
}

}  // namespace

Fault write_color_file(FILE* stream, const Palette& palette)
{
    // All the entries in one group of 24-bit colours.
    const ColorFileLayout layout{true, 24, palette.count, 1};
    if (write_color_file_start(stream, layout) != Fault::none ||
        write_color_entries(stream, layout, palette.entries, palette.count) != Fault::none)
        return Fault::write;
    return flush_stream(stream);
}

Fault write_color_file_start(FILE* stream, const ColorFileLayout& layout)
{
    if (!layout.headered)
        return Fault::none;
    uint8_t header[kiss_header_size];
    put_kiss_header(KissHeader{color_file_mark, static_cast<uint8_t>(layout.bits),
                               static_cast<uint16_t>(layout.colors_per_group),
                               static_cast<uint16_t>(layout.groups), 0, 0},
                    header);
    return std::fwrite(header, 1, sizeof header, stream) == sizeof header ? Fault::none
                                                                          : Fault::write;
}

bool stores_12_bits(const ColorFileLayout& layout)
{
    return layout.bits != 24;
}

Rgb nearest_rgb12(Rgb color)
{
    return Rgb{static_cast<uint8_t>(nibble(color.red) * 17),
               static_cast<uint8_t>(nibble(color.green) * 17),
               static_cast<uint8_t>(nibble(color.blue) * 17)};
}

bool holds_in_12_bits(Rgb color)
{
    return color.red % 17 == 0 && color.green % 17 == 0 && color.blue % 17 == 0;
}

Fault write_color_entries(FILE* stream, const ColorFileLayout& layout, const Rgb* entries, int n)
{
    if (!stores_12_bits(layout)) {
        const size_t size = 3 * static_cast<size_t>(n);
        return std::fwrite(entries, 1, size, stream) == size ? Fault::none : Fault::write;
    }
    // Red in the high and blue in the low half of the first byte, green in the low half of
    // the second; through a buffer of 256 colours.
    uint8_t packed[2 * palette_size];
    size_t held = 0;
    for (int i = 0; i < n; ++i) {
        const Rgb& c = entries[i];
        packed[held++] = static_cast<uint8_t>(nibble(c.red) << 4 | nibble(c.blue));
        packed[held++] = static_cast<uint8_t>(nibble(c.green));
        if (held < sizeof packed && i < n - 1)
            continue;
        if (std::fwrite(packed, 1, held, stream) != held)
            return Fault::write;
        held = 0;
    }
    return Fault::none;
}
