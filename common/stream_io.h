// The programs' few stream operations that need more than the standard library gives.
#ifndef COMMON_STREAM_IO_H
#define COMMON_STREAM_IO_H

#include <cstddef>
#include <cstdio>

// Switches a standard stream to untranslated mode; nothing to do where there is no text mode.
void set_binary_mode(FILE* stream);

// Gives standard input and output large buffers, so rows reach the system in large blocks;
// called once, before either stream is used.
void buffer_standard_streams();

// Opens a file for binary reading; nullptr when it cannot be opened or is a folder.
FILE* open_file(const char* name);

// Opens the picture to convert as open_file does, with a large buffer; nullptr on failure.
// The buffer is the program's one: a single such stream is open at a time.
FILE* open_input(const char* name);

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
