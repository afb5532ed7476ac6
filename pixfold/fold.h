// pixfold's conversion: the rows of a picture indexed into a palette (or stored as 32-bit
// pixels) and written as a KiSS cell, whole or cut to its visible part (-o).
#ifndef PIXFOLD_FOLD_H
#define PIXFOLD_FOLD_H

#include <cstdint>
#include <cstdio>

#include "common/fault.h"
#include "common/palette.h"
#include "common/picture.h"
#include "kiss/cell_reader.h"
#include "pixfold/color_index.h"
#include "pixfold/touch_up.h"
#include "pixfold/visible_part.h"

// What the command line asks of the fold; each field is set by name over the defaults.
struct FoldOptions {
    int depth = 8;                // bits a pixel of the cell: 4, 8 or 32 (-d)
    bool cut_to_visible = false;  // -o: cut the transparent margins, their size the offsets
    bool verbose = false;         // -v: the offset found, on standard error
    bool aligned = false;         // -c: the palette starts as the align colour file
    bool snap = false;            // -m: a colour not in the palette's first group_end entries
    int group_end = 0;            // takes the nearest of them (never entry 0), not a new index
};

constexpr int16_t own_index_unknown = -2;
constexpr int16_t own_per_pixel = -3;

// The state and buffers of one conversion; one instance lives in main as a static.
struct Fold {
    ColorIndex index;
    VisiblePart visible;
    uint8_t index_row[65535];
    uint8_t stored_row[4 * 65535];  // a 4- or 32-bit row as the cell stores it
    uint8_t stored_alpha[65535];    // -u onto a 32-bit cell without alpha: the row's alpha
    char spool_buffer[1 << 17];
    // In a picture with alpha, entry 0 is the transparent pixels' own: it waits for the colour
    // of the first of them unless the align colour file or a hint gave it.
    bool entry0_open;
    // An indexed picture's palette, when its indices are kept (a 4- or 8-bit cell), else
    // nullptr; and the cell's index for each of its indices: -1 for none, own_index_unknown
    // while not yet looked up.
    const PictureColors* own;
    int16_t own_index[palette_size];
    int own_first;      // the lowest index an opaque pixel gets: 1 in a picture with alpha
    int aligned_count;  // entries of the align colour file, which an index keeps when equal
    bool own_partial;   // an entry of the picture's palette has partial alpha
    // -u on an indexed picture: a row's colours and transparency from its palette.
    uint8_t own_rgb[3 * 65535];
    uint8_t own_transparent[65535];
    // -u -c from an indexed picture onto a palette cell: each picture index's cell index for
    // every pixel of it (0 for a transparent one, itself where trusted), own_index_unknown
    // before its first pixel, own_per_pixel where the old index decides first; own_index then
    // holds the index its colour gets. own_intact: the palette is the one compared throughout.
    bool own_touch_up;
    bool own_intact;
    int16_t own_touched[palette_size];
    int cell_limit;  // indices the cell can hold
    OldCell* old;    // -u's old cell, else nullptr
    // -u without -c from an indexed picture: of the old cell's visible pixels (index other than
    // 0), how many there are and how many changed index.
    bool count_changes;
    // -u onto a palette cell: the old cell's row beside the row being indexed, which a pixel
    // of a new colour consults before its colour joins the palette.
    OldRow old_row;
    // What the end of the run tells: the pixels of partial alpha made transparent and made
    // opaque.
    long partial_transparent;
    long partial_opaque;
    long old_visible;
    long changed_index;
    // -u of a picture without alpha: whether a pixel showed the margin's colour (entry 0's onto
    // a palette cell, black onto a 32-bit one) and whether the old drawing has a transparent
    // pixel (its margin, or index 0 in a palette cell's rows read); the second without the first
    // at the end is a picture flattened onto a background. And onto a 32-bit cell: the
    // translucent pixels made opaque.
    bool watch_flattening;
    bool margin_seen;
    bool clear_seen;
    long lost_translucency;
};

// Consumes the rows of source, whose header was read (its facts in picture), and writes the
// cell to out, its colours indexed into palette, which holds the align colour file's or the
// hints' entries first (entry0_given when either gave entry 0). An indexed picture keeps its
// indices: without options.aligned its palette becomes the cell's and each pixel keeps its
// index; with it, an index whose colour is the align file's at that index keeps it, any other
// takes the index its colour gets as a pixel's would. A pixel of a transparent entry (alpha
// below 128) gets 0; in a picture with alpha, one of an opaque entry 0 takes its colour's index
// from 1 on.
// Fault::pixels on a short or bad row, Fault::too_many_colors for a colour the cell cannot
// hold, Fault::temporary_file when the temporary file (-o's, or -u's rows held) fails,
// Fault::write when out does not take the cell whole (checked up to the final flush). With -o
// nothing reaches out before the whole picture is read.
//
// With old (-u), the picture is the old cell drawn with its offset or alone (-i), and the new
// cell takes the old one's layout: a pixel whose colour is that of the old cell's index there
// (32 bits: whose colour and alpha are the old pixel's) keeps it. Fault::wrong_size for a
// picture of another size and, without -o, Fault::outside_frame (at old->outside_x, _y) for a
// visible pixel outside the old frame, both before anything reaches out; Fault::no_colors when
// a palette cell has no colours to compare (palette is empty, without -c and without the
// picture's own palette); Fault::foreign_palette, without -c, for an indexed picture's palette
// of another shape than pixspill -p writes for the cell's depth; Fault::flattened for a picture
// without alpha flattened onto a background (see Fold); Fault::short_cell when the old
// cell's rows run out; Fault::offset_range when -o cuts a frame whose offsets pass 65535. The
// colours compared are palette's (the align file's or the hints'), else an indexed picture's.
Fault fold_picture(Fold* fold, const PictureSource& source, const PictureInfo& picture,
                   Palette* palette, bool entry0_given, const FoldOptions& options, FILE* out,
                   OldCell* old = nullptr);

#endif
