#include "pixfold/fold.h"

#include <cstring>

#include "kiss/cell_writer.h"

namespace {

// The indices of a row with a transparency mask: 0 for each transparent pixel, entries from 1
// on for the others, which are looked up a span of opaque pixels at a time. Returns n, or the
// position of the first pixel whose colour is new while the palette is full.
long index_masked(Fold* fold, const uint8_t* rgb, const uint8_t* transparent, long n,
                  uint8_t* indices)
{
    long x = 0;
    while (x < n) {
        // The span's end is the next byte of the other value; memchr finds it many at a time.
        const void* other =
            std::memchr(transparent + x, transparent[x] ? 0 : 1, static_cast<size_t>(n - x));
        const long end = other ? static_cast<const uint8_t*>(other) - transparent : n;
        if (transparent[x]) {
            if (fold->entry0_open) {
                fold->index.palette->entries[0] = Rgb{rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]};
                fold->entry0_open = false;
            }
            std::memset(indices + x, 0, static_cast<size_t>(end - x));
        } else {
            const long done = index_pixels(&fold->index, rgb + 3 * x, end - x, indices + x);
            if (done != end - x)
                return x + done;
        }
        x = end;
    }
    return n;
}

// The cell's index for index k of an indexed picture, looked up at its first use (so that new
// colours join the palette in the order pixels show them, as for a picture of colours); -1 when
// the cell has no index for it.
int own_index_of(Fold* fold, int k)
{
    if (fold->own_index[k] >= 0 || !fold->own_aligned)
        return fold->own_index[k];
    const PictureColors& own = *fold->own;
    const Rgb c = own.colors[k];
    const Palette& palette = *fold->index.palette;
    int found = -1;
    if (own.alpha[k] < 128) {
        found = 0;
    } else if (k < fold->aligned_count && k < fold->index.limit &&
               std::memcmp(&palette.entries[k], &c, sizeof c) == 0) {
        found = k;
    } else {
        const uint8_t rgb[3] = {c.red, c.green, c.blue};
        uint8_t index = 0;
        if (index_pixels(&fold->index, rgb, 1, &index) == 1)
            found = index;
    }
    if (found >= 0)
        fold->own_index[k] = static_cast<int16_t>(found);
    return found;
}

// A row of an indexed picture's indices as the cell's; n, or the position of the first pixel
// the cell has no index for.
long index_own(Fold* fold, const uint8_t* own, long n, uint8_t* indices)
{
    for (long x = 0; x < n; ++x) {
        const int index = own_index_of(fold, own[x]);
        if (index < 0)
            return x;
        indices[x] = static_cast<uint8_t>(index);
    }
    return n;
}

// Makes the next row of the cell in its stored form, into stored_row, and points visible at a
// byte a pixel that is 0 where the pixel is transparent.
Fault make_row(Fold* fold, const PictureSource& source, int depth, const uint8_t** visible)
{
    const long width = source.width();
    long done = 0;
    if (fold->own) {
        const uint8_t* own = nullptr;
        if (source.read_index_row(&own) != Fault::none)
            return Fault::pixels;
        done = index_own(fold, own, width, fold->index_row);
    } else if (depth != 32 && source.rgba8_rows()) {
        // Raw RGB_ALPHA of maxval 255 is indexed as read, 4 bytes a pixel, without a mask.
        const uint8_t* rgba = nullptr;
        if (source.read_rgba8_row(&rgba) != Fault::none)
            return Fault::pixels;
        done = index_rgba_pixels(&fold->index, rgba, width, fold->index_row, &fold->entry0_open);
    } else {
        const uint8_t* rgb = nullptr;
        const uint8_t* transparent = nullptr;
        if (source.read_rgb_row(&rgb, &transparent) != Fault::none)
            return Fault::pixels;
        if (depth == 32) {
            const uint8_t* alpha = source.alpha_row();
            put_bgra(rgb, alpha, width, fold->stored_row);
            *visible = alpha;
            return Fault::none;
        }
        done = transparent ? index_masked(fold, rgb, transparent, width, fold->index_row)
                           : index_pixels(&fold->index, rgb, width, fold->index_row);
    }
    if (done != width)
        return Fault::too_many_colors;
    if (depth == 4)
        pack_indices4(fold->index_row, width, fold->stored_row);
    *visible = fold->index_row;
    return Fault::none;
}

// The rows straight to out after the header, as they are made.
Fault write_rows(Fold* fold, const PictureSource& source, int depth, FILE* out)
{
    const long width = source.width();
    if (write_cell_header(out, depth, width, source.height(), 0, 0) != Fault::none)
        return Fault::write;
    const size_t size = cell_row_size(depth, width);
    const uint8_t* row = depth == 8 ? fold->index_row : fold->stored_row;
    for (long y = 0; y < source.height(); ++y) {
        const uint8_t* visible = nullptr;
        if (const Fault fault = make_row(fold, source, depth, &visible); fault != Fault::none)
            return fault;
        if (std::fwrite(row, 1, size, out) != size)
            return Fault::write;
    }
    return Fault::none;
}

// -o: the rows into the spool while the visible box grows, then the header and the box's rows
// to out; nothing reaches it before the whole picture is read.
Fault write_visible_part(Fold* fold, const PictureSource& source, const FoldOptions& options,
                         FILE* spool, FILE* out)
{
    const int depth = options.depth;
    const long width = source.width();
    const long height = source.height();
    const size_t size = cell_row_size(depth, width);
    const uint8_t* row = depth == 8 ? fold->index_row : fold->stored_row;
    start_visible_box(&fold->visible, width);
    for (long y = 0; y < height; ++y) {
        const uint8_t* visible = nullptr;
        if (const Fault fault = make_row(fold, source, depth, &visible); fault != Fault::none)
            return fault;
        note_visible_row(&fold->visible, visible, y);
        if (std::fwrite(row, 1, size, spool) != size)
            return Fault::temporary_file;
    }
    if (std::fflush(spool) != 0)
        return Fault::temporary_file;
    const VisibleBox box = visible_box(fold->visible, width, height);
    if (options.verbose)
        std::fprintf(stderr, "offset: %ld %ld\n", box.left, box.top);
    // Before the header, so that a spool that does not read back leaves standard output empty.
    if (std::fseek(spool, box.top * static_cast<long>(size), SEEK_SET) != 0)
        return Fault::temporary_file;
    if (write_cell_header(out, depth, box.right - box.left, box.bottom - box.top, box.left,
                          box.top) != Fault::none)
        return Fault::write;
    return copy_visible_rows(&fold->visible, spool, box, depth, size, out);
}

}  // namespace

Fault fold_picture(Fold* fold, const PictureSource& source, Palette* palette, bool entry0_given,
                   const FoldOptions& options, FILE* out)
{
    FILE* spool = nullptr;
    if (options.cut_to_visible) {
        // Already unlinked: nothing is left behind, whichever way the run ends.
        spool = std::tmpfile();
        if (!spool)
            return Fault::temporary_file;
        // Large blocks: the whole cell goes out and back through it.
        std::setvbuf(spool, fold->spool_buffer, _IOFBF, sizeof fold->spool_buffer);
    }
    fold->entry0_open = false;
    fold->own = options.depth != 32 ? source.own_palette() : nullptr;
    if (fold->own) {
        // Entry 0 is the picture's, or the align file's: it waits for no pixel.
        fold->aligned_count = palette->count;
        fold->own_aligned = options.aligned;
        if (options.aligned) {
            std::memset(fold->own_index, 0xFF, sizeof fold->own_index);
            if (palette->count == 0 && source.has_alpha()) {
                palette->entries[0] = Rgb{0, 0, 0};
                palette->count = 1;
            }
        } else {
            const int limit = options.depth == 4 ? 16 : palette_size;
            palette->count = fold->own->count;
            for (int k = 0; k < fold->own->count; ++k) {
                palette->entries[k] = fold->own->colors[k];
                fold->own_index[k] = static_cast<int16_t>(k >= limit                  ? -1
                                                          : fold->own->alpha[k] < 128 ? 0
                                                                                      : k);
            }
        }
        start_color_index(&fold->index, palette, source.has_alpha() ? 1 : 0,
                          options.depth == 4 ? 16 : palette_size);
    } else if (options.depth != 32) {
        if (source.has_alpha()) {
            fold->entry0_open = !(palette->count > 0 && entry0_given);
            if (fold->entry0_open)
                palette->entries[0] = Rgb{0, 0, 0};
            if (palette->count == 0)
                palette->count = 1;
        }
        start_color_index(&fold->index, palette, source.has_alpha() ? 1 : 0,
                          options.depth == 4 ? 16 : palette_size);
    }
    const Fault fault = spool ? write_visible_part(fold, source, options, spool, out)
                              : write_rows(fold, source, options.depth, out);
    if (spool)
        std::fclose(spool);
    if (fault != Fault::none)
        return fault;
    if (std::fflush(out) != 0 || std::ferror(out))
        return Fault::write;
    return Fault::none;
}
