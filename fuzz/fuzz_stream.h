// What every fuzz target shares: its input as a read-only stream, and an output in memory.
#ifndef FUZZ_FUZZ_STREAM_H
#define FUZZ_FUZZ_STREAM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The bytes as a stream for the readers; never null for an empty input.
inline FILE* memory_input(const uint8_t* data, size_t size)
{
    static uint8_t empty[1];
    FILE* stream = fmemopen(size ? const_cast<uint8_t*>(data) : empty, size, "rb");
    if (!stream)
        __builtin_trap();
    return stream;
}

// A stream in memory that a conversion writes to, and what it holds once closed.
struct CaughtOutput {
    FILE* stream;
    char* bytes;
    size_t size;
};

inline void catch_output(CaughtOutput* out)
{
    out->bytes = nullptr;
    out->size = 0;
    out->stream = open_memstream(&out->bytes, &out->size);
    if (!out->stream)
        __builtin_trap();
}

inline std::string release_output(CaughtOutput* out)
{
    std::fclose(out->stream);
    std::string caught(out->bytes, out->size);
    std::free(out->bytes);
    return caught;
}

#endif
