#include "kiss/color_file_reader.h"

#include <cstring>

#include "common/stream_io.h"
#include "kiss/header.h"

namespace {

// One group's colours as read: 2 or 3 bytes each, widened in place to 3.
constexpr size_t group_buffer_size = static_cast<size_t>(palette_size) * 3;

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

using GroupBuffer = uint8_t[group_buffer_size];

// Takes the layout from the file's start. A file without the magic is headerless: 10 groups of
// 16 12-bit colours, and the 4 bytes read to look for the magic are the first group's first
// colours, kept in the group buffer. Fails on a file shorter than the magic, a header cut short
// or a file mark other than 16.
bool color_layout_of(const KissStart& start, GroupBuffer& group_buffer, ColorLayout* layout)
{
    if (start.n < static_cast<size_t>(kiss_magic_size))
        return false;
    if (!has_kiss_magic(start.bytes)) {
        // Headerless: 320 bytes of 12-bit colours; the bytes read stay the first colours'.
        std::memcpy(group_buffer, start.bytes, kiss_magic_size);
        *layout = ColorLayout{12, 16, 10, kiss_magic_size};
        return true;
    }
    KissHeader header{};
    if (parse_kiss_start(start, &header) != Fault::none || header.mark != color_file_mark)
        return false;
    *layout = ColorLayout{header.bits, header.width, header.height, 0};
    return true;
}

// Consumes the bytes of the groups before first, color_bytes a colour, less those already in
// the group buffer; fails when they run out. A header may claim billions of bytes: they are
// read a buffer at a time, so a short file fails at its end.
bool skip_groups(FILE* stream, GroupBuffer& group_buffer, const ColorLayout& layout,
                 int color_bytes, int first)
{
    int64_t left = static_cast<int64_t>(first) * layout.colors * color_bytes - layout.held;
    while (left > 0) {
        const size_t part = left < static_cast<int64_t>(sizeof group_buffer)
                                ? static_cast<size_t>(left)
                                : sizeof group_buffer;
        if (read_block(group_buffer, part, stream) != part)
            return false;
        left -= static_cast<int64_t>(part);
    }
    return true;
}

// Consumes the groups' bytes from group first on, color_bytes a colour, appending their
// colours to the palette. Fails on a group that runs out. The palette holds 256 entries:
// once it is full the rest of the file is neither read nor required.
bool read_groups(FILE* stream, GroupBuffer& group_buffer, const ColorLayout& layout,
                 int color_bytes, int first, Palette* palette)
{
    int held = layout.held;
    if (first > 0) {
        if (!skip_groups(stream, group_buffer, layout, color_bytes, first))
            return false;
        held = 0;
    }
    for (int group = first; group < layout.groups; ++group) {
        const int room = palette_size - palette->count;
        if (room <= 0)
            break;
        const int kept = layout.colors < room ? layout.colors : room;
        const int need = color_bytes * kept - held;
        if (need > 0 && read_block(group_buffer + held, static_cast<size_t>(need), stream) !=
                            static_cast<size_t>(need))
            return false;
        held = 0;
        if (color_bytes == 2)
            expand_rgb12(group_buffer, kept);
        std::memcpy(&palette->entries[palette->count], group_buffer, 3 * static_cast<size_t>(kept));
        palette->count += kept;
    }
    return true;
}

}  // namespace

Fault read_color_file(FILE* stream, Palette* palette, int first_group, long* groups)
{
    KissStart start{};
    read_kiss_start(stream, &start);
    return read_color_file_after(start, stream, palette, first_group, groups);
}

Fault read_color_file_after(const KissStart& start, FILE* stream, Palette* palette, int first_group,
                            long* groups)
{
    uint8_t group_buffer[group_buffer_size];
    ColorLayout layout{};
    if (!color_layout_of(start, group_buffer, &layout))
        return Fault::read;
    const int color_bytes = bytes_per_color(layout.bits);
    if (color_bytes == 0)
        return Fault::read;
    if (groups)
        *groups = layout.groups;
    palette->colors_per_group = layout.colors;
    if (first_group >= layout.groups)
        return Fault::none;
    return read_groups(stream, group_buffer, layout, color_bytes, first_group, palette)
               ? Fault::none
               : Fault::read;
}
