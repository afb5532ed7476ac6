// GIMP palette reader on arbitrary bytes, taking every colour and a few; what it read, written
// as a .gpl and read again, gives the same colours.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_stream.h"
#include "gpl/gpl_reader.h"
#include "gpl/gpl_writer.h"

namespace {

void read_at_most(const uint8_t* data, size_t size, int most)
{
    static GplPalette palette;
    static GplPalette again;
    FILE* stream = memory_input(data, size);
    long line = 0;
    const GplFault fault = read_gpl(stream, most, &palette, &line);
    std::fclose(stream);
    if (palette.count < 0 || palette.count > most || line < 1)
        __builtin_trap();
    // Each colour's line is after the first and after the colour before it.
    for (int i = 0; i < palette.count; ++i)
        if (palette.lines[i] < 2 || palette.lines[i] > line ||
            (i > 0 && palette.lines[i] <= palette.lines[i - 1]))
            __builtin_trap();
    if (fault != GplFault::none)
        return;
    CaughtOutput out{};
    catch_output(&out);
    if (write_gpl(out.stream, "fuzz", "again", palette.entries, palette.count) != Fault::none)
        __builtin_trap();
    const std::string text = release_output(&out);
    FILE* written = memory_input(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (read_gpl(written, most, &again, &line) != GplFault::none || again.count != palette.count ||
        std::memcmp(again.entries, palette.entries, sizeof(Rgb) * palette.count) != 0)
        __builtin_trap();
    std::fclose(written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    read_at_most(data, size, palette_size);
    read_at_most(data, size, 16);
    read_at_most(data, size, 1);
    return 0;
}
