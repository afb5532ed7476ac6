#include "color_file_writer.h"

#include <cstdint>
#include <cstring>

#include "le16.h"
#include "palette.h"

int write_color_file(FILE* stream)
{
    uint8_t header[32] = {};
    std::memcpy(header, "KiSS", 4);
    header[4] = 16;
    header[5] = 24;
    put_le16(header + 8, static_cast<uint16_t>(palette_count));
    put_le16(header + 10, 1);
    const size_t colors = 3 * static_cast<size_t>(palette_count);
    if (std::fwrite(header, 1, sizeof header, stream) != sizeof header ||
        std::fwrite(palette, 1, colors, stream) != colors)
        return 1;
    return std::fflush(stream) == 0 && !std::ferror(stream) ? 0 : 1;
}
