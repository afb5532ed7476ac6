// Reader of GIMP palette files (.gpl), the text palettes that paint programs read and write:
//
//   GIMP Palette
//   Name: day
//   Columns: 16
//   # a comment
//     0   0   0	a name, which may have spaces
//   255 255 255
//
// The first line is "GIMP Palette"; after it, lines that are blank, comments (#), "Name:" or
// "Columns:" are skipped, and every other line is a colour: three samples of 0 to 255 in
// decimal, apart and before by blanks or tabs, then a name or nothing. Lines end in LF or
// CR LF. Memory is fixed: a colour line is read up to gpl_line_size bytes, the rest of it
// being its name.
#ifndef GPL_GPL_READER_H
#define GPL_GPL_READER_H

#include <cstdio>

#include "common/palette.h"

constexpr int gpl_line_size = 1024;

enum class GplFault {
    none,
    no_magic,  // the first line is not "GIMP Palette" (an empty file included)
    line,      // a line that is none of those above
    sample,    // a sample above 255
    too_many,  // a colour past the most the caller takes
    read,      // the stream reported an error
};

// The colours of a .gpl, in order, and the line each was on.
struct GplPalette {
    Rgb entries[palette_size];
    long lines[palette_size];
    int count;
};

// Consumes the .gpl to its end and fills palette with its colours, at most most of them (up
// to palette_size). On a fault, *line is the line it is on (1 for the first); the colours
// read before it stay.
GplFault read_gpl(FILE* stream, int most, GplPalette* palette, long* line);

#endif
