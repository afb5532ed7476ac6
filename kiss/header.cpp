/*
 * Converts between the 32 header bytes and KissHeader, and reads a file's start in two steps so
 * that a headerless file loses no more than four bytes from the stream. Those bytes stay in
 * KissStart, whose count n tells the later checks how much of the array is filled.
 */
#include "kiss/header.h"

#include <cstring>

#include "common/stream_io.h"
#include "kiss/le16.h"

static_assert(kiss_y_offset_at + 2 <= kiss_header_size, "the fields lie within the header");

bool has_kiss_magic(const uint8_t* bytes)
{
    return std::memcmp(bytes, "KiSS", kiss_magic_size) == 0;
}

Fault parse_kiss_header(const uint8_t* bytes, KissHeader* header)
{
    if (!has_kiss_magic(bytes))
        return Fault::format;
    *header = KissHeader{bytes[kiss_mark_at],
                         bytes[kiss_bits_at],
                         get_le16(bytes + kiss_width_at),
                         get_le16(bytes + kiss_height_at),
                         get_le16(bytes + kiss_x_offset_at),
                         get_le16(bytes + kiss_y_offset_at)};
    return Fault::none;
}

void put_kiss_header(const KissHeader& header, uint8_t* bytes)
{
    // The writes below skip bytes 6-7 and 16-31, so without this they would keep whatever the
    // caller's array held.
    std::memset(bytes, 0, kiss_header_size);
    std::memcpy(bytes, "KiSS", kiss_magic_size);
    bytes[kiss_mark_at] = header.mark;
    bytes[kiss_bits_at] = header.bits;
    put_le16(bytes + kiss_width_at, header.width);
    put_le16(bytes + kiss_height_at, header.height);
    put_le16(bytes + kiss_x_offset_at, header.x_offset);
    put_le16(bytes + kiss_y_offset_at, header.y_offset);
}

void read_kiss_start(FILE* stream, KissStart* start)
{
    start->n = read_block(start->bytes, kiss_magic_size, stream);
    if (start->n == static_cast<size_t>(kiss_magic_size) && has_kiss_magic(start->bytes))
        start->n +=
            read_block(start->bytes + kiss_magic_size, kiss_header_size - kiss_magic_size, stream);
}

bool kiss_start_has_magic(const KissStart& start)
{
    // The count is tested first, so a start with n = 0 is refused without comparing unfilled
    // bytes.
    return start.n >= static_cast<size_t>(kiss_magic_size) && has_kiss_magic(start.bytes);
}

Fault parse_kiss_start(const KissStart& start, KissHeader* header)
{
    // A start with n = 20 has the magic but is still refused here.
    if (start.n < static_cast<size_t>(kiss_header_size))
        return Fault::format;
    return parse_kiss_header(start.bytes, header);
}
