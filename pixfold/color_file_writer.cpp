/*
 * Puts out a header, then the colour table straight from memory, so its entries must lie there as
 * three bytes each without padding.
 */
#include "color_file_writer.h"

#include <cstdint>

#include "kiss_header.h"
#include "palette.h"

int write_color_file(FILE* stream)
{
    // All the entries in one group of 24-bit colours.
    uint8_t header[kiss_header_size];
    put_kiss_header(KissHeader{color_file_mark, 24, static_cast<uint16_t>(palette_count), 1, 0, 0},
                    header);
    const size_t colors = 3 * static_cast<size_t>(palette_count);
    if (std::fwrite(header, 1, sizeof header, stream) != sizeof header ||
        std::fwrite(palette, 1, colors, stream) != colors)
        return 1;
    // A full disk may show only when buffered bytes are flushed; the stream stays open for the
    // caller.
    return std::fflush(stream) == 0 && !std::ferror(stream) ? 0 : 1;
}
