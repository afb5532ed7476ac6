#include "pixfold/color_index.h"

#include <cstdint>
#include <cstring>
#include <ctime>

#include "common/platform.h"

namespace {

constexpr int slot_bits = color_slot_bits;
constexpr int slot_count = color_slot_count;
constexpr uint32_t used = 1u << 24;

uint32_t key_of(uint8_t red, uint8_t green, uint8_t blue)
{
    return used | (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue;
}

uint32_t key_of(Rgb c)
{
    return key_of(c.red, c.green, c.blue);
}

Rgb color_of(uint32_t key)
{
    return Rgb{static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8),
               static_cast<uint8_t>(key)};
}

// Draws the slot function's key, from the system's random source where there is one;
// consumes nothing and cannot fail (without a random source the clock has to do).
void key_slots(ColorIndex* index)
{
    uint32_t random[2] = {0, 0};
    if (!random_bytes(random, sizeof random)) {
        const uint32_t now = static_cast<uint32_t>(std::time(nullptr)) ^
                             static_cast<uint32_t>(std::clock()) ^
                             static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&random));
        random[0] = now * 2654435761u;
        random[1] = now * 2246822519u;
    }
    index->slot_multiplier = random[0] | 1u;
    index->slot_xor = random[1];
}

// Multiply-shift: for a random odd multiplier two keys share a slot with a chance of about
// 2 in slot_count, whichever keys they are.
uint32_t slot_of(const ColorIndex& index, uint32_t key)
{
    return ((key ^ index.slot_xor) * index.slot_multiplier) >> (32 - slot_bits);
}

// The slot holding key, or the empty slot where it belongs.
uint32_t find_slot(const ColorIndex& index, uint32_t key)
{
    uint32_t s = slot_of(index, key);
    while (index.slot_key[s] != 0 && index.slot_key[s] != key)
        s = (s + 1) & (slot_count - 1);
    return s;
}

// -m: the nearest entry to the colour of key, from the snap slots or searched once and kept
// there; -1 when there is no entry to snap to.
int snapped(ColorIndex* index, uint32_t key)
{
    const auto slot_of_snap = [index](uint32_t k) {
        return ((k ^ index->slot_xor) * index->slot_multiplier) >> (32 - snap_slot_bits);
    };
    uint32_t s = slot_of_snap(key);
    while (index->snap_key[s] != 0 && index->snap_key[s] != key)
        s = (s + 1) & (snap_slot_count - 1);
    if (index->snap_key[s] == key)
        return index->snap_index[s];
    const int found = nearest_entry(*index->palette, index->limit, color_of(key));
    if (found < 0)
        return -1;
    if (index->snap_used >= static_cast<long>(snap_slot_count) / 4 * 3) {
        std::memset(index->snap_key, 0, sizeof index->snap_key);
        index->snap_used = 0;
        s = slot_of_snap(key);
    }
    index->snap_key[s] = key;
    index->snap_index[s] = static_cast<uint8_t>(found);
    ++index->snap_used;
    return found;
}

int lookup_new(ColorIndex* index, uint32_t key, uint32_t s);

// lookup_new where the next free index is one a pixel kept in black: each such index becomes a
// black entry (black's index, where black has none lower), then key is looked up again.
int lookup_past_black(ColorIndex* index, uint32_t key)
{
    Palette& palette = *index->palette;
    const uint32_t black = key_of(0, 0, 0);
    while (palette.count < index->limit && index->black_kept[palette.count]) {
        const uint32_t s = find_slot(*index, black);
        if (index->slot_key[s] == 0) {
            index->slot_key[s] = black;
            index->slot_index[s] = static_cast<uint8_t>(palette.count);
        }
        palette.entries[palette.count++] = Rgb{0, 0, 0};
    }
    const uint32_t s = find_slot(*index, key);
    return index->slot_key[s] == key ? index->slot_index[s] : lookup_new(index, key, s);
}

// The index of key, not in the slots, whose empty slot is s: appended (with -m, snapped); -1
// when the palette is full, or when its index is one the cell cannot hold (the colour is then
// kept as the refused one). Kept out of the
// lookup, which every pixel inlines: with this path inside, the lookup became a call a pixel
// and the plain run of random colours took 1.7 times the instructions.
__attribute__((noinline)) int lookup_new(ColorIndex* index, uint32_t key, uint32_t s)
{
    if (index->defer_new)
        return -1;
    if (index->snap)
        return snapped(index, key);
    Palette& palette = *index->palette;
    if (index->black_kept && palette.count < index->limit && index->black_kept[palette.count])
        return lookup_past_black(index, key);
    if (palette.count >= index->limit) {
        index->refused = color_of(key);
        return -1;
    }
    palette.entries[palette.count] = color_of(key);
    index->slot_key[s] = key;
    index->slot_index[s] = static_cast<uint8_t>(palette.count++);
    return index->slot_index[s];
}

// The index of the colour that key stands for, appended when new (with -m, snapped); -1 when
// new and the palette is full, or when its index is one the cell cannot hold.
inline int lookup(ColorIndex* index, uint32_t key)
{
    const uint32_t s = find_slot(*index, key);
    if (index->slot_key[s] != key)
        return lookup_new(index, key, s);
    return index->slot_index[s];
}

}  // namespace

int nearest_entry(const Palette& palette, int end, Rgb colour)
{
    int best = -1;
    long best_distance = 0;
    for (int i = 1; i < end; ++i) {
        const Rgb& e = palette.entries[i];
        const long red = e.red - colour.red;
        const long green = e.green - colour.green;
        const long blue = e.blue - colour.blue;
        const long distance = red * red + green * green + blue * blue;
        if (best < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

// Indexes the entries already in the palette from first on, lowest index first so that it
// wins. Entries at or past the limit are left out: a colour held only there is then new, and
// the palette, which holds that entry, has no room for it, so such a pixel fails as a new
// colour does, and the lookup needs no second test.
void start_color_index(ColorIndex* index, Palette* palette, int first, int limit, bool snap)
{
    index->palette = palette;
    index->limit = limit < palette->count || !snap ? limit : palette->count;
    index->snap = snap;
    index->defer_new = false;
    index->black_kept = nullptr;
    index->snap_used = 0;
    index->partial_transparent = 0;
    index->partial_opaque = 0;
    if (snap)
        std::memset(index->snap_key, 0, sizeof index->snap_key);
    index->last_index = -1;
    index->last_color = Rgb{};
    index->mostly_runs = true;
    index->refused = Rgb{};
    key_slots(index);
    std::memset(index->slot_key, 0, sizeof index->slot_key);
    const int indexed = palette->count < index->limit ? palette->count : index->limit;
    for (int i = first; i < indexed; ++i) {
        const uint32_t key = key_of(palette->entries[i]);
        const uint32_t s = find_slot(*index, key);
        if (index->slot_key[s] == 0) {
            index->slot_key[s] = key;
            index->slot_index[s] = static_cast<uint8_t>(i);
        }
    }
}

namespace {

// How many pixels of pixel_bytes bytes from first on, at most n, repeat the pixel before first
// each (alpha, where there is one, compared with the colour); 16 at a time as words in a run.
template <int pixel_bytes> long repeats_from(const uint8_t* first, long n)
{
    constexpr int block = 16 * pixel_bytes;
    long k = 0;
    for (; k + 16 <= n; k += 16) {
        const uint8_t* p = first + pixel_bytes * k;
        uint64_t diff = 0;
        for (int i = 0; i < block; i += 8) {
            uint64_t now = 0;
            uint64_t before = 0;
            std::memcpy(&now, p + i, 8);
            std::memcpy(&before, p + i - pixel_bytes, 8);
            diff |= now ^ before;
        }
        if (diff != 0)
            break;
    }
    // The first pixel that differs, once a run; a byte is like the one a pixel before until it.
    const uint8_t* p = first + pixel_bytes * k;
    const uint8_t* end = first + pixel_bytes * n;
    while (p < end && p[0] == p[-pixel_bytes])
        ++p;
    return (p - first) / pixel_bytes;
}

}  // namespace

long index_pixels(ColorIndex* index, const uint8_t* rgb, long n, uint8_t* indices)
{
    // The one-entry cache, kept in registers for the row; 0 is no key, as keys carry "used".
    uint32_t cached_key = index->last_index != -1 ? key_of(index->last_color) : 0;
    int cached = index->last_index;
    long repeats = 0;  // pixels of the colour of the pixel before
    long x = 0;
    if (index->mostly_runs) {
        // Long runs: the pixels like the one before need no lookup, and get its index at once.
        while (x < n) {
            const uint32_t key = key_of(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
            if (key != cached_key) {
                const int found = lookup(index, key);
                if (found < 0)
                    break;
                cached = found;
                cached_key = key;
            }
            indices[x++] = static_cast<uint8_t>(cached);
            const long run = repeats_from<3>(rgb + 3 * x, n - x);
            std::memset(indices + x, cached, static_cast<size_t>(run));
            x += run;
            repeats += run;
        }
    } else {
        // Colours that change at random: every pixel is looked up, so each costs the same.
        for (; x < n; ++x, rgb += 3) {
            const uint32_t key = key_of(rgb[0], rgb[1], rgb[2]);
            repeats += key == cached_key;
            const int found = lookup(index, key);
            if (found < 0)
                break;
            cached = found;
            cached_key = key;
            indices[x] = static_cast<uint8_t>(found);
        }
    }
    index->mostly_runs = repeats * 8 >= n * 7;
    if (cached_key != 0) {
        index->last_color = color_of(cached_key);
        index->last_index = cached;
    }
    return x;
}

int index_new_color(ColorIndex* index, const uint8_t* rgb)
{
    const bool defer = index->defer_new;
    index->defer_new = false;
    const int found = lookup(index, key_of(rgb[0], rgb[1], rgb[2]));
    index->defer_new = defer;
    return found;
}

// One pass over the pixels as read: the run test compares all 4 bytes, alpha with the colour,
// so a pixel like the one before has its index, transparent or not, and only a pixel that
// differs is tested for alpha and looked up.
long index_rgba_pixels(ColorIndex* index, const uint8_t* rgba, long n, uint8_t* indices,
                       bool* fill_entry0)
{
    uint32_t cached_key = index->last_index != -1 ? key_of(index->last_color) : 0;
    int cached = index->last_index;
    const bool runs = index->mostly_runs;
    long repeats = 0;
    long x = 0;
    long partial_transparent = 0;
    long partial_opaque = 0;
    for (; x < n; ++x) {
        const uint8_t* p = rgba + 4 * x;
        const bool partial = static_cast<uint8_t>(p[3] - 1) < 254;
        int found = 0;
        if (p[3] < 128) {
            if (*fill_entry0) {
                index->palette->entries[0] = Rgb{p[0], p[1], p[2]};
                *fill_entry0 = false;
            }
        } else {
            const uint32_t key = key_of(p[0], p[1], p[2]);
            if (key != cached_key) {
                found = lookup(index, key);
                if (found < 0)
                    break;
                cached = found;
                cached_key = key;
            }
            found = cached;
        }
        indices[x] = static_cast<uint8_t>(found);
        long same = 1;  // this pixel and the run of it that follows
        if (runs) {
            const long run = repeats_from<4>(p + 4, n - x - 1);
            std::memset(indices + x + 1, found, static_cast<size_t>(run));
            x += run;
            repeats += run;
            same += run;
        } else {
            repeats += x > 0 && std::memcmp(p, p - 4, 4) == 0;
        }
        if (partial)
            (p[3] < 128 ? partial_transparent : partial_opaque) += same;
    }
    index->partial_transparent += partial_transparent;
    index->partial_opaque += partial_opaque;
    index->mostly_runs = repeats * 8 >= n * 7;
    if (cached_key != 0) {
        index->last_color = color_of(cached_key);
        index->last_index = cached;
    }
    return x;
}
