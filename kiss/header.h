// The 32-byte header that starts a headered KiSS colour file or cell.
#ifndef KISS_HEADER_H
#define KISS_HEADER_H

#include <cstdint>
#include <cstdio>

#include "common/fault.h"

constexpr int kiss_header_size = 32;
constexpr int kiss_magic_size = 4;  // "KiSS"; a file that does not start with it has no header

// File marks: what kind of file the header starts.
constexpr uint8_t color_file_mark = 16;
constexpr uint8_t cell_file_mark = 32;    // cells of 4 or 8 bits a pixel
constexpr uint8_t cell32_file_mark = 33;  // cells of 32-bit pixels

// Field offsets. Bytes 6-7 and from 16 on are reserved: written as 0, never read.
constexpr int kiss_mark_at = 4;
constexpr int kiss_bits_at = 5;       // bits a colour or a pixel
constexpr int kiss_width_at = 8;      // a colour file's colours a group
constexpr int kiss_height_at = 10;    // a colour file's number of groups
constexpr int kiss_x_offset_at = 12;  // cells only, as is the y offset
constexpr int kiss_y_offset_at = 14;

// The fields, with the names they have in a cell; a colour file keeps its colours a group in
// width and its number of groups in height, and has no offsets.
struct KissHeader {
    uint8_t mark;
    uint8_t bits;
    uint16_t width;
    uint16_t height;
    uint16_t x_offset;
    uint16_t y_offset;
};

// Whether the kiss_magic_size bytes at the start of bytes are the magic.
bool has_kiss_magic(const uint8_t* bytes);

// Consumes nothing: takes the fields from 32 header bytes; Fault::format when they do not
// start with the magic. The file mark is the caller's to check.
Fault parse_kiss_header(const uint8_t* bytes, KissHeader* header);

// Writes the magic, the fields and zero reserved bytes into 32 bytes.
void put_kiss_header(const KissHeader& header, uint8_t* bytes);

// For a file whose first kiss_magic_size bytes, already read into bytes, are the magic:
// consumes the rest of the header into bytes and parses it; Fault::format when it is cut short.
Fault read_kiss_header_rest(FILE* stream, uint8_t* bytes, KissHeader* header);

#endif
