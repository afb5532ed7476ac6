#include "pixfold/fold.h"

#include <cstring>

#include "common/platform.h"
#include "common/stream_io.h"
#include "kiss/cell_writer.h"

namespace {

// The indices of pixels [from, end) of a row of colours (rgb and indices the whole row's), as
// index_pixels gives them; with -u a pixel whose colour is new keeps the old cell's index
// where its colour is that index's, and only otherwise joins the palette. Returns end, or the
// position of the first pixel whose colour is new while the palette is full.
long index_colors(Fold* fold, const uint8_t* rgb, long from, long end, uint8_t* indices)
{
    long x = from;
    while (x < end) {
        x += index_pixels(&fold->index, rgb + 3 * x, end - x, indices + x);
        if (x == end)
            break;
        int found = old_index_kept(fold->old_row, x, rgb + 3 * x);
        if (found < 0)
            found = index_new_color(&fold->index, rgb + 3 * x);
        if (found < 0)
            return x;
        indices[x++] = static_cast<uint8_t>(found);
    }
    return end;
}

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
            const long done = index_colors(fold, rgb, x, end, indices);
            if (done != end)
                return done;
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

// -u -c: whether an indexed picture's palette is intact: each opaque entry from first on is
// one the cell holds (below limit) in the colour the palette compared draws there (black past
// its entries). Only then are its indices trusted: a palette reordered, shifted or replaced
// may agree at some indices by chance, where the old cell held another index of the colour.
bool own_palette_intact(const PictureColors& own, const Palette& palette, int first, int limit)
{
    for (int k = first; k < own.count; ++k) {
        if (own.alpha[k] < 128)
            continue;
        const Rgb& c = own.colors[k];
        const Rgb drawn = k < palette.count ? palette.entries[k] : Rgb{0, 0, 0};
        if (k >= limit || std::memcmp(&c, &drawn, sizeof c) != 0)
            return false;
    }
    return true;
}

// -u -c: the cell's index for the pixel x of an indexed picture, of index k, where own_touched
// does not give it for every pixel of k. A transparent index gets 0. The picture's index is kept
// where its palette is intact and the palette compared draws its colour there, decided at its
// first pixel (the editor's index is the artist's choice, even where the old cell held another
// index of the colour); else the colour decides, pixel by pixel: the old index if it draws the
// colour, else the lowest index of the colour, else a new one. -1 when the cell has no index.
int touched_own_index(Fold* fold, int k, long x)
{
    const PictureColors& own = *fold->own;
    const Rgb& c = own.colors[k];
    const uint8_t rgb[3] = {c.red, c.green, c.blue};
    int16_t& decided = fold->own_touched[k];
    if (decided == own_index_unknown)
        decided = own.alpha[k] < 128 ? 0
                  : fold->own_intact && k >= fold->own_first && k < fold->cell_limit &&
                          draws_as(fold->old, k, rgb)
                      ? static_cast<int16_t>(k)
                      : own_per_pixel;
    if (decided >= 0)
        return decided;
    const int kept = old_index_kept(fold->old_row, x, rgb);
    if (kept >= 0)
        return kept;
    if (fold->own_index[k] == own_index_unknown) {
        uint8_t index = 0;
        if (index_pixels(&fold->index, rgb, 1, &index) != 1)
            return -1;
        fold->own_index[k] = index;
    }
    return fold->own_index[k];
}

// A row of an indexed picture's indices as the cell's; n, or the position of the first pixel
// the cell has no index for.
long index_own(Fold* fold, const uint8_t* own, long n, uint8_t* indices)
{
    if (fold->own_touch_up) {
        for (long x = 0; x < n; ++x) {
            int index = fold->own_touched[own[x]];
            if (index < 0 && (index = touched_own_index(fold, own[x], x)) < 0)
                return x;
            indices[x] = static_cast<uint8_t>(index);
        }
        return n;
    }
    for (long x = 0; x < n; ++x) {
        int index = fold->own_index[own[x]];
        if (index == own_index_unknown)
            index = own_index_of(fold, own[x]);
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
            done = index_colors(fold, row->rgb, 0, width, fold->index_row);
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
    bool hold;  // the spool holds the rows until the picture shows the margin's colour (Fold)
};

// -u without -c from an indexed picture: counts the old row's visible pixels and those of them
// whose index changed.
void count_changed(const uint8_t* old_row, const uint8_t* indices, long n, Fold* fold)
{
    long visible = 0;
    long x = 0;
    // An unchanged row, the common case: its pixels other than 0 counted eight at a time (a 1
    // in a byte's low bit where it is 0, the bytes summed by a multiply).
    if (std::memcmp(old_row, indices, static_cast<size_t>(n)) == 0) {
        constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
        constexpr uint64_t ones = 0x0101010101010101ull;
        for (; x + 8 <= n; x += 8) {
            uint64_t w = 0;
            std::memcpy(&w, old_row + x, 8);
            const uint64_t zeros = (~(((w & low7) + low7) | w | low7) >> 7) & ones;
            visible += 8 - static_cast<long>((zeros * ones) >> 56);
        }
        for (; x < n; ++x)
            visible += old_row[x] != 0;
        fold->old_visible += visible;
        return;
    }
    long changed = 0;
    for (; x < n; ++x) {
        visible += old_row[x] != 0;
        changed += old_row[x] != 0 && old_row[x] != indices[x];
    }
    fold->old_visible += visible;
    fold->changed_index += changed;
}

// -u of a picture without alpha: notes whether the row (rgb, n pixels) shows the colour the
// margin is drawn in, and whether the old palette cell's row (n of its indices, or nullptr)
// holds a transparent pixel.
void note_flattening(Fold* fold, const uint8_t* rgb, long n, const uint8_t* old_row, long old_n)
{
    const Rgb& c = fold->old->margin_color;
    for (long x = 0; !fold->margin_seen && x < n; ++x)
        fold->margin_seen =
            rgb[3 * x] == c.red && rgb[3 * x + 1] == c.green && rgb[3 * x + 2] == c.blue;
    if (old_row && !fold->clear_seen)
        fold->clear_seen = std::memchr(old_row, 0, static_cast<size_t>(old_n)) != nullptr;
}

// After a fault at row y of a picture watched for flattening that has shown no pixel of the
// margin's colour yet: the rest of it, and of the old cell's rows, read to tell. Whether it was
// flattened: no pixel of the margin's colour where the old drawing has transparent pixels.
bool flattened_after(Fold* fold, const PictureSource& source, const PictureInfo& picture,
                     const Plan& plan, long y)
{
    const Frame& f = plan.frame;
    for (long r = y + 1; r < picture.height && !fold->margin_seen; ++r) {
        if (fold->own) {
            const uint8_t* own = nullptr;
            if (source.read_index_row(&own) != Fault::none)
                return false;
            spread_own(fold, own, picture.width, true);
            note_flattening(fold, fold->own_rgb, picture.width, nullptr, 0);
        } else {
            const uint8_t* rgb = nullptr;
            const uint8_t* transparent = nullptr;
            if (source.read_rgb_row(&rgb, &transparent) != Fault::none)
                return false;
            note_flattening(fold, rgb, picture.width, nullptr, 0);
        }
        const uint8_t* old_row = nullptr;
        if (r >= f.top && r < f.top + f.height && !fold->clear_seen) {
            if (read_old_row(plan.old, &old_row) != Fault::none)
                return false;
            note_flattening(fold, nullptr, 0, old_row, f.width);
        }
    }
    return fold->clear_seen && !fold->margin_seen;
}

// Without -o, -u's check of row y outside the frame: Fault::outside_frame, the pixel noted in
// the old cell, when one of them shows, else Fault::none.
Fault outside_fault(const PictureInfo& picture, const Plan& plan, long y, const Fold& fold,
                    const PictureRow& row)
{
    const Frame& f = plan.frame;
    const bool in_frame = y >= f.top && y < f.top + f.height;
    const long end = in_frame ? f.left : picture.width;
    const long x = first_outside(*plan.old, row.rgb, row.transparent, fold.stored_row, plan.depth,
                                 picture.alpha, end);
    if (x == end)
        return Fault::none;
    plan.old->outside_x = x;
    plan.old->outside_y = y;
    return Fault::outside_frame;
}

// Makes row y of the picture and, in the frame, applies what the old cell keeps; checks the
// pixels outside the frame. The old cell's row is read first, so that a pixel of a new colour
// can keep its old index without the colour joining the palette. A margin pixel that shows is
// named whatever index a pixel after it would get: pixels outside the frame need none.
Fault plan_row(Fold* fold, const PictureSource& source, const PictureInfo& picture,
               const Plan& plan, long y, PictureRow* row)
{
    const Frame& f = plan.frame;
    const bool in_frame = plan.old && y >= f.top && y < f.top + f.height;
    const uint8_t* old_row = nullptr;
    // A cell cut short is told after the picture's own faults, as when it was read second.
    const Fault old_fault = in_frame ? read_old_row(plan.old, &old_row) : Fault::none;
    fold->old_row = OldRow{plan.keep_indices && old_row ? plan.old : nullptr,
                           old_row,
                           f.left,
                           f.width,
                           plan.limit,
                           picture.alpha};
    Fault fault = make_row(fold, source, picture, plan.depth, plan.old != nullptr, row);
    if (fault == Fault::too_many_colors && plan.check_outside &&
        outside_fault(picture, plan, y, *fold, *row) != Fault::none)
        fault = Fault::outside_frame;
    // A row that did not arrive has no colours.
    if (fold->watch_flattening && !fold->margin_seen && row->rgb)
        note_flattening(fold, row->rgb, picture.width, plan.keep_indices ? old_row : nullptr,
                        f.width);
    if (fault != Fault::none || !plan.old)
        return fault;
    if (old_fault != Fault::none)
        return old_fault;
    if (in_frame && fold->count_changes)
        count_changed(old_row, fold->index_row + f.left, f.width, fold);
    if (in_frame) {
        // An indexed picture's indices were decided with the old row beside them.
        if (plan.keep_indices && !fold->own)
            keep_old_indices(plan.old, old_row, row->rgb + 3 * f.left,
                             row->transparent ? row->transparent + f.left : nullptr, f.width,
                             plan.limit, fold->index_row + f.left);
        else if (plan.keep_pixels)
            fold->lost_translucency +=
                keep_old_pixels(old_row, f.width, picture.alpha, fold->stored_row + 4 * f.left);
    }
    if (plan.keep_pixels && !picture.alpha && !plan.check_outside) {
        // What -o cuts by: the pixels as the cell stores them, the margin drawn black no pixel.
        drop_drawn_margin(fold->stored_row, picture.width, in_frame ? f.left : 0,
                          in_frame ? f.left + f.width : 0, fold->stored_alpha);
        row->visible = fold->stored_alpha;
    }
    return plan.check_outside ? outside_fault(picture, plan, y, *fold, *row) : Fault::none;
}

// plan_row, and what a flattened picture shows first, a margin that shows or the background as
// a colour that does not fit, told as Fault::flattened.
Fault make_plan_row(Fold* fold, const PictureSource& source, const PictureInfo& picture,
                    const Plan& plan, long y, PictureRow* row)
{
    const Fault fault = plan_row(fold, source, picture, plan, y, row);
    if ((fault == Fault::too_many_colors || fault == Fault::outside_frame) &&
        fold->watch_flattening && !fold->margin_seen &&
        flattened_after(fold, source, picture, plan, y))
        return Fault::flattened;
    return fault;
}

// The header and the first rows of the frame held in the spool to out: back at the spool's
// start before the header, so that a spool that does not read back leaves out empty.
Fault release_rows(Fold* fold, const Plan& plan, FILE* spool, long rows, FILE* out)
{
    const Frame& f = plan.frame;
    if (std::fflush(spool) != 0 || std::fseek(spool, 0, SEEK_SET) != 0)
        return Fault::temporary_file;
    if (write_header(out, plan.depth, f) != Fault::none)
        return Fault::write;
    start_visible_box(&fold->visible, f.width);
    return copy_visible_rows(&fold->visible, spool, VisibleBox{0, 0, f.width, rows}, plan.depth,
                             cell_row_size(plan.depth, f.width), out);
}

// The frame's rows to out (or to the spool, which then goes to out after the header, so that
// nothing reaches out before the whole picture is read, or before it tells it was not
// flattened), the header before the first of them: the rows above the frame are only checked.
Fault write_frame(Fold* fold, const PictureSource& source, const PictureInfo& picture,
                  const Plan& plan, FILE* spool, FILE* out)
{
    const Frame& f = plan.frame;
    const size_t size = cell_row_size(plan.depth, f.width);
    // The rows go to the spool while it holds them: all of them beside a margin at the left,
    // else (plan.hold) until the picture shows the margin's colour, which tells it was not
    // flattened; then the header and the rows so far go out, and the rest directly.
    bool holding = spool != nullptr;
    // The header waits only for rows above the frame that are checked.
    bool header_written = false;
    if (!holding && !(plan.check_outside && f.top > 0)) {
        if (write_header(out, plan.depth, f) != Fault::none)
            return Fault::write;
        header_written = true;
    }
    long rows = 0;  // of the frame, written
    for (long y = 0; y < picture.height; ++y) {
        PictureRow row{};
        if (const Fault fault = make_plan_row(fold, source, picture, plan, y, &row);
            fault != Fault::none)
            return fault;
        if (y < f.top || y >= f.top + f.height)
            continue;
        if (holding && plan.hold && fold->margin_seen) {
            if (const Fault fault = release_rows(fold, plan, spool, rows, out);
                fault != Fault::none)
                return fault;
            holding = false;
            header_written = true;
        }
        if (!holding && !header_written) {
            if (write_header(out, plan.depth, f) != Fault::none)
                return Fault::write;
            header_written = true;
        }
        if (std::fwrite(frame_row(fold, plan.depth, f), 1, size, holding ? spool : out) != size)
            return holding ? Fault::temporary_file : Fault::write;
        ++rows;
    }
    if (fold->watch_flattening && fold->clear_seen && !fold->margin_seen)
        return Fault::flattened;
    if (holding)
        return release_rows(fold, plan, spool, rows, out);
    if (!header_written && write_header(out, plan.depth, f) != Fault::none)
        return Fault::write;
    return Fault::none;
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
    if (fold->watch_flattening && fold->clear_seen && !fold->margin_seen)
        return Fault::flattened;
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
                 depth == 4 ? 16 : palette_size,
                 false};
    if (!old)
        return Fault::none;
    if (const Fault fault =
            old_frame(picture.width, picture.height, old->cell, depth, &plan->frame);
        fault != Fault::none)
        return fault;
    plan->keep_indices = old->cell.bits != 32 && depth != 32;
    plan->keep_pixels = old->cell.bits == 32 && depth == 32;
    plan->check_outside = !options.cut_to_visible;
    // A -c file of no colours draws every index black, as pixspill draws it: those are the
    // colours compared.
    if (plan->keep_indices && palette.count == 0 && !options.aligned && !picture.own_palette)
        return Fault::no_colors;
    // Without -c nothing tells an editor's palette from pixspill -p's but its shape: 16 entries
    // for a 4-bit cell, 256 for an 8-bit one, none but entry 0 with alpha.
    const PictureColors* own = picture.own_palette;
    if (plan->keep_indices && own && !options.aligned) {
        bool shaped = own->count == (old->cell.bits == 4 ? 16 : palette_size);
        for (int k = 1; shaped && k < own->count; ++k)
            shaped = own->alpha[k] == 255;
        if (!shaped)
            return Fault::foreign_palette;
    }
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
    // A picture without alpha onto a palette cell, with -c, may have been flattened onto a
    // background: told by no pixel of entry 0's colour (the margin's) where the old drawing has
    // transparent pixels (its margin, or index 0 in the cell), before anything is written; the
    // rows wait in the spool until a pixel shows the colour.
    // Only through the colour file: without it, entry 0 is the picture's own (its hints), which
    // an editor may have got wrong, and the margin's message asks for -c.
    // Onto a 32-bit cell drawn with its offset, the margin is black in a picture without
    // alpha: one that shows no black pixel was flattened as well. Only the margin tells there:
    // the cell's own transparent pixels are drawn in the colours they were stored with.
    const bool margin = plan.frame.left > 0 || plan.frame.top > 0;
    fold->watch_flattening =
        old && !picture.alpha &&
        ((plan.keep_indices && options.aligned) || (plan.keep_pixels && margin));
    fold->margin_seen = false;
    fold->clear_seen = margin;
    fold->lost_translucency = 0;
    plan.hold = fold->watch_flattening && !options.cut_to_visible && !spool_frame;
    FILE* spool = nullptr;
    if (options.cut_to_visible || spool_frame || plan.hold) {
        // Gone once closed: nothing is left behind, whichever way the run ends.
        spool = temporary_stream();
        if (!spool)
            return Fault::temporary_file;
        // Large blocks: the whole cell goes out and back through it.
        std::setvbuf(spool, fold->spool_buffer, _IOFBF, sizeof fold->spool_buffer);
    }
    seed_palette(fold, picture, palette, entry0_given, options, plan.limit);
    // Onto a palette cell a new colour waits for the old cell's row (an indexed picture's
    // indices are looked up on their own).
    fold->index.defer_new = plan.keep_indices && !fold->own;
    fold->old_row = OldRow{};
    fold->old = old;
    fold->cell_limit = plan.limit;
    fold->own_touch_up = fold->own && plan.keep_indices && options.aligned;
    fold->count_changes = fold->own && plan.keep_indices && !options.aligned;
    fold->old_visible = 0;
    fold->changed_index = 0;
    // The colours the old cell's indices are compared with: the palette, as seeded and as it
    // grows.
    if (old) {
        start_old_cell(old, palette, plan.depth);
        fold->index.black_kept = old->black_kept;
    }
    if (fold->own_touch_up) {
        fold->own_intact = own_palette_intact(*fold->own, *palette, fold->own_first, plan.limit);
        for (int16_t& index : fold->own_touched)
            index = own_index_unknown;
    }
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
    return flush_stream(out);
}
