// What every fuzz target shares: its input as a read-only stream, and conversions that write
// to a standard output nobody reads.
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

// Standard output caught in memory between catch_stdout and release_stdout, for the targets
// that check what a conversion wrote.
inline FILE* real_stdout = nullptr;
inline FILE* caught_stream = nullptr;
inline char* caught_bytes = nullptr;
inline size_t caught_size = 0;

inline void catch_stdout()
{
    caught_stream = open_memstream(&caught_bytes, &caught_size);
    if (!caught_stream)
        __builtin_trap();
    real_stdout = stdout;
    stdout = caught_stream;
}

inline std::string release_stdout()
{
    stdout = real_stdout;
    std::fclose(caught_stream);
    std::string caught(caught_bytes, caught_size);
    std::free(caught_bytes);
    caught_bytes = nullptr;
    return caught;
}

// Conversions write the picture to standard output: sent to /dev/null once, at start, so that
// neither the fuzzer's output nor its speed suffers from it.
inline void discard_stdout()
{
    if (!std::freopen("/dev/null", "wb", stdout))
        __builtin_trap();
}

#endif
