// pixset -u FILE.ora: the inverse of -O. Each layer named as a cell line of the page folds back
// onto its cell as pixset -u DIR folds a PNG, and a layer moved in the editor moves its object
// on that page (written into the .cnf with -M); the cells and the .cnf are replaced all
// together or not at all.
//
// A move is found by the visible pixels (alpha not 0): the bounding box of a layer's visible
// pixels on the canvas against the bounding box of its cell's visible pixels where the page
// draws it (object position plus offset). Boxes of one size: the layer moved by the difference
// of their corners (0, 0: no move, however the editor cropped the layer). Boxes of two sizes
// (an edit that reached the cell's edge), or no visible pixel on either side: the layer says
// nothing of a move and is placed by what the object's other layers say, else where it stands.
// Every layer of an object that says something must say the same move, else the object is
// refused. The layer's pixels are then placed into the cell's frame (at the page position plus
// the move), transparent where the layer has none, and folded.
#ifndef PIXSET_LAYER_FOLDS_H
#define PIXSET_LAYER_FOLDS_H

#include <cstddef>
#include <cstdio>

#include "common/fault.h"
#include "kiss/set_config.h"
#include "pixset/cell_folds.h"
#include "pixset/set_files.h"

// The most pixels a layer may hold to be folded (256 MiB as RGBA): past it, Fault::ora_limit.
constexpr long most_layer_pixels = long(64) << 20;

// What -u FILE.ora is asked: the file, -m and -n as for a folder, and -M: write the objects'
// new positions into the .cnf at cnf_path.
struct LayerFoldRun {
    const char* ora_path;
    FoldRules rules;
    bool dry_run;
    bool write_moves;
    const char* cnf_path;
};

// Reads the OpenRaster file run.ora_path and folds its layers back onto the set's cells for
// page, writing to out, in this order: a line a cell file that has a layer (in the order of the
// cell lines, as fold_cell_pictures writes it; "<cell>: refused: layers ``A'' and ``B'' give
// unlike cells" when two layers of it fold differently); "#OBJ: refused: its layers moved
// unlike one another (by DX,DY and DX,DY)"; "#OBJ: moved by DX,DY to X,Y on page N" for each
// move; then for each layer left alone, in stack order, "<layer>: the screen layer, left
// alone", "<layer>: hidden, left alone" or "<layer>: no cell line of page N, left alone"; with
// folder.verbose "<cell>: no layer, left as it is" for a cell file without one. A layer is
// matched to the first cell line, not yet matched, that shows on the page with a position there
// and whose -O name ("#OBJ NAME") is the layer's name byte for byte. A layer whose visible
// pixels reach past the cell's frame (placed as the header says) is refused as pixfold -u
// without -o refuses it. With moves and run.write_moves, the .cnf is written anew with only
// those positions of the page line (and its continuation lines) changed, every other byte
// kept; "<cnf>: page N: K positions written" then ends the lines. Unless run.dry_run, once none
// is refused, the changed cells (and the .cnf) replace the old ones together. *refused counts
// the cells and objects refused. Faults as fold_cell_pictures; for the file, Fault::open,
// Fault::read, or those of ora_read and ora_open_entry, Fault::header for a layer's PNG that
// does not read (failure naming it, detail filled as OraFile's, detail_size bytes);
// Fault::ora_limit for a layer past most_layer_pixels; Fault::open or Fault::read for a .cnf
// not read back for -M.
Fault fold_layers(const SetConfig& config, const SetFolder& folder, int page,
                  const LayerFoldRun& run, FILE* out, long* refused, SetFailure* failure,
                  char* detail, size_t detail_size);

#endif
