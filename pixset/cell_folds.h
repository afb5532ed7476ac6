// pixset -u: the inverse of -x. Each cell file whose PNG (as -x names it) is in a folder is
// folded back onto its cell through the colour file and group -x drew it in, with pixfold -u's
// own code, and the new cells replace the old ones all together or not at all.
#ifndef PIXSET_CELL_FOLDS_H
#define PIXSET_CELL_FOLDS_H

#include <cstdio>

#include "common/fault.h"
#include "kiss/set_config.h"
#include "pixset/set_files.h"

// What -u is asked: the folder of the PNGs, -m (a colour not in the colour file's group takes
// its nearest colour's index) and -n (the lines only, nothing written).
struct FoldRun {
    const char* dir;
    bool snap;
    bool dry_run;
};

// Folds each cell file of the set whose PNG is in run.dir onto the cell, in the order of the
// cell lines (cell files as -x plans them: two of one PNG name are refused, Fault::name_clash),
// through the colour file of its first cell line from page's group on (a file of fewer groups
// from its group 0), as pixfold -u -c FILE -g G folds it; a 32-bit cell without one. Writes a
// line a cell file to out: "<cell>: unchanged", "<cell>: N pixels changed (of them M to a new
// color, T made transparent, O made opaque)" or "<cell>: refused: <pixfold's message>"; with
// folder.verbose "<cell>: no PNG, left as it is" for one without; then "<png>: no cell file of
// the set" for each PNG of run.dir that is none's, in byte order. A colour the colour file
// lacks from the group is refused unless run.snap. Unless run.dry_run, once every cell is
// folded and none refused, the changed cells replace the old ones together (stage_file), each
// refused where its name has come to be the PNG read or standard output's file. *refused is the
// number of cells refused: then nothing is written. Fault::no_page for a page without its page
// line; as write_cell_pictures for a missing or broken cell or colour file (failure naming it
// and its line); Fault::open or Fault::write for a new cell that cannot be staged or put in
// place (failure naming it), every cell then as it was but for the renames done before a
// failed one.
Fault fold_cell_pictures(const SetConfig& config, const SetFolder& folder, int page,
                         const FoldRun& run, FILE* out, long* refused, SetFailure* failure);

#endif
