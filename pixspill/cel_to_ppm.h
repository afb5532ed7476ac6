// Decoding of KiSS cells and their output as PPM.
#ifndef PIXSPILL_CEL_TO_PPM_H
#define PIXSPILL_CEL_TO_PPM_H

#include <cstdint>
#include <cstdio>

// Reads one cell from stream and writes it to standard output as PPM; 0 on success, 1 on failure.
int convert_cel_to_ppm(FILE* stream);

// Writes n pixels given as palette indices in the current output form; 0, or 1 on a failed write.
int put_pixels(const uint8_t* indices, long n);

// Ends text output with its pending line; 0, or 1 on a failed write.
int flush_text_line();

// Turns the packed 4-bit row at the start of buffer into n one-byte indices in place.
void unpack_nibbles(uint8_t* buffer, int n);

void print_palette_comments();

// Puts the text-output state back to its start values; for fuzz targets and tests.
void reset_renderer();

#endif
