// The programs' few stream operations that need more than the standard library gives.
#ifndef COMMON_STREAM_IO_H
#define COMMON_STREAM_IO_H

#include <cstddef>
#include <cstdio>

#include "common/fault.h"

// Gives standard input and output large buffers; called once, before either stream is used.
// (Where a system has a text mode, run_main makes both binary as the program starts.)
void prepare_standard_streams();

// Opens a file for binary reading; nullptr when it cannot be opened or is a folder. With
// large_buffer the stream gets the program's one large input buffer: a single such stream is
// open at a time.
FILE* open_file(const char* name, bool large_buffer);

// Reads up to size bytes; returns how many arrived.
size_t read_block(void* buffer, size_t size, FILE* stream);

// Reads the rest of in into a buffer of malloc's, *bytes of *n bytes, which the caller frees:
// Fault::none; Fault::too_large, with nothing kept, when in holds more than most bytes (it is
// read no further than just past them); Fault::read when in fails or memory is short.
Fault read_whole_stream(FILE* in, size_t most, unsigned char** bytes, size_t* n);

// Flushes out at the end of what was written to it: Fault::write when it did not take
// everything.
inline Fault flush_stream(FILE* out)
{
    return std::fflush(out) == 0 && !std::ferror(out) ? Fault::none : Fault::write;
}

// One byte, or EOF.
inline int read_byte(FILE* stream)
{
    return std::getc(stream);
}

// The next byte without consuming it, or EOF; for telling an input's format by its start.
int peek_byte(FILE* stream);

#endif
