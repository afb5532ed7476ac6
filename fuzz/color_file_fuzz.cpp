// Colour-file reader on arbitrary bytes, into a table that is empty or already part filled.
#include <cstddef>
#include <cstdint>

#include "color_file.h"
#include "fuzz_stream.h"
#include "palette.h"
#include "stream_io.h"

namespace {

void read_into_table(const uint8_t* data, size_t size, int16_t filled)
{
    reset_palette();
    reset_stream_io();
    palette_count = filled;
    FILE* stream = memory_input(data, size);
    read_color_file(stream);
    std::fclose(stream);
    // The table holds 256 entries whatever the file claims.
    if (palette_count < filled || palette_count > palette_size)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    read_into_table(data, size, 0);
    read_into_table(data, size, 250);  // as after colour hints or an earlier file
    return 0;
}
