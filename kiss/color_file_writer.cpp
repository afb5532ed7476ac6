/*
 * Writes a palette in a single pass, header first and then the entries as they lie in memory.
 */
#include "kiss/color_file_writer.h"

#include <cstdint>

#include "kiss/header.h"

Fault write_color_file(FILE* stream, const Palette& palette)
{
    // All the entries in one group of 24-bit colours.
    uint8_t header[kiss_header_size];
    put_kiss_header(KissHeader{color_file_mark, 24, static_cast<uint16_t>(palette.count), 1, 0, 0},
                    header);
    const size_t colors = 3 * static_cast<size_t>(palette.count);
    if (std::fwrite(header, 1, sizeof header, stream) != sizeof header ||
        std::fwrite(palette.entries, 1, colors, stream) != colors)
        return Fault::write;
    // Buffered bytes may fail only when flushed, so success is reported after the flush and the
    // stream's error flag are checked.
    return std::fflush(stream) == 0 && !std::ferror(stream) ? Fault::none : Fault::write;
}
