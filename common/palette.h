// A palette: the colour table of a picture, which its indices name; a colour file fills it for a
// palette cell.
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

// Entries from 0 to count - 1 are filled. colors_per_group is that of the colour file read
// last (up to 65535 as its header claims), 0 before any.
struct Palette {
    Rgb entries[palette_size];
    int count;
    int colors_per_group;
};

#endif
