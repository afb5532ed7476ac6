// pixset -O: a page of a set as a layered picture, an OpenRaster file that Krita, MyPaint and
// GIMP open with one layer a cell line.
#ifndef PIXSET_LAYERS_H
#define PIXSET_LAYERS_H

#include <cstddef>

#include "common/fault.h"
#include "common/replace_file.h"
#include "kiss/set_config.h"
#include "pixset/compose.h"
#include "pixset/set_files.h"

// The largest side of the thumbnail an OpenRaster file carries.
constexpr long ora_thumbnail_side = 256;

// The bytes of a cell line's layer name, with its NUL.
constexpr size_t layer_name_size = set_name_size + 16;

// The name -O gives the layer of cell line index, "#OBJ NAME" (the object number, the cell
// file's name as the .cnf writes it), into name (layer_name_size bytes); -u FILE.ora matches
// layers to cell lines by it.
void cell_layer_name(const SetConfig& config, int index, char* name);

// The object number and the cell file's name of a layer named as cell_layer_name names a cell
// line ("#OBJ NAME", the number as %d writes it), into *object and *cell (a part of layer);
// false for a name of another form.
bool layer_cell_line(const char* layer, int* object, const char** cell);

// Writes page of the set, drawn into screen (compose_page's, of the set's size), as the
// OpenRaster file path. Its layers, top first: for each cell line that shows on the page and
// whose object has a position there, in the .cnf's order, a layer named "#OBJ NAME" (the object
// number, the cell file's name as the .cnf writes it) at the object's position plus the cell's
// offset, the cell's own size, its pixels the cell drawn as RGBA through the colour file of its
// line in the page's group (value 0 transparent, a 32-bit cell's pixels as stored); the layers
// of cell lines of one object that follow each other in a group named "#OBJ" (an object whose
// lines are apart gets a group for each run, so that the layers stack as the page does); then
// a layer "screen", the canvas in the page's colour 0. mergedimage.png is screen as pixset -p
// writes it, Thumbnails/thumbnail.png screen shrunk (each pixel the mean of those it covers) to
// at most ora_thumbnail_side a side. The file is replaced only once written whole
// (write_file_safely, never reaching a guarded file); the same page gives the same bytes.
// Faults as compose_page for the set's files (failure naming the file and its line), and
// Fault::open, Fault::write or Fault::same_file for the file not written (failure naming path).
Fault write_page_layers(const SetConfig& config, const SetFolder& folder, int page,
                        const Screen& screen, const char* path, const GuardedFiles& guarded,
                        SetFailure* failure);

#endif
