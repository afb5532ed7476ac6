// The colours a page of a set draws its cells in: each cell line's file found and opened, and
// for a palette cell its colour file's group loaded, once a page. Drawing a page and -x's
// pictures of the cells both open their cells so; drawing a page and its layers (-O) also place
// them so.
#ifndef PIXSET_PAGE_COLORS_H
#define PIXSET_PAGE_COLORS_H

#include <cstdio>

#include "common/fault.h"
#include "kiss/set_config.h"
#include "pixset/set_files.h"

// The palette groups of a page, one for each colour file, loaded when a cell first needs it;
// clear loaded for a new page. 192 KiB: one instance lives as a static.
struct PageColors {
    ColorGroup groups[set_color_file_count];
    bool loaded[set_color_file_count];
};

// Loads colour file number of the set in group into colors, once; on a fault (Fault::open,
// Fault::read) failure names the file and its % line, and is left as it was otherwise.
Fault load_page_colors(const SetConfig& config, const SetFolder& folder, int number, int group,
                       PageColors* colors, SetFailure* failure);

// The colour a page is filled with before its cells are drawn: colour 0 of colour file 0 in
// group, loaded into colors (load_page_colors, its faults), or black for a set without a colour
// file; *background is left as it was on a fault.
Fault load_page_background(const SetConfig& config, const SetFolder& folder, int group,
                           PageColors* colors, Rgb* background, SetFailure* failure);

// Finds and opens the cell file of cell line index, as open_cell, its name written into path
// (set_path_size bytes), and for a palette cell loads its colour file in group into colors.
// failure names the cell and its line, or the colour file as load_page_colors; Fault::open when
// the file is not found, Fault::no_color_file for a colour file number without a % line. The
// caller closes *stream when it is not nullptr.
Fault open_cell_line(const SetConfig& config, const SetFolder& folder, int index, int group,
                     PageColors* colors, char* path, CellLayout* layout, FILE** stream,
                     SetFailure* failure);

// A cell line's cell opened as a page draws it: its layout, the stream at its first row (the
// caller's to close when not nullptr), the colours of its values (its colour file's group in
// colors; nullptr for a 32-bit cell) and where its top left pixel falls on the page (its
// object's position there plus the cell's offset).
struct PageCell {
    CellLayout layout;
    FILE* stream;
    const Rgb* entries;
    long x;
    long y;
};

// Opens the cell of cell line index for page, in the page's group, into *placed; faults (and
// failure) as open_cell_line.
Fault open_page_cell(const SetConfig& config, const SetFolder& folder, int index, int page,
                     PageColors* colors, PageCell* placed, SetFailure* failure);

#endif
