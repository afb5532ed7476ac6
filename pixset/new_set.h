// pixset -N: a new set made from a layered drawing, an OpenRaster file: a cell a layer, a
// colour file and a .cnf that draws what the drawing shows.
#ifndef PIXSET_NEW_SET_H
#define PIXSET_NEW_SET_H

#include <cstdio>

#include "common/fault.h"

// What -N is given: the folder to write into, the depth of the cells (4, 8 or 32), the colour
// file to use (nullptr: one is made of the layers' colours) and the OpenRaster file.
struct NewSetRequest {
    const char* dir;
    int depth;
    const char* color_path;
    const char* ora_path;
};

// What went wrong: the file at fault (the .ora, ORA:ENTRY for a layer's PNG, the colour file,
// the folder or a file written in it), its numbers and the detail the message gives.
struct NewSetFailure {
    char name[4096 + 256];
    long first;
    long second;
    char detail[512];
};

// Reads the OpenRaster file at ora_path and writes into the folder dir (made when it does not
// exist; it must be empty otherwise) a set drawing what its visible layers show:
// - The bottom layer, when it covers the canvas from 0,0 in one opaque colour (pixset -O's
//   screen layer, an editor's background), is the screen: its colour is colour 0 and it makes
//   no cell. Hidden layers and layers without a visible pixel on the canvas make no cell either.
// - Every other layer, top first, a cell: its pixels on the canvas cut to their visible ones
//   (alpha 128 and up in a 4- or 8-bit cell, above 0 in a 32-bit one, whose pixels are kept as
//   they are), written as NAME.cel: the layer's name without a leading "#N " and a ".cel",
//   lower case, its letters, digits, '_' and '-', at most 8 (a number put at the end where that
//   name is taken or names a device; "layer" when nothing is left).
// - The colour file: request.color_path's bytes as they are, its name made safe as a cell's
//   (the layers' colours must be colours of its group 0, the lowest entry from 1 of each
//   colour taken, below 16 for 4-bit cells); or NAME.kcf (NAME the .ora's, made safe), 24 bits,
//   one group of 16 (4-bit cells) or 256 colours: colour 0 the screen's (white without a
//   screen layer), then the layers' colours in the order they first show, top layer first,
//   row by row; black past them.
// - NAME.cnf: a comment, the canvas as the screen, the % line, one cell line a cell (top
//   first; a layer in a group of the root stack is a cell of the group's object, every other
//   layer an object of its own, objects numbered from 0 as they first show) with the layer's
//   name as a comment, and page 0 (group 0) with each object at the least x and y of its cells.
// A line a layer on out says what became of it, and a last line what was written. Everything
// is read and checked before the first file is written; a failure while writing removes what
// was written (and the folder, when it was made). Fault::none, or: the faults of ora_read and
// ora_open_entry (failure naming the .ora or ORA:ENTRY; Fault::ora_format with a detail for a
// layer's PNG that does not read); Fault::open for an .ora or colour file that does not open;
// Fault::read for a colour file that does not read; Fault::folder_not_empty; Fault::too_large
// for a canvas larger than pixset draws (its sides first, second); Fault::too_many_colors
// (detail saying which layer and colour, or how many); Fault::write (failure naming the file).
Fault make_set_from_layers(const NewSetRequest& request, FILE* out, NewSetFailure* failure);

#endif
