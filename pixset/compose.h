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

// The screen: width x height pixels of red, green and blue, rows top to bottom.
struct Screen {
    long width;
    long height;
    uint8_t* rgb;
};

// Checks that page has a page line: Fault::no_page, failure giving the page, when it has none.
Fault check_page_line(const SetConfig& config, int page, SetFailure* failure);

// Checks what is needed before the screen is allocated: that page has a page line
// (check_page_line) and that the screen is 1 to most_screen_side pixels a side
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
