#include "common/stream_io.h"

#include <sys/stat.h>

#include <cstdlib>

#include "common/platform.h"

namespace {

// Writes of a power of two at such offsets cost the system least.
char stdin_buffer[1 << 16];
char input_buffer[1 << 16];
char stdout_buffer[1 << 17];

}  // namespace

void prepare_standard_streams()
{
    std::setvbuf(stdin, stdin_buffer, _IOFBF, sizeof stdin_buffer);
    std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
}

FILE* open_file(const char* name, bool large_buffer)
{
    FILE* stream = open_for_reading(name);
    // A folder opens for reading on most systems and then fails its first read; it is no file
    // to read, so it fails here, where its message names what was wrong.
    struct stat status;
    if (stream && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(stream);
        return nullptr;
    }
    if (stream && large_buffer)
        std::setvbuf(stream, input_buffer, _IOFBF, sizeof input_buffer);
    return stream;
}

size_t read_block(void* buffer, size_t size, FILE* stream)
{
    if (size == 0)
        return 0;
    return std::fread(buffer, 1, size, stream);
}

int peek_byte(FILE* stream)
{
    const int c = std::getc(stream);
    if (c != EOF)
        std::ungetc(c, stream);
    return c;
}

Fault read_whole_stream(FILE* in, size_t most, unsigned char** bytes, size_t* n)
{
    size_t capacity = size_t(1) << 16;
    size_t used = 0;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    while (buffer) {
        if (used == capacity) {
            if (capacity > most)
                break;
            // Never more than one byte past most: that byte tells a stream too large.
            const size_t larger = capacity <= most / 2 ? capacity * 2 : most + 1;
            auto* grown = static_cast<unsigned char*>(std::realloc(buffer, larger));
            if (!grown)
                break;
            buffer = grown;
            capacity = larger;
        }
        const size_t got = std::fread(buffer + used, 1, capacity - used, in);
        used += got;
        if (got == 0) {
            if (std::ferror(in) || used > most)
                break;
            *bytes = buffer;
            *n = used;
            return Fault::none;
        }
    }
    const bool too_large = buffer && used > most;
    std::free(buffer);
    return too_large ? Fault::too_large : Fault::read;
}
