// What every fuzz target shares: its input as a read-only stream, and conversions that write
// to a standard output nobody reads.
#ifndef FUZZ_FUZZ_STREAM_H
#define FUZZ_FUZZ_STREAM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The bytes as a stream for the readers; never null for an empty input.
inline FILE* open_input(const uint8_t* data, size_t size)
{
    static uint8_t empty[1];
    FILE* stream = fmemopen(size ? const_cast<uint8_t*>(data) : empty, size, "rb");
    if (!stream)
        __builtin_trap();
    return stream;
}

// Conversions write the picture to standard output: sent to /dev/null once, at start, so that
// neither the fuzzer's output nor its speed suffers from it.
inline void discard_stdout()
{
    if (!std::freopen("/dev/null", "wb", stdout))
        __builtin_trap();
}

#endif
