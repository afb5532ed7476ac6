// Colour-file reader on arbitrary bytes, into a table that is empty or already part filled,
// from group 0 and from a later group; and group by group.
#include <cstddef>
#include <cstdint>

#include "fuzz_stream.h"
#include "kiss/color_file_reader.h"

namespace {

void read_into_table(const uint8_t* data, size_t size, int filled, int group)
{
    Palette palette{};
    palette.count = filled;
    FILE* stream = memory_input(data, size);
    long groups = -1;
    const Fault status = read_color_file(stream, &palette, group, &groups);
    std::fclose(stream);
    // A file that reads tells its number of groups; a 16-bit field holds it.
    if (status == Fault::none && (groups < 0 || groups > 65535))
        __builtin_trap();
    // The table holds 256 entries whatever the file claims.
    if (palette.count < filled || palette.count > palette_size)
        __builtin_trap();
}

// Every group in turn, as pixpal reads a file: each read whole, the reader's held bytes never
// past its buffer.
void read_group_by_group(const uint8_t* data, size_t size)
{
    static ColorFileReader reader;
    static Rgb entries[palette_size];
    FILE* stream = memory_input(data, size);
    if (start_color_file(&reader, stream) == Fault::none &&
        reader.layout.colors_per_group <= palette_size)
        for (long g = 0; g < reader.layout.groups; ++g)
            if (read_color_group(&reader, static_cast<int>(reader.layout.colors_per_group),
                                 entries) != Fault::none)
                break;
    if (reader.held < 0 || reader.held > static_cast<int>(sizeof reader.buffer))
        __builtin_trap();
    std::fclose(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    read_into_table(data, size, 0, 0);
    read_into_table(data, size, 250, 0);  // as after colour hints or an earlier file
    // A group taken from the last byte, so that groups past the first are skipped too.
    read_into_table(data, size, 0, size > 0 ? data[size - 1] % 12 : 1);
    read_group_by_group(data, size);
    return 0;
}
