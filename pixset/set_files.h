// The files a set's .cnf names: found beside it without regard to case, and read for what
// pixset needs of them: a colour file's one palette group, a cell's layout and pixels.
#ifndef PIXSET_SET_FILES_H
#define PIXSET_SET_FILES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "archive/archive_reader.h"
#include "common/fault.h"
#include "common/find_file.h"
#include "common/palette.h"
#include "common/replace_file.h"
#include "kiss/cell_reader.h"
#include "kiss/set_config.h"

constexpr size_t set_path_size = 4096;

// The largest screen pixset draws, a side: 768 MiB of pixels at most. -l tells of a larger one.
constexpr long most_screen_side = 16384;

// The widest and tallest picture -x writes: a PNG of the encoder's, a cell with its offset.
constexpr long most_png_side = 65535;

// What a fault is about: the file (as the .cnf names it, or the .cnf itself), the .cnf's line
// (0: none) and the numbers the message gives; for Fault::name_clash also the other file (its
// line in first) and the name both would be written under.
struct SetFailure {
    const char* name;
    long line;
    long first;
    long second;
    const char* other = nullptr;
    const char* written = nullptr;
};

// A set read from an archive: the archive's files, the folder of the .cnf among them ("", or
// a name ending in '/') and the archive's name as given, which -v shows before each file's.
struct SetArchive {
    Archive files;
    char folder[archive_name_size] = {};
    const char* shown = nullptr;
};

// Where the set's files are: the folder of the .cnf at cnf_path, or the current folder for a
// .cnf read from standard input (cnf_path nullptr); or, with archive, the .cnf's folder in that
// archive. With verbose, each file opened is named on standard error.
struct SetFolder {
    const char* cnf_path;
    bool verbose;
    const SetArchive* archive = nullptr;
};

// Finds the file called name (as the .cnf writes it) in the set's folder; its path goes into
// path (set_path_size bytes). found, missing or too_long, as find_file; in an archive, as
// find_archive_file, the path the entry's name.
FindFile find_set_file(const SetFolder& folder, const char* name, char* path);

// The file that name (as the .cnf writes it) finds as find_set_file finds it, by its identity;
// unknown when none is found or it cannot be looked at.
FileIdentity set_file_identity(const SetFolder& folder, const char* name);

// Whether path leads to a file of the set in a folder (a cell or colour file that a line of
// config names, found as find_set_file finds it), so that writing it would destroy the set.
// Never for a set in an archive, whose files are entries.
bool names_set_file(const SetConfig& config, const SetFolder& folder, const char* path);

// Opens the file at path for reading through the programs' one opener, naming it with -v under
// label (nullptr: never named); nullptr when it does not open or is a folder. A path "-" is
// the file of that name. In an archive, path is an entry's name, shown as ARCHIVE:ENTRY.
FILE* open_set_file(const SetFolder& folder, const char* path, const char* label);

// A colour file's layout, from its header or the headerless layout.
struct ColorFileFacts {
    bool headered;
    int bits;               // a colour: 12 or 24
    long colors_per_group;  // as the header claims, up to 65535
    long groups;
};

// The colours a page draws a colour file's cells in, as pixspill -g draws a cell: the
// colours of the page's group and of the groups after it, up to the table's 256 entries, black
// past them (an 8-bit cell through 16-colour groups reads on into the next groups).
struct ColorGroup {
    Rgb entries[palette_size];
    int colors;      // filled from the file, at most palette_size
    int group;       // the group read from: the page's, or 0 for a file of fewer groups
    long per_group;  // the file's colours a group
};

// Consumes the colour file at path, opened once, and loads it from group group on, or from
// group 0 when the file holds fewer than group + 1 groups. Fault::open when it does not open,
// Fault::read when it is no colour file pixset reads or ends before the group's colours (or, as
// pixspill reads them, before the table's 256 entries from that group on).
Fault load_color_group(const SetFolder& folder, const char* path, int group, ColorFileFacts* facts,
                       ColorGroup* colors);

// As load_color_group, for a colour file opened as stream whose start is read already.
Fault read_page_colors(const KissStart& start, FILE* stream, int group, ColorFileFacts* facts,
                       ColorGroup* colors);

// A cell's layout as stored: whether it has a header and its file mark (0 without one).
struct CellLayout {
    bool headered;
    int mark;
    CellHeader cell;
};

// Opens the cell file at path, once, and reads its header; *stream is then at the first row,
// for the caller to close. Fault::open when it does not open (*stream nullptr), else
// Fault::header or Fault::format as read_cell_header (*stream open).
Fault open_cell(const SetFolder& folder, const char* path, CellLayout* layout, FILE** stream);

// The layout of a cell whose start (read_kiss_start) is read; faults as open_cell.
Fault read_cell_start(const KissStart& start, CellLayout* layout);

// Consumes the cell's rows, checking that they arrive whole, and sets *highest to the highest
// pixel value of a palette cell (0 for a 32-bit cell). Fault::pixels when a row is cut short.
Fault scan_cell_pixels(CellReader* reader, FILE* stream, const CellHeader& cell, int* highest);

#endif
