// Colour lookup of pixfold: the palette index of each colour, new colours appended to the
// palette. The result is that of a first-match search of the palette from entry 0, found
// through a small hash of the entries in step with it.
#ifndef PIXFOLD_COLOR_INDEX_H
#define PIXFOLD_COLOR_INDEX_H

#include <cstdint>

#include "kiss/palette.h"

constexpr int color_slot_bits = 12;  // 4096 slots for at most 256 colours: most probes hit at once
constexpr int color_slot_count = 1 << color_slot_bits;

// The lookup's state for one picture, in step with its palette.
struct ColorIndex {
    Palette* palette;
    int limit;                            // indices the cell can hold: 16 for a 4-bit cell
    uint32_t slot_key[color_slot_count];  // colour | used, or 0 for an empty slot
    uint8_t slot_index[color_slot_count];
    // The slot function's key, new in every run: colours chosen to share a slot under one key
    // spread out under another, so no picture can make every lookup probe the whole table.
    uint32_t slot_multiplier;  // odd
    uint32_t slot_xor;
    int last_index;  // of the last colour looked up, -1 for none yet
    Rgb last_color;
    bool mostly_runs;  // the row indexed last was nearly all runs
};

// Starts the lookup for palette, whose entries from first on it sees (1 keeps entry 0 out of
// it, for the transparent pixels alone); called before the first pixel. Colours get indices
// below limit only (at most palette_size): a new colour once the palette holds limit entries,
// or one found at limit or above, counts as a full palette.
void start_color_index(ColorIndex* index, Palette* palette, int first, int limit);

// The palette indices of n pixels of 3 samples each, into n index bytes: the lowest index of an
// equal colour in the palette, or the colour appended when new. Returns n, or the position of
// the first pixel whose colour is new while the palette is full.
long index_pixels(ColorIndex* index, const uint8_t* rgb, long n, uint8_t* indices);

// The palette indices of n pixels of 4 one-byte samples each, red, green, blue and alpha of
// maxval 255, into n index bytes: 0 for a transparent pixel (alpha below 128), the others as
// index_pixels gives them. While fill_entry0 is set, the first transparent pixel's colour
// becomes entry 0 and clears it. Returns n, or the position of the first opaque pixel whose
// colour is new while the palette is full.
long index_rgba_pixels(ColorIndex* index, const uint8_t* rgba, long n, uint8_t* indices,
                       bool* fill_entry0);

#endif
