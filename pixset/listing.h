// pixset -l: a set's listing and check, and the description of a single cell or colour file.
#ifndef PIXSET_LISTING_H
#define PIXSET_LISTING_H

#include <cstdio>

#include "common/fault.h"
#include "kiss/set_config.h"
#include "pixset/set_files.h"

// What -l is given: a set's .cnf, a cell or a colour file.
enum class ListedFile { set, cell, color_file };

// Tells by the file's start (read_kiss_start): a KiSS header of file mark 16 starts a colour
// file, any other header a cell; without a header, by the name's ending (.kcf, .cel, in any
// case), a .cnf otherwise.
ListedFile listed_file_kind(const KissStart& start, const char* path);

// Writes the listing of the set to out, shown by the name shown: the screen, each colour file
// with its layout, each page, each cell line with its object, cell file, colour file, pages and
// positions, every file read and checked; then every problem, by .cnf line. Returns the
// number of problems found.
long list_set(const SetConfig& config, const SetFolder& folder, const char* shown, FILE* out);

// Consumes the rest of the cell opened as in, whose start is read, and writes what it is,
// named path: its layout, file mark, depth, size, offset and highest pixel value.
// Fault::header, Fault::format or Fault::pixels as the cell fails to read; then nothing is
// written.
Fault describe_cell(const KissStart& start, FILE* in, const char* path, FILE* out);

// As describe_cell for a colour file: its layout, colour depth, colours a group and number of
// groups. Fault::read; then nothing is written.
Fault describe_color_file(const KissStart& start, FILE* in, const char* path, FILE* out);

#endif
