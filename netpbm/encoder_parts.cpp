/*
 * Writes the text that opens an encoder's header and builds the table entries that let two 4-bit
 * pixels go out in one 8-byte copy.
 */
#include "netpbm/encoder_parts.h"

namespace netpbm {

const uint8_t zero_indices[max_row] = {};

void print_format_and_palette(FILE* out, const char* format, const Palette* palette)
{
    std::fprintf(out, "%s\n", format);
    if (!palette)
        return;
    const int count =
        palette->colors_per_group < palette_size ? palette->colors_per_group : palette_size;
    for (int i = 0; i < count; ++i) {
        const Rgb& c = palette->entries[i];
        std::fprintf(out, "# color:%d %d %d %d\n", i, c.red, c.green, c.blue);
    }
}

uint64_t pair_of(const uint32_t* entries, int k, int size)
{
    uint8_t two[12] = {};
    std::memcpy(two, &entries[k >> 4], 4);
    // At size 3 this overwrites the first entry's fourth byte, so the pixels adjoin: k = 0x2A
    // gives entry 2, then entry 10.
    std::memcpy(two + size, &entries[k & 0x0F], 4);
    uint64_t pair = 0;
    std::memcpy(&pair, two, sizeof pair);
    return pair;
}

}  // namespace netpbm
