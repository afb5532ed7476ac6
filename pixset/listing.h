// pixset -l: a set's listing and check, and the description of a single cell or colour file.
#ifndef PIXSET_LISTING_H
#define PIXSET_LISTING_H

#include <cstdio>

#include "common/fault.h"
#include "kiss/set_config.h"
#include "pixset/set_files.h"

// What -l is given: a set's .cnf, a cell or a colour file.
enum class ListedFile { set, cell, color_file };

// Tells by the file's first bytes: a KiSS header of file mark 16 starts a colour file, any
// other header a cell; without a header, by the name's ending (.kcf, .cel, in any case), a
// .cnf otherwise, and a file that does not open is taken for a .cnf (whose open then fails).
ListedFile listed_file_kind(const char* path);

// Writes the listing of the set to out, shown by the name shown: the screen, each colour file
// with its layout, each page, each cell line with its object, cell file, colour file, pages and
// positions, every file read and checked; then every problem, by .cnf line. Returns the
// number of problems found.
long list_set(const SetConfig& config, const SetFolder& folder, const char* shown, FILE* out);

// Writes what the cell at path is: its layout, file mark, depth, size, offset and highest
// pixel value. Fault::open, Fault::header, Fault::format or Fault::pixels as the cell fails to
// read; then nothing is written.
Fault describe_cell(const SetFolder& folder, const char* path, FILE* out);

// Writes what the colour file at path is: its layout, colour depth, colours a group and
// number of groups. Fault::open or Fault::read; then nothing is written.
Fault describe_color_file(const SetFolder& folder, const char* path, FILE* out);

#endif
