// Colour lookup of pixfold: the palette index of each colour, new colours appended to the
// palette. The result is that of a first-match search of the palette from entry 0, found
// through a small hash of the entries in step with it.
#ifndef PIXFOLD_COLOR_INDEX_H
#define PIXFOLD_COLOR_INDEX_H

#include <cstdint>

#include "common/palette.h"

constexpr int color_slot_bits = 12;  // 4096 slots for at most 256 colours: most probes hit at once
constexpr int color_slot_count = 1 << color_slot_bits;
// -m: the nearest entry found for each colour not in the palette, kept so that each distinct
// colour is searched for once. 65536 slots, cleared when three quarters are taken, so a
// picture of up to 49152 such colours searches each once and any picture stays in this memory.
constexpr int snap_slot_bits = 16;
constexpr int snap_slot_count = 1 << snap_slot_bits;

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
    Rgb refused;       // the last new colour that found the palette full
    // -m: a new colour takes the nearest of entries 1 to limit - 1 (never 0, the transparent
    // pixels'), found once and kept in the snap slots; the palette is not added to.
    bool snap;
    // -u: a colour not in the palette is not appended by index_pixels, which stops at it, so
    // that the fold can first see whether the pixel keeps the old cell's index.
    bool defer_new;
    // -u: the indices past the palette's entries that pixels kept, drawn black (nullptr for
    // none): a new colour takes none of them, each becoming a black entry as the palette grows.
    const bool* black_kept;
    long snap_used;
    uint32_t snap_key[snap_slot_count];  // colour | used, or 0 for an empty slot
    uint8_t snap_index[snap_slot_count];
    // Pixels of index_rgba_pixels whose alpha is neither 0 nor 255: made transparent (alpha
    // below 128) and made opaque.
    long partial_transparent;
    long partial_opaque;
};

// Starts the lookup for palette, whose entries from first on it sees (1 keeps entry 0 out of
// it, for the transparent pixels alone); called before the first pixel. Colours get indices
// below limit only (at most palette_size): a new colour once the palette holds limit entries,
// or one found at limit or above, counts as a full palette.
// With snap (-m), a colour not among the entries below limit takes the nearest of entries 1 to
// limit - 1 (distance in RGB, ties to the lower index) and the palette stays as it is.
void start_color_index(ColorIndex* index, Palette* palette, int first, int limit,
                       bool snap = false);

// The entry of entries 1 to end - 1 of palette nearest to colour: the least sum of squared
// differences of red, green and blue, the lowest such index on a tie; -1 when end is below 2.
int nearest_entry(const Palette& palette, int end, Rgb colour);

// The palette indices of n pixels of 3 samples each, into n index bytes: the lowest index of an
// equal colour in the palette, or the colour appended when new. Returns n, or the position of
// the first pixel whose colour is new while the palette is full or defer_new is set.
long index_pixels(ColorIndex* index, const uint8_t* rgb, long n, uint8_t* indices);

// The index of one pixel of 3 samples that index_pixels stopped at: the colour appended when new
// (with snap, the nearest entry), even while defer_new is set; -1 when the palette is full.
int index_new_color(ColorIndex* index, const uint8_t* rgb);

// The palette indices of n pixels of 4 one-byte samples each, red, green, blue and alpha of
// maxval 255, into n index bytes: 0 for a transparent pixel (alpha below 128), the others as
// index_pixels gives them. While fill_entry0 is set, the first transparent pixel's colour
// becomes entry 0 and clears it. Returns n, or the position of the first opaque pixel whose
// colour is new while the palette is full.
long index_rgba_pixels(ColorIndex* index, const uint8_t* rgba, long n, uint8_t* indices,
                       bool* fill_entry0);

#endif
