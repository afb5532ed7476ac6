// Streams over bytes in memory, for the readers and writers called in-process: fmemopen and
// open_memstream where the C library has them, a temporary file on Windows.
#ifndef TESTS_BYTE_STREAMS_H
#define TESTS_BYTE_STREAMS_H

#include <cstdio>
#include <string>

// A stream that reads bytes (which must outlive it) from their start; closed with fclose.
FILE* stream_of_bytes(const std::string& bytes);

// A stream to write to; take() closes it and gives every byte written.
class ByteSink {
public:
    ByteSink();
    ~ByteSink();
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;

    FILE* stream() const { return stream_; }
    std::string take();

private:
    FILE* stream_ = nullptr;
    char* buffer_ = nullptr;
    size_t size_ = 0;
};

#endif
