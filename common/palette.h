// The one palette table of each program.
#ifndef COMMON_PALETTE_H
#define COMMON_PALETTE_H

#include <cstdint>

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

static_assert(sizeof(Rgb) == 3, "colours are stored and written as 3 bytes each");

constexpr int palette_size = 256;

extern Rgb palette[palette_size];
extern int16_t palette_count;      // entries filled, from 0
extern uint16_t colors_per_group;  // of the colour file read last

// Puts the table back to its start values; for fuzz targets and tests.
void reset_palette();

#endif
