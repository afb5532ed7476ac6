// The programs' few stream operations that need more than the standard library gives.
#ifndef COMMON_STREAM_IO_H
#define COMMON_STREAM_IO_H

#include <cstddef>
#include <cstdio>

// Switches a standard stream to untranslated mode; nothing to do where there is no text mode.
void set_binary_mode(FILE* stream);

// Reads up to size bytes; returns how many arrived. Standard input once closed reads as empty.
size_t read_block(void* buffer, size_t size, FILE* stream);

// One byte, or EOF; standard input once closed reads as empty.
int read_byte(FILE* stream);

// Closes a stream the driver opened or took; standard input stays closed for good.
// Returns 0, or EOF when the close fails.
int close_stream(FILE* stream);

// Opens standard input again for the next conversion; for fuzz targets and tests.
void reset_stream_io();

#endif
