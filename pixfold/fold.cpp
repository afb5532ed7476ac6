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
    if (fold->own_index[k] != own_index_unknown)
        return fold->own_index[k];
    const PictureColors& own = *fold->own;
    const Rgb c = own.colors[k];
    const Palette& palette = *fold->index.palette;
    int found = -1;
    if (own.alpha[k] < 128) {
        found = 0;
    } else if (k >= fold->own_first && k < fold->aligned_count && k < fold->index.limit &&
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

// An indexed picture's row: its pixels' colours and transparency from its palette, for -u to
// compare, and the pixels of entries of partial alpha counted.
void spread_own(Fold* fold, const uint8_t* own, long n, bool keep_rgb)
{
    const PictureColors& palette = *fold->own;
    for (long x = 0; keep_rgb && x < n; ++x) {
        const Rgb& c = palette.colors[own[x]];
        fold->own_rgb[3 * x] = c.red;
        fold->own_rgb[3 * x + 1] = c.green;
        fold->own_rgb[3 * x + 2] = c.blue;
        fold->own_transparent[x] = palette.alpha[own[x]] < 128;
    }
    for (long x = 0; fold->own_partial && x < n; ++x) {
        const uint8_t a = palette.alpha[own[x]];
        if (static_cast<uint8_t>(a - 1) < 254)
            ++(a < 128 ? fold->partial_transparent : fold->partial_opaque);
    }
}

// Counts the pixels of a row whose alpha, scaled to 0..255, is neither 0 nor 255, as the mask
// made them transparent or opaque: what a palette cell cannot keep.
void count_partial_alpha(Fold* fold, const uint8_t* alpha, const uint8_t* transparent, long n)
{
    for (long x = 0; x < n; ++x)
        if (static_cast<uint8_t>(alpha[x] - 1) < 254)
            ++(transparent[x] ? fold->partial_transparent : fold->partial_opaque);
}

// One row of the picture as read, and what pixfold made of it, the whole width: indices in
// index_row, or 32-bit pixels in stored_row.
struct PictureRow {
    const uint8_t* rgb;          // nullptr for a row read as RGBA
    const uint8_t* transparent;  // nullptr without alpha
    const uint8_t* visible;      // a byte a pixel, 0 where the pixel is transparent
};

// Makes the next row of the picture in index_row (4 and 8 bits) or stored_row (32 bits).
// With keep_rgb the row is read as RGB, so that its colours can be compared afterwards.
Fault make_row(Fold* fold, const PictureSource& source, const PictureInfo& picture, int depth,
               bool keep_rgb, PictureRow* row)
{
    const long width = picture.width;
    long done = 0;
    *row = PictureRow{nullptr, nullptr, fold->index_row};
    if (fold->own) {
        const uint8_t* own = nullptr;
        if (source.read_index_row(&own) != Fault::none)
            return Fault::pixels;
        spread_own(fold, own, width, keep_rgb);
        if (keep_rgb) {
            row->rgb = fold->own_rgb;
            row->transparent = picture.alpha ? fold->own_transparent : nullptr;
        }
        done = index_own(fold, own, width, fold->index_row);
    } else if (depth != 32 && picture.rgba8_rows && !keep_rgb) {
        // Raw RGB_ALPHA of maxval 255 is indexed as read, 4 bytes a pixel, without a mask.
        const uint8_t* rgba = nullptr;
        if (source.read_rgba8_row(&rgba) != Fault::none)
            return Fault::pixels;
        done = index_rgba_pixels(&fold->index, rgba, width, fold->index_row, &fold->entry0_open);
    } else {
        if (source.read_rgb_row(&row->rgb, &row->transparent) != Fault::none)
            return Fault::pixels;
        if (depth == 32) {
            const uint8_t* alpha = source.alpha_row();
            put_bgra(row->rgb, alpha, width, fold->stored_row);
            row->visible = alpha;
            return Fault::none;
        }
        if (row->transparent) {
            count_partial_alpha(fold, source.alpha_row(), row->transparent, width);
            done = index_masked(fold, row->rgb, row->transparent, width, fold->index_row);
        } else {
            done = index_pixels(&fold->index, row->rgb, width, fold->index_row);
        }
    }
    return done == width ? Fault::none : Fault::too_many_colors;
}

// Writes the header of the cell of depth and frame.
Fault write_header(FILE* out, int depth, const Frame& frame)
{
    const int mark = frame.mark >= 0 ? frame.mark : depth == 32 ? 33 : 32;
    return write_cell_layout(out, mark, depth, frame.width, frame.height, frame.x_offset,
                             frame.y_offset);
}

// The part of the row in the frame, in its stored form: into stored_row, or in place.
const uint8_t* frame_row(Fold* fold, int depth, const Frame& frame)
{
    if (depth == 8)
        return fold->index_row + frame.left;
    if (depth == 32)
        return fold->stored_row + 4 * frame.left;
    pack_indices4(fold->index_row + frame.left, frame.width, fold->stored_row);
    return fold->stored_row;
}

// What a run does with the rows: the cell's frame, the old cell, and where the rows go.
struct Plan {
    int depth;
    Frame frame;
    OldCell* old;        // nullptr without -u
    bool keep_indices;   // -u, from a palette cell to a palette cell
    bool keep_pixels;    // -u, from a 32-bit cell to a 32-bit cell
    bool check_outside;  // -u without -o: what lies outside the frame must not show
    int limit;           // indices the cell can hold
};

// Makes row y of the picture and, in the frame, applies what the old cell keeps; checks the
// pixels outside the frame.
Fault make_plan_row(Fold* fold, const PictureSource& source, const PictureInfo& picture,
                    const Plan& plan, long y, PictureRow* row)
{
    if (const Fault fault = make_row(fold, source, picture, plan.depth, plan.old != nullptr, row);
        fault != Fault::none)
        return fault;
    if (!plan.old)
        return Fault::none;
    const Frame& f = plan.frame;
    const bool in_frame = y >= f.top && y < f.top + f.height;
    if (in_frame) {
        const uint8_t* old_row = nullptr;
        if (const Fault fault = read_old_row(plan.old, &old_row); fault != Fault::none)
            return fault;
        if (plan.keep_indices)
            keep_old_indices(*plan.old, old_row, row->rgb + 3 * f.left,
                             row->transparent ? row->transparent + f.left : nullptr, f.width,
                             plan.limit, fold->index_row + f.left);
        else if (plan.keep_pixels)
            keep_old_pixels(old_row, f.width, picture.alpha, fold->stored_row + 4 * f.left);
    }
    if (plan.check_outside) {
        const long end = in_frame ? f.left : picture.width;
        const long x = first_outside(*plan.old, row->rgb, row->transparent, fold->stored_row,
                                     plan.depth, picture.alpha, end);
        if (x < end) {
            plan.old->outside_x = x;
            plan.old->outside_y = y;
            return Fault::outside_frame;
        }
    }
    return Fault::none;
}

// The frame's rows to out (or to the spool, which then goes to out after the header, so that
// nothing reaches out before the whole picture is read), the header before the first of
// them: the rows above the frame are only checked.
Fault write_frame(Fold* fold, const PictureSource& source, const PictureInfo& picture,
                  const Plan& plan, FILE* spool, FILE* out)
{
    const Frame& f = plan.frame;
    const size_t size = cell_row_size(plan.depth, f.width);
    FILE* to = spool ? spool : out;
    const Fault write_fault = spool ? Fault::temporary_file : Fault::write;
    // The header waits only for rows above the frame that are checked.
    bool header_written = spool != nullptr;
    if (!header_written && !(plan.check_outside && f.top > 0)) {
        if (write_header(out, plan.depth, f) != Fault::none)
            return Fault::write;
        header_written = true;
    }
    for (long y = 0; y < picture.height; ++y) {
        PictureRow row{};
        if (const Fault fault = make_plan_row(fold, source, picture, plan, y, &row);
            fault != Fault::none)
            return fault;
        if (y < f.top || y >= f.top + f.height)
            continue;
        if (!header_written) {
            if (write_header(out, plan.depth, f) != Fault::none)
                return Fault::write;
            header_written = true;
        }
        if (std::fwrite(frame_row(fold, plan.depth, f), 1, size, to) != size)
            return write_fault;
    }
    if (!header_written && write_header(out, plan.depth, f) != Fault::none)
        return Fault::write;
    if (!spool)
        return Fault::none;
    // Back at the start before the header, so that a spool that does not read back leaves
    // standard output empty.
    if (std::fflush(spool) != 0 || std::fseek(spool, 0, SEEK_SET) != 0)
        return Fault::temporary_file;
    if (write_header(out, plan.depth, f) != Fault::none)
        return Fault::write;
    start_visible_box(&fold->visible, f.width);
    return copy_visible_rows(&fold->visible, spool, VisibleBox{0, 0, f.width, f.height}, plan.depth,
                             size, out);
}

// -o: the rows into the spool while the visible box grows, then the header and the box's rows
// to out; nothing reaches it before the whole picture is read. The offsets are the box's
// place in the drawing the picture is of: with -u, that of the old cell.
Fault write_visible_part(Fold* fold, const PictureSource& source, const PictureInfo& picture,
                         const Plan& plan, bool verbose, FILE* spool, FILE* out)
{
    const int depth = plan.depth;
    const long width = picture.width;
    const long height = picture.height;
    const size_t size = cell_row_size(depth, width);
    start_visible_box(&fold->visible, width);
    for (long y = 0; y < height; ++y) {
        PictureRow row{};
        if (const Fault fault = make_plan_row(fold, source, picture, plan, y, &row);
            fault != Fault::none)
            return fault;
        note_visible_row(&fold->visible, row.visible, y);
        if (depth == 4)
            pack_indices4(fold->index_row, width, fold->stored_row);
        const uint8_t* stored = depth == 8 ? fold->index_row : fold->stored_row;
        if (std::fwrite(stored, 1, size, spool) != size)
            return Fault::temporary_file;
    }
    if (std::fflush(spool) != 0)
        return Fault::temporary_file;
    const VisibleBox box = visible_box(fold->visible, width, height);
    Frame cut = plan.frame;
    cut.x_offset = box.left + plan.frame.x_offset - plan.frame.left;
    cut.y_offset = box.top + plan.frame.y_offset - plan.frame.top;
    cut.width = box.right - box.left;
    cut.height = box.bottom - box.top;
    if (cut.x_offset > 65535 || cut.y_offset > 65535)
        return Fault::offset_range;
    // The headerless layout holds no offsets.
    if (cut.mark == 0 && (cut.x_offset != 0 || cut.y_offset != 0))
        cut.mark = -1;
    if (verbose)
        std::fprintf(stderr, "offset: %ld %ld\n", cut.x_offset, cut.y_offset);
    // Before the header, so that a spool that does not read back leaves standard output empty.
    if (std::fseek(spool, box.top * static_cast<long>(size), SEEK_SET) != 0)
        return Fault::temporary_file;
    if (write_header(out, depth, cut) != Fault::none)
        return Fault::write;
    return copy_visible_rows(&fold->visible, spool, box, depth, size, out);
}

// The plan of a run: without -u the whole picture at (0, 0) in the depth's own layout.
Fault make_plan(const PictureInfo& picture, const Palette& palette, const FoldOptions& options,
                OldCell* old, Plan* plan)
{
    const int depth = options.depth;
    *plan = Plan{depth,
                 Frame{0, 0, picture.width, picture.height, 0, 0, -1},
                 old,
                 false,
                 false,
                 false,
                 depth == 4 ? 16 : palette_size};
    if (!old)
        return Fault::none;
    if (const Fault fault =
            old_frame(picture.width, picture.height, old->cell, depth, &plan->frame);
        fault != Fault::none)
        return fault;
    plan->keep_indices = old->cell.bits != 32 && depth != 32;
    plan->keep_pixels = old->cell.bits == 32 && depth == 32;
    plan->check_outside = !options.cut_to_visible;
    if (plan->keep_indices && palette.count == 0 && !picture.own_palette)
        return Fault::no_colors;
    return Fault::none;
}

// Seeds palette and the colour index before the first row; cell_limit is the indices the cell
// holds, and with -m a new colour takes none past the align group's end. An indexed picture's
// palette becomes the cell's, each index its own (0 for a transparent entry, none from
// cell_limit on; an opaque entry 0 in a picture with alpha is looked up from entry 1 on at its
// first use), unless with -c its indices are looked up at their first use. In a picture of
// colours with alpha, entry 0 is the transparent pixels' own: it waits for the colour of the
// first of them unless the align colour file or a hint gave it (entry0_given).
void seed_palette(Fold* fold, const PictureInfo& picture, Palette* palette, bool entry0_given,
                  const FoldOptions& options, int cell_limit)
{
    fold->entry0_open = false;
    fold->own = options.depth != 32 ? picture.own_palette : nullptr;
    int limit = cell_limit;
    if (options.snap && options.group_end < limit)
        limit = options.group_end;
    if (fold->own) {
        // Entry 0 is the picture's, or the align file's: it waits for no pixel.
        fold->aligned_count = palette->count;
        fold->own_partial = false;
        for (int k = 0; k < fold->own->count; ++k)
            fold->own_partial =
                fold->own_partial || static_cast<uint8_t>(fold->own->alpha[k] - 1) < 254;
        // In a picture with alpha an opaque pixel never gets index 0: one of entry 0 takes its
        // colour's index from 1 on.
        fold->own_first = picture.alpha ? 1 : 0;
        if (options.aligned) {
            for (int16_t& index : fold->own_index)
                index = own_index_unknown;
            if (palette->count == 0 && picture.alpha) {
                palette->entries[0] = Rgb{0, 0, 0};
                palette->count = 1;
            }
        } else {
            palette->count = fold->own->count;
            for (int k = 0; k < fold->own->count; ++k) {
                palette->entries[k] = fold->own->colors[k];
                fold->own_index[k] = static_cast<int16_t>(fold->own->alpha[k] < 128 ? 0
                                                          : k < fold->own_first ? own_index_unknown
                                                          : k >= cell_limit     ? -1
                                                                                : k);
            }
        }
        start_color_index(&fold->index, palette, picture.alpha ? 1 : 0, limit, options.snap);
    } else if (options.depth != 32) {
        if (picture.alpha) {
            fold->entry0_open = !(palette->count > 0 && entry0_given);
            if (fold->entry0_open)
                palette->entries[0] = Rgb{0, 0, 0};
            if (palette->count == 0)
                palette->count = 1;
        }
        start_color_index(&fold->index, palette, picture.alpha ? 1 : 0, limit, options.snap);
    }
}

}  // namespace

Fault fold_picture(Fold* fold, const PictureSource& source, const PictureInfo& picture,
                   Palette* palette, bool entry0_given, const FoldOptions& options, FILE* out,
                   OldCell* old)
{
    fold->partial_transparent = 0;
    fold->partial_opaque = 0;
    Plan plan{};
    if (const Fault fault = make_plan(picture, *palette, options, old, &plan); fault != Fault::none)
        return fault;
    // Without -o, -u needs the spool only where pixels beside the frame (its left margin) come
    // in the same rows as its own: those above it come before the header is written.
    const bool spool_frame = old && !options.cut_to_visible && plan.frame.left > 0;
    FILE* spool = nullptr;
    if (options.cut_to_visible || spool_frame) {
        // Already unlinked: nothing is left behind, whichever way the run ends.
        spool = std::tmpfile();
        if (!spool)
            return Fault::temporary_file;
        // Large blocks: the whole cell goes out and back through it.
        std::setvbuf(spool, fold->spool_buffer, _IOFBF, sizeof fold->spool_buffer);
    }
    seed_palette(fold, picture, palette, entry0_given, options, plan.limit);
    // The colours the old cell's indices were drawn in: the palette as seeded.
    if (old)
        start_old_cell(old, *palette);
    const Fault fault =
        options.cut_to_visible
            ? write_visible_part(fold, source, picture, plan, options.verbose, spool, out)
            : write_frame(fold, source, picture, plan, spool, out);
    if (spool)
        std::fclose(spool);
    if (options.depth != 32) {
        fold->partial_transparent += fold->index.partial_transparent;
        fold->partial_opaque += fold->index.partial_opaque;
    }
    if (fault != Fault::none)
        return fault;
    if (std::fflush(out) != 0 || std::ferror(out))
        return Fault::write;
    return Fault::none;
}
