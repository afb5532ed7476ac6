#include "color_file.h"

#include <cstring>

#include "le16.h"
#include "palette.h"
#include "stream_io.h"

namespace {

constexpr int header_size = 32;
constexpr int magic_size = 4;
constexpr uint8_t color_file_mark = 16;

uint8_t group_buffer[palette_size * 3];

// Bytes a colour takes on file for a bits-per-colour value, or 0 when the value is not one we read.
int bytes_per_color(int bits)
{
    if (bits == 24)
        return 3;
    if (bits >= 9 && bits <= 16)
        return 2;
    return 0;
}

}  // namespace

// Consumes 2 bytes per colour; writes 3. Runs downwards so unread input is never overwritten.
void expand_rgb12(uint8_t* buffer, int n)
{
    for (long i = n - 1; i >= 0; --i) {
        const uint8_t red_blue = buffer[2 * i];
        const uint8_t green = buffer[2 * i + 1];
        buffer[3 * i] = static_cast<uint8_t>((red_blue >> 4) * 17);
        buffer[3 * i + 1] = static_cast<uint8_t>((green & 0x0F) * 17);
        buffer[3 * i + 2] = static_cast<uint8_t>((red_blue & 0x0F) * 17);
    }
}

// Consumes the header and the groups' bytes. Fails on a short file, a mark other than 16,
// an unsupported bits-per-colour value or a group that runs out. The table holds 256 entries:
// once it is full the rest of the file is neither read nor required.
uint16_t read_color_file(FILE* stream)
{
    int held = static_cast<int>(read_block(group_buffer, magic_size, stream));
    if (held < magic_size)
        return 1;

    int bits = 12;
    int colors = 16;
    int groups = 10;
    if (std::memcmp(group_buffer, "KiSS", magic_size) == 0) {
        uint8_t header[header_size];
        std::memcpy(header, group_buffer, magic_size);
        if (read_block(header + magic_size, header_size - magic_size, stream) !=
            static_cast<size_t>(header_size - magic_size))
            return 1;
        if (header[4] != color_file_mark)
            return 1;
        bits = header[5];
        colors = get_le16(header + 8);
        groups = get_le16(header + 10);
        held = 0;
    }
    const int color_bytes = bytes_per_color(bits);
    if (color_bytes == 0)
        return 1;
    colors_per_group = static_cast<uint16_t>(colors);

    for (int group = 0; group < groups; ++group) {
        const int room = palette_size - palette_count;
        if (room <= 0)
            break;
        const int kept = colors < room ? colors : room;
        const int need = color_bytes * kept - held;
        if (need > 0 && read_block(group_buffer + held, static_cast<size_t>(need), stream) !=
                            static_cast<size_t>(need))
            return 1;
        held = 0;
        if (color_bytes == 2)
            expand_rgb12(group_buffer, kept);
        std::memcpy(&palette[palette_count], group_buffer, 3 * static_cast<size_t>(kept));
        palette_count = static_cast<int16_t>(palette_count + kept);
    }
    return 0;
}
