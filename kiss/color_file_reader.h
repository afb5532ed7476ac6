// Reader of KiSS colour files, headerless (12-bit) and headered (12- or 24-bit): the whole
// table at once (read_color_file), or group by group for a program that keeps every group.
#ifndef KISS_COLOR_FILE_READER_H
#define KISS_COLOR_FILE_READER_H

#include <cstdint>
#include <cstdio>

#include "common/fault.h"
#include "common/palette.h"
#include "kiss/header.h"

// A colour file's layout, from its header or the headerless one.
struct ColorFileLayout {
    bool headered;
    int bits;               // a colour, as the header says: 9 to 16 are stored in 2 bytes, 24 in 3
    long colors_per_group;  // up to 65535, as the header claims
    long groups;            // up to 65535
};

// The layout of a file without header: 10 groups of 16 12-bit colours.
constexpr ColorFileLayout headerless_color_layout{false, 12, 16, 10};

// One colour file being read a group at a time; the fields are the reader's own.
struct ColorFileReader {
    FILE* stream;
    ColorFileLayout layout;
    int color_bytes;  // 2 or 3
    int held;         // colour bytes already at the start of buffer
    uint8_t buffer[static_cast<size_t>(palette_size) * 3];
};

// Consumes the magic and, in a headered file, the rest of the header, and sets the reader's
// layout; a file without the magic is headerless, the 4 bytes read to look for it kept as its
// first colours. Fault::read for a file shorter than the magic, a header cut short, a file
// mark other than 16, or bits a colour that are neither 9 to 16 nor 24.
Fault start_color_file(ColorFileReader* reader, FILE* stream);

// As start_color_file, for a colour file whose start (read_kiss_start) is read already: a file
// is read once, so a pipe or FIFO reads as a file does.
Fault start_color_file_after(ColorFileReader* reader, const KissStart& start, FILE* stream);

// Consumes the next n groups' colours without keeping them. A header may claim billions of
// bytes: they are read a buffer at a time, so a short file fails (Fault::read) at its end.
Fault skip_color_groups(ColorFileReader* reader, long n);

// Consumes the first n colours of the next group (n at most its colours and palette_size) and
// writes them, widened to Rgb, to entries. A group read short (n below its colours) is the
// reader's last: its other colours are left unread. Fault::read when the file ends first;
// entries are then left as they were.
Fault read_color_group(ColorFileReader* reader, int n, Rgb* entries);

// Consumes the colour file from its start and appends the colours of every group from group
// first_group on to the palette, the groups before it read and dropped; sets its
// colors_per_group. Sets *groups (when given) to the file's number of groups once its header
// is read; a file that holds fewer than first_group + 1 is read no further and gives
// Fault::none, for the caller to tell apart. The palette holds 256 entries: once it is full
// the rest of the file is neither read nor required. Fault::read when the header or the
// groups up to the table's end fail to read, or the bits a colour are neither 12 nor 24; the
// entries of the groups read before the failure stay.
Fault read_color_file(FILE* stream, Palette* palette, int first_group, long* groups);

// As read_color_file, for a colour file whose start (read_kiss_start) is read already.
Fault read_color_file_after(const KissStart& start, FILE* stream, Palette* palette, int first_group,
                            long* groups);

// Widens n 12-bit packed colours at the start of buffer into n Rgb values in place.
void expand_rgb12(uint8_t* buffer, int n);

#endif
