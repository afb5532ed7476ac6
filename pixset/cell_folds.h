// pixset -u: the inverse of -x. Each cell file whose PNG (as -x names it) is in a folder is
// folded back onto its cell through the colour file and group -x drew it in, with pixfold -u's
// own code, and the new cells replace the old ones all together or not at all.
#ifndef PIXSET_CELL_FOLDS_H
#define PIXSET_CELL_FOLDS_H

#include <cstdio>

#include "common/fault.h"
#include "common/replace_file.h"
#include "kiss/set_config.h"
#include "pixfold/color_key.h"
#include "pixset/page_colors.h"
#include "pixset/set_files.h"

// How each picture folds: -m (a colour not in the colour file's group takes its nearest
// colour's index) and -T (the pixels of the key colour transparent, for pictures an editor
// flattened onto a background).
struct FoldRules {
    bool snap;
    const char* key_name;  // -T as given (nullptr without it), for the messages
    KeyWord key;           // and as read
};

// What -u is asked: the folder of the PNGs, the rules and -n (the lines only, nothing written).
struct FoldRun {
    const char* dir;
    FoldRules rules;
    bool dry_run;
};

// Folds each cell file of the set whose PNG is in run.dir onto the cell, in the order of the
// cell lines (cell files as -x plans them: two of one PNG name are refused, Fault::name_clash),
// through the colour file of its first cell line from page's group on (a file of fewer groups
// from its group 0), as pixfold -u -c FILE -g G folds it (with -m and -T as run.rules has
// them); a 32-bit cell without one. Writes a
// line a cell file to out: "<cell>: unchanged", "<cell>: N pixels changed (of them M to a new
// color, T made transparent, O made opaque)" or "<cell>: refused: <pixfold's message>"; with
// folder.verbose "<cell>: no PNG, left as it is" for one without; then "<png>: no cell file of
// the set" for each PNG of run.dir that is none's, in byte order. A colour the colour file
// lacks from the group is refused unless run.rules.snap. Unless run.dry_run, once every cell is
// folded and none refused, the changed cells replace the old ones together (stage_file), each
// refused where its name has come to be the PNG read or standard output's file. *refused is the
// number of cells refused: then nothing is written. Fault::no_page for a page without its page
// line; as write_cell_pictures for a missing or broken cell or colour file (failure naming it
// and its line); Fault::open or Fault::write for a new cell that cannot be staged or put in
// place (failure naming it), every cell then as it was but for the renames done before a
// failed one.
Fault fold_cell_pictures(const SetConfig& config, const SetFolder& folder, int page,
                         const FoldRun& run, FILE* out, long* refused, SetFailure* failure);

// What a cell's fold changed, pixel by pixel.
struct Changes {
    long changed;
    long new_color;    // visible before and after, in another colour
    long transparent;  // made transparent
    long opaque;       // made opaque
    long unknown;      // changed to a value past the colours the colour file holds
};

// How one cell file's fold ended.
enum class Folded { unchanged, changed, refused, no_png };

// One picture folded onto a cell line's cell: how it ended, what changed, the new cell
// (a temporary file at its start, the caller's to close; nullptr when refused), the cell's path
// and, when refused, what pixfold -u would say. About 13 KiB: a static.
struct CellFold {
    Folded folded;
    Changes changes;
    FILE* cell;
    char cell_path[set_path_size];
    char text[3 * set_path_size + 256];
};

// Folds the picture read from picture_in (a PNG or a netpbm picture; shown is its name in the
// messages) onto the cell file of cell line index, through that line's colour file from group
// on, as fold_cell_pictures folds each PNG, into *result (a colour the file lacks refused unless
// rules.snap; a -T colour past the picture's maxval refused, as pixfold says it). Fault::none for
// each end of the fold; else as fold_cell_pictures for the set's files (failure naming it), or
// Fault::write when no temporary file is made.
Fault fold_onto_cell(const SetConfig& config, const SetFolder& folder, int index, int group,
                     const FoldRules& rules, FILE* picture_in, const char* shown,
                     PageColors* colors, CellFold* result, SetFailure* failure);

// As fold_onto_cell, the picture read from source (started on picture_in, which it may ignore)
// in place of a PNG or netpbm reader.
Fault fold_source_onto_cell(const SetConfig& config, const SetFolder& folder, int index, int group,
                            const FoldRules& rules, const PictureSource& source, FILE* picture_in,
                            const char* shown, PageColors* colors, CellFold* result,
                            SetFailure* failure);

// The line of fold_cell_pictures for the cell called name, folded as result says.
void write_fold_line(const char* name, const CellFold& result, FILE* out);

// Stages result's new cell over its cell file (stage_file), never over one of guarded.
Fault stage_folded_cell(const CellFold& result, const GuardedFiles& guarded);

// Ends a run of folds whose new files were staged since begin_staging (unless dry_run, when
// nothing was staged and fault is returned): after fault, or with refused (a count) above 0,
// the staged files are removed and fault returned; else they replace their targets together
// (commit_staged), Fault::none or its fault, failure then naming the target.
Fault finish_staged_folds(bool dry_run, Fault fault, long refused, SetFailure* failure);

#endif
