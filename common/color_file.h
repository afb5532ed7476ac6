// Reader of KiSS colour files, headerless (12-bit) and headered (12- or 24-bit).
#ifndef COMMON_COLOR_FILE_H
#define COMMON_COLOR_FILE_H

#include <cstdint>
#include <cstdio>

// Appends the colours of every group to the palette table; 0 on success, 1 on failure.
uint16_t read_color_file(FILE* stream);

// As read_color_file from group first_group on: the groups before it are read and dropped.
// Sets *groups to the file's number of groups once its header is read; a file that holds
// fewer than first_group + 1 is read no further and gives 0, for the caller to tell apart.
int read_color_file_from(FILE* stream, uint16_t first_group, long* groups);

// Widens n 12-bit packed colours at the start of buffer into n Rgb values in place.
void expand_rgb12(uint8_t* buffer, int n);

#endif
