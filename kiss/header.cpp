/*
 * Converts between the 32 header bytes and a KissHeader, using one set of field offsets for both
 * directions. Reading is split in two, because callers look at the first four bytes to tell a
 * headered file from a headerless one.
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
    // Clearing must come first, since the writes below leave bytes 6, 7 and 16 to 31 untouched.
    std::memset(bytes, 0, kiss_header_size);
    std::memcpy(bytes, "KiSS", kiss_magic_size);
    bytes[kiss_mark_at] = header.mark;
    bytes[kiss_bits_at] = header.bits;
    put_le16(bytes + kiss_width_at, header.width);
    put_le16(bytes + kiss_height_at, header.height);
    put_le16(bytes + kiss_x_offset_at, header.x_offset);
    put_le16(bytes + kiss_y_offset_at, header.y_offset);
}

Fault read_kiss_header_rest(FILE* stream, uint8_t* bytes, KissHeader* header)
{
    constexpr size_t rest = kiss_header_size - kiss_magic_size;
    // Reads in behind the magic, so that the parser sees all 32 bytes in one piece.
    if (read_block(bytes + kiss_magic_size, rest, stream) != rest)
        return Fault::format;
    return parse_kiss_header(bytes, header);
}
