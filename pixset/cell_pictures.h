// pixset -x: every cell file of a set as a PNG of its own, the indexed PNG that pixspill -p
// writes (RGBA for a 32-bit cell), drawn through the colour file of the cell's first line in a
// page's palette group.
#ifndef PIXSET_CELL_PICTURES_H
#define PIXSET_CELL_PICTURES_H

#include <cstddef>

#include "common/fault.h"
#include "kiss/set_config.h"
#include "pixset/page_colors.h"
#include "pixset/set_files.h"

// The name of the PNG of the cell file called name (as the .cnf writes it) into picture
// (size bytes): name in lower case, a last ".cel" (in any case) replaced by ".png", else
// ".png" added. False, picture then empty, for a name that is no plain file name (empty, "."
// or "..", or holding '/', '\' or ':', and on Windows a device name: names_one_entry, as
// find_file) or a picture name that does not fit.
bool cell_picture_name(const char* name, char* picture, size_t size);

// The start of a run over the cell files of the set for page (-x, -u DIR, -u FILE.ora), before
// anything is read or written: the page checked (check_page_line: Fault::no_page), the cell
// files and their PNGs planned, then colors cleared for the page. For each cell line, first[i]
// (set_cell_count entries) is the first line of its cell file, i for a file first named there.
// Cell lines whose names make one picture name are one cell file where they find one file on
// disk. Fault::open for a name that makes no picture name (failure naming it and its line);
// Fault::name_clash for two cell files of one picture name (failure as write_cell_pictures).
Fault plan_page_cells(const SetConfig& config, const SetFolder& folder, int page, int* first,
                      PageColors* colors, SetFailure* failure);

// Where the PNG of a cell file stands in a folder: its name (cell_picture_name) and the path.
struct PicturePath {
    char name[set_name_size + 4];
    char path[set_path_size];
};

// Fills *png for the cell file of cell line index, planned (plan_page_cells), in the folder
// dir: "<dir>/<name>". Fault::open, failure naming png->name (without a line), when the path
// is longer than set_path_size holds.
Fault cell_picture_path(const SetConfig& config, int index, const char* dir, PicturePath* png,
                        SetFailure* failure);

// Writes one PNG for each cell file of the set into the folder dir, named by
// cell_picture_name, in the order of the cell lines. Cell lines whose names make one picture
// name are one cell file where they find one file on disk (SHIRT.CEL and shirt.cel when only
// shirt.cel is there), written once; two files of one picture name (x and x.cel, or A.CEL and
// a.cel both on disk) are refused before anything is written: Fault::name_clash, failure naming
// the later line's cell, the earlier one (other, its line in first) and the picture name.
// A palette cell is drawn through the colour file of its first cell line from the palette group
// of page on, as pixspill -g draws it (a colour file with fewer groups from its group 0): the
// PNG is pixspill -p's; a 32-bit cell needs none. The picture keeps the cell's offset as a
// margin of index 0. Each file is replaced only once the new one is written whole
// (write_entry_safely: a name in dir that is a link is replaced as a name, what it leads to
// never written; the cell being read is never overwritten). Stops at the first failure, the
// files before it written: Fault::no_page for a page without its page line; Fault::open for a
// name that makes no picture name; as compose_page for a missing or broken cell or colour file
// (failure naming it and its line); Fault::header for a cell whose picture no PNG holds (wider
// or taller than 65535 with its offset); Fault::open, Fault::write or Fault::same_file for a
// PNG not written (failure naming its path, without a line). With verbose, after each PNG,
// "output (png): <path>: <cell> through <colour file>, group <g>" (the files as found, the
// group read from) or "output (png): <path>: <cell>, 32-bit (no color file)".
Fault write_cell_pictures(const SetConfig& config, const SetFolder& folder, int page,
                          const char* dir, SetFailure* failure);

#endif
