// Reader of KiSS colour files, headerless (12-bit) and headered (12- or 24-bit).
#ifndef KISS_COLOR_FILE_READER_H
#define KISS_COLOR_FILE_READER_H

#include <cstdint>
#include <cstdio>

#include "common/fault.h"
#include "common/palette.h"
#include "kiss/header.h"

// Consumes the colour file from its start and appends the colours of every group from group
// first_group on to the palette, the groups before it read and dropped; sets its
// colors_per_group. Sets *groups (when given) to the file's number of groups once its header
// is read; a file that holds fewer than first_group + 1 is read no further and gives
// Fault::none, for the caller to tell apart. The palette holds 256 entries: once it is full
// the rest of the file is neither read nor required. Fault::read when the header or the
// groups up to the table's end fail to read, or the bits a colour are neither 12 nor 24; the
// entries read before the failure stay.
Fault read_color_file(FILE* stream, Palette* palette, int first_group, long* groups);

// As read_color_file, for a colour file whose start (read_kiss_start) is read already.
Fault read_color_file_after(const KissStart& start, FILE* stream, Palette* palette, int first_group,
                            long* groups);

// Widens n 12-bit packed colours at the start of buffer into n Rgb values in place.
void expand_rgb12(uint8_t* buffer, int n);

#endif
