// Writer of KiSS colour files: a palette as one group of 24-bit colours, or any layout a group
// at a time (headered or headerless, 12 or 24 bits, the colours a group and groups given).
#ifndef KISS_COLOR_FILE_WRITER_H
#define KISS_COLOR_FILE_WRITER_H

#include <cstdio>

#include "common/fault.h"
#include "common/palette.h"
#include "kiss/color_file_reader.h"

// Writes every entry of the palette as one group and flushes the stream; Fault::write when
// the stream does not take it whole.
Fault write_color_file(FILE* stream, const Palette& palette);

// Writes the header of a colour file of that layout (its bits, colours a group and groups,
// reserved bytes 0), or nothing for a headerless one. Fault::write when the stream does not
// take it.
Fault write_color_file_start(FILE* stream, const ColorFileLayout& layout);

// Writes n colours in the layout's depth: 3 bytes a colour at 24 bits; 2 at 9 to 16 bits,
// each sample taken to its nearest 4-bit one (nearest_rgb12). The caller writes each group
// whole, colours_per_group of them, and flushes. Fault::write when the stream does not take it.
Fault write_color_entries(FILE* stream, const ColorFileLayout& layout, const Rgb* entries, int n);

// Whether the layout stores colours in 12 bits (2 bytes a colour).
bool stores_12_bits(const ColorFileLayout& layout);

// The colour a 12-bit colour file holds nearest to color: each sample the nearest multiple of
// 17 (the 4-bit sample times 17), so that a colour read from such a file comes back as it was.
Rgb nearest_rgb12(Rgb color);

// Whether a 12-bit colour file holds color exactly.
bool holds_in_12_bits(Rgb color);

#endif
