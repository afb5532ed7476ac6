#include "color_file.h"

#include <cstring>

#include "kiss_header.h"
#include "palette.h"
#include "stream_io.h"

namespace {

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

namespace {

// Where the colours start and how they are laid out.
struct ColorLayout {
    int bits;    // per colour
    int colors;  // per group
    int groups;
    int held;  // colour bytes already at the start of the group buffer
};

// Consumes the magic and, in a headered file, the rest of the header. A file without the
// magic is headerless: 10 groups of 16 12-bit colours, and the 4 bytes read to look for the
// magic are the first group's first colours, kept in the group buffer. Fails on a file shorter
// than the magic, a header cut short or a file mark other than 16.
int read_color_header(FILE* stream, ColorLayout* layout)
{
    const int held = static_cast<int>(read_block(group_buffer, kiss_magic_size, stream));
    if (held < kiss_magic_size)
        return 1;
    if (!has_kiss_magic(group_buffer)) {
        // Headerless: 320 bytes of 12-bit colours; the bytes read stay the first colours'.
        *layout = ColorLayout{12, 16, 10, held};
        return 0;
    }
    uint8_t bytes[kiss_header_size];
    std::memcpy(bytes, group_buffer, kiss_magic_size);
    KissHeader header{};
    if (read_kiss_header_rest(stream, bytes, &header) != 0 || header.mark != color_file_mark)
        return 1;
    *layout = ColorLayout{header.bits, header.width, header.height, 0};
    return 0;
}

// Consumes the bytes of the groups before first, color_bytes a colour, less those already in
// the group buffer; fails when they run out. A header may claim billions of bytes: they are
// read a buffer at a time, so a short file fails at its end.
int skip_groups(FILE* stream, const ColorLayout& layout, int color_bytes, int first)
{
    int64_t left = static_cast<int64_t>(first) * layout.colors * color_bytes - layout.held;
    while (left > 0) {
        const size_t part = left < static_cast<int64_t>(sizeof group_buffer)
                                ? static_cast<size_t>(left)
                                : sizeof group_buffer;
        if (read_block(group_buffer, part, stream) != part)
            return 1;
        left -= static_cast<int64_t>(part);
    }
    return 0;
}

// Consumes the groups' bytes from group first on, color_bytes a colour, appending their
// colours to the table. Fails on a group that runs out. The table holds 256 entries: once it
// is full the rest of the file is neither read nor required.
int read_groups(FILE* stream, const ColorLayout& layout, int color_bytes, int first)
{
    int held = layout.held;
    if (first > 0) {
        if (skip_groups(stream, layout, color_bytes, first) != 0)
            return 1;
        held = 0;
    }
    for (int group = first; group < layout.groups; ++group) {
        const int room = palette_size - palette_count;
        if (room <= 0)
            break;
        const int kept = layout.colors < room ? layout.colors : room;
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

}  // namespace

uint16_t read_color_file(FILE* stream)
{
    long groups = 0;
    return read_color_file_from(stream, 0, &groups) == 0 ? 0 : 1;
}

// Fails where the header or the groups up to the table's end fail to read, and on an
// unsupported bits-per-colour value.
int read_color_file_from(FILE* stream, uint16_t first_group, long* groups)
{
    ColorLayout layout{};
    if (read_color_header(stream, &layout) != 0)
        return 1;
    const int color_bytes = bytes_per_color(layout.bits);
    if (color_bytes == 0)
        return 1;
    *groups = layout.groups;
    colors_per_group = static_cast<uint16_t>(layout.colors);
    if (first_group >= layout.groups)
        return 0;
    return read_groups(stream, layout, color_bytes, first_group) == 0 ? 0 : 1;
}
