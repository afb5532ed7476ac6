/*
 * Carries the unchanged pixels of an old cell over into the cell being folded from a picture, one
 * row at a time. old_frame first places the old cell in the picture, and start_old_cell must run
 * before read_old_row, which hands out the rows in order. Palette rows then go through
 * keep_old_indices or old_index_kept, which both decide by draws_as and so share the black_kept
 * marks; 32-bit rows go through keep_old_pixels, working on the stored bytes.
 */
#include "pixfold/touch_up.h"

#include <cstring>

Fault old_frame(long width, long height, const CellHeader& cell, int depth, Frame* frame)
{
    long left = 0;
    long top = 0;
    // A 10 x 20 cell at offset 3, 4 fits a 13 x 24 picture with left 3 and top 4, or a 10 x 20
    // picture with both 0.
    if (width == cell.x_offset + cell.width && height == cell.y_offset + cell.height) {
        left = cell.x_offset;
        top = cell.y_offset;
    } else if (width != cell.width || height != cell.height) {
        return Fault::wrong_size;
    }
    // The old layout, the mark too, while the depth is the old one.
    const int mark = depth == cell.bits ? cell.mark : -1;
    *frame = Frame{left, top, cell.width, cell.height, cell.x_offset, cell.y_offset, mark};
    return Fault::none;
}

void start_old_cell(OldCell* old, const Palette* palette, int depth)
{
    old->palette = palette;
    std::memset(old->black_kept, 0, sizeof old->black_kept);
    // A copy: entry 0 must have its colour by now, as a later change to the palette does not reach
    // it.
    old->margin_color = depth == 32 ? Rgb{0, 0, 0} : palette->entries[0];
    start_cell_rows(&old->reader, old->in, old->cell, false);
}

Fault read_old_row(OldCell* old, const uint8_t** pixels)
{
    CellRow row{};
    if (next_cell_row(&old->reader, &row) != Fault::none)
        return Fault::short_cell;
    *pixels = row.pixels;
    if (row.form == CellPixels::packed4) {
        unpack_indices4(row.pixels, row.n, old->indices);
        *pixels = old->indices;
    }
    return Fault::none;
}

bool draws_as(OldCell* old, int o, const uint8_t* p)
{
    const Palette& palette = *old->palette;
    // The count is read at each call because the palette grows. With 5 entries, index 9 matches a
    // black pixel and is marked, so a call that returns true can change state.
    if (o >= palette.count) {
        if ((p[0] | p[1] | p[2]) != 0)
            return false;
        old->black_kept[o] = true;
        return true;
    }
    const Rgb& c = palette.entries[o];
    return p[0] == c.red && p[1] == c.green && p[2] == c.blue;
}

void keep_old_indices(OldCell* old, const uint8_t* old_row, const uint8_t* rgb,
                      const uint8_t* transparent, long n, int limit, uint8_t* indices)
{
    // An unchanged row, the common case, at the speed of a compare.
    if (std::memcmp(old_row, indices, static_cast<size_t>(n)) == 0)
        return;
    for (long x = 0; x < n; ++x) {
        // Most pixels already have the old index: eight at a time pass.
        if (x + 8 <= n) {
            uint64_t a = 0;
            uint64_t b = 0;
            std::memcpy(&a, old_row + x, 8);
            std::memcpy(&b, indices + x, 8);
            if (a == b) {
                // With the loop's own step this advances 8; after a mismatch x moves on by one
                // pixel and the compare is tried again from there.
                x += 7;
                continue;
            }
        }
        const int o = old_row[x];
        // These tests come before draws_as, so that an index that is not kept leaves no black_kept
        // mark.
        if (o == indices[x] || o >= limit || (transparent && (transparent[x] || o == 0)))
            continue;
        if (draws_as(old, o, rgb + 3 * x))
            indices[x] = static_cast<uint8_t>(o);
    }
}

int old_index_kept(const OldRow& row, long x, const uint8_t* rgb)
{
    if (!row.old || x < row.left || x >= row.left + row.width)
        return -1;
    const int o = row.indices[x - row.left];
    if (o >= row.limit || (row.alpha && o == 0))
        return -1;
    return draws_as(row.old, o, rgb) ? o : -1;
}

long keep_old_pixels(const uint8_t* old_row, long n, bool alpha, uint8_t* pixels)
{
    // Alpha 0 less 1 wraps to 255 and 255 gives 254, so the test below 254 counts just 1 to 254.
    long lost = 0;
    for (long x = 0; x < n; ++x, old_row += 4, pixels += 4) {
        const bool same_color =
            old_row[0] == pixels[0] && old_row[1] == pixels[1] && old_row[2] == pixels[2];
        if ((same_color && (!alpha || old_row[3] == pixels[3])) ||
            (alpha && old_row[3] == 0 && pixels[3] == 0))
            std::memcpy(pixels, old_row, 4);
        else if (!alpha && static_cast<uint8_t>(old_row[3] - 1) < 254)
            ++lost;
    }
    return lost;
}

void drop_drawn_margin(uint8_t* stored, long n, long left, long right, uint8_t* alpha)
{
    for (long x = 0; x < n; ++x, stored += 4) {
        // With left equal to right, every column counts as outside.
        if ((x < left || x >= right) && (stored[0] | stored[1] | stored[2]) == 0)
            stored[3] = 0;
        alpha[x] = stored[3];
    }
}

long first_outside(const OldCell& old, const uint8_t* rgb, const uint8_t* transparent,
                   const uint8_t* stored, int depth, bool alpha, long to)
{
    for (long x = 0; x < to; ++x) {
        if (depth != 32) {
            if (transparent ? transparent[x] == 0
                            : std::memcmp(rgb + 3 * x, &old.margin_color, 3) != 0)
                return x;
            continue;
        }
        const uint8_t* p = stored + 4 * x;
        if (alpha ? p[3] != 0 : (p[0] | p[1] | p[2]) != 0)
            return x;
    }
    return to;
}
