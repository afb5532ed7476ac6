// pixfold -c FILE -k: the colour file that -k writes in FILE's layout (headered or not, its
// colour depth, its colours a group, every group in its order), the colours that the fold added
// to the group folded in appended to every group.
#ifndef PIXFOLD_KEEP_LAYOUT_H
#define PIXFOLD_KEEP_LAYOUT_H

#include <cstdio>

#include "common/fault.h"
#include "common/palette.h"
#include "kiss/color_file_reader.h"

// The -c file as -k keeps it. A header may claim 65535 groups of 65535 colours, far more than
// memory should hold: the groups are copied, as they are read, into a temporary file (gone once
// closed, temporary_stream), which is read again to write the -k file (and stands in for a -c
// file that -k replaces, or that came from a pipe).
struct KeptColors {
    FILE* copy;              // the groups in the file's layout, headed as it was; nullptr: none
    ColorFileLayout layout;  // the -c file's
    long group;              // the group folded in (-g)
    int own;                 // the palette's entries that are the group's: at most palette_size
};

// Consumes the rest of the started colour file, every group: group `group`'s colours (the first
// palette_size of them) are appended to palette, which the caller has emptied, and every group
// goes to a new copy. Fault::no_group when the file holds no such group (then nothing more is
// read), Fault::read when the file ends before its last group, Fault::temporary_file when the
// copy does not open or write; kept->copy is then closed and nullptr.
Fault load_kept_colors(ColorFileReader* reader, long group, Palette* palette, KeptColors* kept);

// The most entries the group folded in may come to hold: 16 for a headerless file (whose
// colours a group its layout fixes) or a 4-bit cell, else palette_size.
int kept_group_limit(const ColorFileLayout& layout, int depth);

// Why the colours a fold added cannot go into the kept file, checked before anything is
// written: Fault::entries_past_group when the group would pass its limit (kept_group_limit;
// color is the first colour past it), Fault::not_12_bits when a 12-bit file cannot hold an
// added colour exactly (color is the first such), else Fault::none.
struct KeptRefusal {
    Fault fault;
    Rgb color;
};

// The refusal for palette after a fold into a cell of depth bits that ended in fold_fault; a
// Fault::too_many_colors is the group passing its limit, refused the colour the fold had no
// index for. Any other fold fault is no refusal of the kept file.
KeptRefusal check_kept_colors(const KeptColors& kept, const Palette& palette, int depth,
                              Fault fold_fault, Rgb refused);

// What write_kept_colors writes: the copy, and the palette whose entries from kept->own on
// are the colours added.
struct KeptWrite {
    const KeptColors* kept;
    const Palette* palette;
};

// Writes the kept file (context: a KeptWrite, its colours checked) to stream and flushes it:
// the layout of the -c file, its colours a group grown by the colours added, each group
// followed by them. A file_writer for write_file_safely. Fault::write when stream fails, or
// (rarer still) the copy does not read back.
Fault write_kept_colors(FILE* stream, const void* context);

// Opens the spool that the cell waits in while the colours it added are checked, into *spool:
// a temporary file gone once closed (temporary_stream). Fault::temporary_file when it does not
// open.
Fault open_cell_spool(FILE** spool);

// Copies the spooled cell to out, flushed, and closes the spool. Fault::temporary_file when
// the spool does not read back, Fault::write when out fails.
Fault copy_cell_spool(FILE* spool, FILE* out);

// Closes the copy, if any.
void close_kept_colors(KeptColors* kept);

#endif
