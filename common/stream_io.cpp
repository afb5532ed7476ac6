#include "stream_io.h"

#include <sys/stat.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Set once the driver has closed standard input; stdin must not be touched after that.
bool stdin_closed = false;

// Writes of a power of two at such offsets cost the system least.
char stdin_buffer[1 << 16];
char input_buffer[1 << 16];
char stdout_buffer[1 << 17];

bool is_closed(const FILE* stream)
{
    return stream == stdin && stdin_closed;
}

}  // namespace

void set_binary_mode(FILE* stream)
{
#ifdef _WIN32
    _setmode(_fileno(stream), _O_BINARY);
#else
    (void)stream;
#endif
}

void buffer_standard_streams()
{
    std::setvbuf(stdin, stdin_buffer, _IOFBF, sizeof stdin_buffer);
    std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
}

FILE* open_file(const char* name)
{
    FILE* stream = std::fopen(name, "rb");
    // A folder opens for reading on most systems and then fails its first read; it is no file
    // to read, so it fails here, where its message names what was wrong.
    struct stat status;
    if (stream && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

FILE* open_input(const char* name)
{
    FILE* stream = open_file(name);
    if (stream)
        std::setvbuf(stream, input_buffer, _IOFBF, sizeof input_buffer);
    return stream;
}

size_t read_block(void* buffer, size_t size, FILE* stream)
{
    if (is_closed(stream) || size == 0)
        return 0;
    return std::fread(buffer, 1, size, stream);
}

int read_byte(FILE* stream)
{
    if (is_closed(stream))
        return EOF;
    return std::getc(stream);
}

int close_stream(FILE* stream)
{
    if (is_closed(stream))
        return EOF;
    if (stream == stdin)
        stdin_closed = true;
    return std::fclose(stream);
}

void reset_stream_io()
{
    stdin_closed = false;
}
