// Reader of KiSS colour files, headerless (12-bit) and headered (12- or 24-bit).
#ifndef COMMON_COLOR_FILE_H
#define COMMON_COLOR_FILE_H

#include <cstdint>
#include <cstdio>

// Appends the colours of every group to the palette table; 0 on success, 1 on failure.
uint16_t read_color_file(FILE* stream);

// Widens n 12-bit packed colours at the start of buffer into n Rgb values in place.
void expand_rgb12(uint8_t* buffer, int n);

#endif
