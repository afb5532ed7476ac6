/*
 * Holds the one palette table, zeroed at start and by reset_palette.
 */
#include "palette.h"

#include <cstring>

Rgb palette[palette_size];
int16_t palette_count = 0;
uint16_t colors_per_group = 0;

void reset_palette()
{
    std::memset(palette, 0, sizeof palette);
    palette_count = 0;
    colors_per_group = 0;
}
