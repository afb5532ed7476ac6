/*
 * Reads KiSS colour files into 8-bit RGB, group by group or whole into a Palette.
 * start_color_file_after settles the layout and the bytes per colour; skip_color_groups and
 * read_color_group then move forward through the stream. In a headerless file the 4 bytes read to
 * look for a header are already colours, so they wait at the front of buffer, counted by held, and
 * both calls take them into account before reading on.
 */
#include "kiss/color_file_reader.h"

#include <cstring>

#include "common/stream_io.h"
#include "kiss/header.h"

namespace {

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
        // Both bytes are copied out before any write, since at i = 0 the output bytes 0 to 2 cover
        // the input bytes 0 and 1.
        const uint8_t red_blue = buffer[2 * i];
        const uint8_t green = buffer[2 * i + 1];
        // Times 17 repeats the 4 bits in both halves, spreading 0 to 15 evenly over 0 to 255: 0xA
        // becomes 0xAA, 15 becomes 255.
        buffer[3 * i] = static_cast<uint8_t>((red_blue >> 4) * 17);
        buffer[3 * i + 1] = static_cast<uint8_t>((green & 0x0F) * 17);
        buffer[3 * i + 2] = static_cast<uint8_t>((red_blue & 0x0F) * 17);
    }
}

Fault start_color_file(ColorFileReader* reader, FILE* stream)
{
    KissStart start{};
    read_kiss_start(stream, &start);
    return start_color_file_after(reader, start, stream);
}

Fault start_color_file_after(ColorFileReader* reader, const KissStart& start, FILE* stream)
{
    reader->stream = stream;
    reader->held = 0;
    if (start.n < static_cast<size_t>(kiss_magic_size))
        return Fault::read;
    if (!has_kiss_magic(start.bytes)) {
        // Headerless: 320 bytes of 12-bit colours; the bytes read stay the first colours'.
        std::memcpy(reader->buffer, start.bytes, kiss_magic_size);
        reader->held = kiss_magic_size;
        reader->layout = headerless_color_layout;
        reader->color_bytes = 2;
        return Fault::none;
    }
    KissHeader header{};
    if (parse_kiss_start(start, &header) != Fault::none || header.mark != color_file_mark)
        return Fault::read;
    reader->layout = ColorFileLayout{true, header.bits, header.width, header.height};
    reader->color_bytes = bytes_per_color(header.bits);
    return reader->color_bytes == 0 ? Fault::read : Fault::none;
}

Fault skip_color_groups(ColorFileReader* reader, long n)
{
    // Widened before multiplying, as long may have 32 bits and the product of three factors could
    // overflow it.
    int64_t left = static_cast<int64_t>(n) * reader->layout.colors_per_group * reader->color_bytes;
    if (left <= 0)
        return Fault::none;
    // The skip ends inside the held bytes: the rest moves to the front, where read_color_group
    // expects it. Skipping 2 bytes of 4 held leaves 2.
    if (left < reader->held) {
        reader->held -= static_cast<int>(left);
        std::memmove(reader->buffer, reader->buffer + left, static_cast<size_t>(reader->held));
        return Fault::none;
    }
    left -= reader->held;
    reader->held = 0;
    // Reads and drops the data in pieces of at most the buffer's size, so the stream need not be
    // seekable.
    while (left > 0) {
        const size_t part = left < static_cast<int64_t>(sizeof reader->buffer)
                                ? static_cast<size_t>(left)
                                : sizeof reader->buffer;
        if (read_block(reader->buffer, part, reader->stream) != part)
            return Fault::read;
        left -= static_cast<int64_t>(part);
    }
    return Fault::none;
}

Fault read_color_group(ColorFileReader* reader, int n, Rgb* entries)
{
    // Held bytes count towards the group: 16 colours of 2 bytes with 4 held need 28 more, read in
    // behind them.
    const int need = reader->color_bytes * n - reader->held;
    if (need > 0 && read_block(reader->buffer + reader->held, static_cast<size_t>(need),
                               reader->stream) != static_cast<size_t>(need))
        return Fault::read;
    reader->held = 0;
    if (reader->color_bytes == 2)
        expand_rgb12(reader->buffer, n);
    // Both forms are now red, green, blue at 3 bytes a colour, and the copy relies on Rgb having
    // just that layout.
    std::memcpy(entries, reader->buffer, 3 * static_cast<size_t>(n));
    return Fault::none;
}

Fault read_color_file(FILE* stream, Palette* palette, int first_group, long* groups)
{
    KissStart start{};
    read_kiss_start(stream, &start);
    return read_color_file_after(start, stream, palette, first_group, groups);
}

// Appends at palette->count, which the caller must have set. The group size, and groups when it is
// not null, are stored before any colour is read, so they hold even if the colours turn out short;
// groups read before a fault stay counted.
Fault read_color_file_after(const KissStart& start, FILE* stream, Palette* palette, int first_group,
                            long* groups)
{
    ColorFileReader reader;
    if (start_color_file_after(&reader, start, stream) != Fault::none)
        return Fault::read;
    const ColorFileLayout& layout = reader.layout;
    if (groups)
        *groups = layout.groups;
    palette->colors_per_group = static_cast<int>(layout.colors_per_group);
    // Starting past the last group is no fault: the palette gains no colours.
    if (first_group >= layout.groups)
        return Fault::none;
    if (skip_color_groups(&reader, first_group) != Fault::none)
        return Fault::read;
    for (long group = first_group; group < layout.groups; ++group) {
        const int room = palette_size - palette->count;
        if (room <= 0)
            break;
        // Only the last group taken can be cut, as with 10 places left for 16 colours. That fills
        // the palette and ends the loop, so the unread tail is never taken for the next group.
        const int kept =
            layout.colors_per_group < room ? static_cast<int>(layout.colors_per_group) : room;
        if (read_color_group(&reader, kept, &palette->entries[palette->count]) != Fault::none)
            return Fault::read;
        palette->count += kept;
    }
    return Fault::none;
}
