// Colour lookup: the result of a first-match search of the palette table from entry 0, found
// through a small hash of the entries in step with the table.
#include <cstdint>
#include <cstring>

#include "palette.h"
#include "ppm_to_cel.h"

namespace {

constexpr int slot_bits = 12;  // 4096 slots for at most 256 colours: most probes hit at once
constexpr int slot_count = 1 << slot_bits;
constexpr uint32_t used = 1u << 24;

uint32_t slot_key[slot_count];  // colour | used, or 0 for an empty slot
uint8_t slot_index[slot_count];

int16_t last_index = -1;
Rgb last_color{};
bool mostly_runs = true;  // the row indexed last was nearly all runs

uint32_t key_of(Rgb c)
{
    return used | (static_cast<uint32_t>(c.red) << 16) | (static_cast<uint32_t>(c.green) << 8) |
           c.blue;
}

uint32_t slot_of(uint32_t key)
{
    return (key * 2654435761u) >> (32 - slot_bits);
}

// The slot holding key, or the empty slot where it belongs.
uint32_t find_slot(uint32_t key)
{
    uint32_t s = slot_of(key);
    while (slot_key[s] != 0 && slot_key[s] != key)
        s = (s + 1) & (slot_count - 1);
    return s;
}

bool same(Rgb a, Rgb b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

// Indexes the entries already in the table, lowest index first so that it wins.
void index_palette()
{
    std::memset(slot_key, 0, sizeof slot_key);
    for (int i = 0; i < palette_count; ++i) {
        const uint32_t key = key_of(palette[i]);
        const uint32_t s = find_slot(key);
        if (slot_key[s] == 0) {
            slot_key[s] = key;
            slot_index[s] = static_cast<uint8_t>(i);
        }
    }
}

int color_index(Rgb rgb)
{
    if (last_index != -1 && same(rgb, last_color))
        return last_index;
    const uint32_t key = key_of(rgb);
    const uint32_t s = find_slot(key);
    int index = 0;
    if (slot_key[s] == key) {
        index = slot_index[s];
    } else {
        if (palette_count >= palette_size)
            return -1;
        index = palette_count++;
        palette[index] = rgb;
        slot_key[s] = key;
        slot_index[s] = static_cast<uint8_t>(index);
    }
    last_color = rgb;
    last_index = static_cast<int16_t>(index);
    return index;
}

// The index of a colour, appended when new; -1 when new and the table is full.
inline int lookup(uint32_t key, const uint8_t* rgb)
{
    uint32_t s = slot_of(key);
    if (slot_key[s] != key) {
        s = find_slot(key);
        if (slot_key[s] != key) {
            if (palette_count >= palette_size)
                return -1;
            palette[palette_count] = Rgb{rgb[0], rgb[1], rgb[2]};
            slot_key[s] = key;
            slot_index[s] = static_cast<uint8_t>(palette_count++);
        }
    }
    return slot_index[s];
}

inline uint32_t key_at(const uint8_t* rgb)
{
    return used | (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) |
           rgb[2];
}

long index_pixels(const uint8_t* rgb, long n, uint8_t* indices)
{
    // The cache of color_index, kept in registers for the row; 0 is no key, as keys carry "used".
    uint32_t cached_key = last_index != -1 ? key_of(last_color) : 0;
    int cached = last_index;
    long repeats = 0;  // pixels of the colour of the pixel before
    long x = 0;
    if (mostly_runs) {
        // Long runs: a pixel like the one before needs no lookup.
        for (; x < n; ++x, rgb += 3) {
            if (x > 0 && std::memcmp(rgb, rgb - 3, 3) == 0) {
                ++repeats;
            } else {
                const uint32_t key = key_at(rgb);
                if (key != cached_key) {
                    const int index = lookup(key, rgb);
                    if (index < 0)
                        break;
                    cached = index;
                    cached_key = key;
                }
            }
            indices[x] = static_cast<uint8_t>(cached);
        }
    } else {
        // Colours that change at random would make that test a coin toss for the branch
        // predictor: every pixel is looked up, so each costs the same.
        for (; x < n; ++x, rgb += 3) {
            const uint32_t key = key_at(rgb);
            repeats += key == cached_key;
            const int index = lookup(key, rgb);
            if (index < 0)
                break;
            cached = index;
            cached_key = key;
            indices[x] = static_cast<uint8_t>(index);
        }
    }
    mostly_runs = repeats * 8 >= n * 7;
    if (cached_key != 0) {
        last_color = Rgb{static_cast<uint8_t>(cached_key >> 16),
                         static_cast<uint8_t>(cached_key >> 8), static_cast<uint8_t>(cached_key)};
        last_index = static_cast<int16_t>(cached);
    }
    return x;
}

void reset_indexer()
{
    std::memset(slot_key, 0, sizeof slot_key);
    last_index = -1;
    last_color = Rgb{};
    mostly_runs = true;
}
