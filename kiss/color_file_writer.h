// Writer of a palette as a headered KiSS colour file of 24-bit colours.
#ifndef KISS_COLOR_FILE_WRITER_H
#define KISS_COLOR_FILE_WRITER_H

#include <cstdio>

#include "common/fault.h"
#include "common/palette.h"

// Writes every entry of the palette as one group and flushes the stream; Fault::write when
// the stream does not take it whole.
Fault write_color_file(FILE* stream, const Palette& palette);

#endif
