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

// The start of a file as read to tell what it is: its first kiss_magic_size bytes and, when
// they are the magic, the rest of the header, as far as the file goes. A file is read once: a
// reader given the start goes on from there (a pipe or FIFO cannot be read again).
struct KissStart {
    uint8_t bytes[kiss_header_size];
    size_t n;
};

// Consumes the start of a file into start: kiss_magic_size bytes, and the rest of a header
// after the magic; fewer when the file ends first.
void read_kiss_start(FILE* stream, KissStart* start);

// Whether the start holds the magic; when it does, the fields of a whole header into header
// (Fault::format when the header is cut short).
bool kiss_start_has_magic(const KissStart& start);
Fault parse_kiss_start(const KissStart& start, KissHeader* header);

#endif
