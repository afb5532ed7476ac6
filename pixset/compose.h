// pixset's composition: a page of a set drawn as the doll shows it, into a screen held in
// memory, which then goes out whole through an encoder.
#ifndef PIXSET_COMPOSE_H
#define PIXSET_COMPOSE_H

#include <cstdint>
#include <cstdio>

#include "common/fault.h"
#include "common/picture.h"
#include "kiss/set_config.h"
#include "pixset/set_files.h"

// The largest screen drawn, a side: 768 MiB of pixels at most.
constexpr long most_screen_side = 16384;

// What a fault is about: the file (as the .cnf names it, or the .cnf itself), the .cnf's line
// (0: none) and the numbers the message gives.
struct SetFailure {
    const char* name;
    long line;
    long first;
    long second;
};

// The screen: width x height pixels of red, green and blue, rows top to bottom.
struct Screen {
    long width;
    long height;
    uint8_t* rgb;
};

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

// Finds and opens the cell file of cell line index, as open_cell, its name written into path
// (set_path_size bytes), and for a palette cell loads its colour file in group into colors.
// failure names the cell and its line, or the colour file as load_page_colors; Fault::open when
// the file is not found, Fault::no_color_file for a colour file number without a % line. The
// caller closes *stream when it is not nullptr.
Fault open_cell_line(const SetConfig& config, const SetFolder& folder, int index, int group,
                     PageColors* colors, char* path, CellLayout* layout, FILE** stream,
                     SetFailure* failure);

// Checks what is needed before the screen is allocated: that page has a page line
// (Fault::no_page) and that the screen is 1 to most_screen_side pixels a side
// (Fault::too_large, with the size and the line of its (W,H) line).
Fault check_page(const SetConfig& config, int page, SetFailure* failure);

// Draws page of the set into screen, whose size is the set's: filled with colour 0 of colour
// file 0 in the page's palette group (black without a colour file), then each cell that shows
// on the page from the last cell line to the first, at its object's position plus its offset,
// value 0 leaving what is below, 32-bit pixels mixed over it by their alpha; cut at the
// screen's edges. A cell whose object has no position on the page is not drawn. A file that
// is missing or broken fails (Fault::open, Fault::read for a colour file, Fault::header or
// Fault::pixels for a cell), as does a palette cell's colour file number without a % line
// (Fault::no_color_file); failure then names it and its line.
Fault compose_page(const SetConfig& config, const SetFolder& folder, int page, Screen* screen,
                   SetFailure* failure);

// Encodes the screen as a picture of 32-bit pixels without palette and flushes out.
Fault write_screen(const Screen& screen, const Encoder& encoder, FILE* out);

// Writes the screen to out as an RGB PNG, its rows as they are, and flushes out; Fault::write
// when out did not take it all.
Fault write_screen_png(const Screen& screen, FILE* out);

#endif
