// Writer of the palette table as a headered KiSS colour file of 24-bit colours.
#ifndef PIXFOLD_COLOR_FILE_WRITER_H
#define PIXFOLD_COLOR_FILE_WRITER_H

#include <cstdio>

// Writes every entry of the table as one group and flushes the stream; 0, or 1 on failure.
int write_color_file(FILE* stream);

#endif
