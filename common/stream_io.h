// The programs' few stream operations that need more than the standard library gives.
#ifndef COMMON_STREAM_IO_H
#define COMMON_STREAM_IO_H

#include <cstddef>
#include <cstdio>

// Switches a standard stream to untranslated mode; nothing to do where there is no text mode.
void set_binary_mode(FILE* stream);

// Gives standard input large buffers and binary mode, and standard output large buffers and,
// when binary_output, binary mode; called once, before either stream is used.
void prepare_standard_streams(bool binary_output);

// Opens a file for binary reading; nullptr when it cannot be opened or is a folder. With
// large_buffer the stream gets the program's one large input buffer: a single such stream is
// open at a time.
FILE* open_file(const char* name, bool large_buffer);

// Reads up to size bytes; returns how many arrived.
size_t read_block(void* buffer, size_t size, FILE* stream);

// One byte, or EOF.
inline int read_byte(FILE* stream)
{
    return std::getc(stream);
}

// The next byte without consuming it, or EOF; for telling an input's format by its start.
int peek_byte(FILE* stream);

// Opens the null device for reading, which reads as empty; nullptr when it does not open.
FILE* open_null_device();

#endif
