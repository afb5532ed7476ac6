// Reader of a KiSS set's configuration file (.cnf): the screen, the colour files, the cells in
// the order they stack, and where each object stands on each page.
//
// A text file of one command a line, told by its first character; lines end in LF, CR LF or a
// CR alone, and ';' starts a comment to the end of its line (";@" event scripts are comments
// here too):
//   (W,H)                      the screen size; 448 x 320 when absent
//   [N                         the border colour, read and kept
//   %NAME                      a colour file: the first is colour file 0, the next 1, ...
//   #O[.F] NAME [*P] [:S S ...] a cell of object O (fix value F ignored) from cell file NAME,
//                              through colour file P (default 0), on pages S (default every
//                              page); listed top first
//   $G X,Y X,Y ...             a page, page 0 first: palette group G, then one position per
//                              object 0, 1, 2, ..., '*' for none; lines beginning with a blank
//                              go on with it
// Other lines are ignored. Blanks are spaces and tabs; a position may be negative. A command line
// that cannot be read is recorded and left out, except that a % or $ line still takes its colour
// file number or page (with the empty name, or group 0 and no positions past those read), so that
// those after it keep theirs.
#ifndef KISS_SET_CONFIG_H
#define KISS_SET_CONFIG_H

#include <cstdint>
#include <cstdio>

#include "kiss/header.h"

// Fixed limits, far above what sets hold, so that a set reads in fixed memory: what goes past
// one is recorded as a problem and left out.
constexpr int set_page_count = 10;              // pages 0..9
constexpr int set_group_count = 10;             // palette groups 0..9
constexpr int set_object_count = 4096;          // object numbers 0..4095
constexpr int set_cell_count = 8192;            // cell lines
constexpr int set_color_file_count = 256;       // colour files 0..255
constexpr int set_name_size = 256;              // bytes of a file name, with its NUL
constexpr int set_name_pool_size = 262144;      // bytes of all names, with their NULs
constexpr int set_line_size = 65536;            // bytes of a line, without its end
constexpr int set_problem_count = 256;          // problems kept; the rest are only counted
constexpr long set_most_screen = 65535;         // a screen's width and height: 1..65535
constexpr long set_most_coordinate = 65535;     // a position's x and y: -65535..65535
constexpr long set_number_ceiling = 999999999;  // larger numbers read as this

constexpr long set_default_width = 448;
constexpr long set_default_height = 320;
constexpr uint16_t set_every_page = (1u << set_page_count) - 1;

enum class SetProblemKind : uint8_t {
    not_understood,        // a command line (or continuation) of a form not read here
    line_too_long,         // longer than set_line_size before any comment; left out
    out_of_range,          // a number past its range (value): object, page, colour file, group,
                           // border colour, screen size, coordinate
    too_many_cells,        // a cell line past set_cell_count
    too_many_color_files,  // a % line past set_color_file_count
    too_many_pages,        // a page line past set_page_count
    name_too_long,         // a file name of set_name_size bytes or more (value: its length)
    names_full,            // the name pool is full
    nul_byte,              // a line holding a NUL byte before any comment; left out
    no_color_file,         // a cell's colour file (value) has no % line
    no_page_line,          // a cell lists a page (page) that has no page line
    no_position,           // object (value) has no position on a page (page) where its cells show
};

struct SetProblem {
    long line;  // of the .cnf, from 1: for no_position the page line's, else the line at fault
    SetProblemKind kind;
    long value;  // the number out of range, the colour file, the object; else 0
    int page;    // for no_page_line and no_position; else -1
};

struct SetColorFile {
    uint32_t name;  // offset of its name in the name pool; 0, the empty name, for a % line
    long line;      // that could not be read (which still takes its number)
};

struct SetCell {
    uint32_t name;  // offset of the cell file's name in the name pool
    long line;
    uint16_t object;      // below set_object_count
    uint16_t color_file;  // below set_color_file_count; may have no % line (a problem)
    uint16_t pages;       // bit p for page p; set_every_page when the line lists none
    bool pages_listed;    // the line gave ":S ..."
};

struct SetPosition {
    int32_t x;
    int32_t y;
    bool given;  // false for '*' and for objects the page line does not reach
};

struct SetPage {
    long line;      // of its '$' line
    uint8_t group;  // the palette group, below set_group_count
    SetPosition positions[set_object_count];
};

// A whole set as its .cnf gives it. About 940 KiB: allocate it once, not on the stack.
struct SetConfig {
    long screen_width;   // as written (up to set_number_ceiling), or the default; a size
    long screen_height;  // of 0 or past set_most_screen is also an out_of_range problem
    bool screen_given;
    long screen_line;   // of the (W,H) line that gave the size; 0 when absent
    long border_color;  // -1 when absent
    int color_file_count;
    SetColorFile color_files[set_color_file_count];
    int cell_count;
    SetCell cells[set_cell_count];  // top first
    int object_count;               // one past the highest object number of a cell
    int page_count;                 // page lines read: pages 0..page_count-1, the only ones set
    SetPage pages[set_page_count];
    long problem_count;  // every problem found; the first set_problem_count are kept
    SetProblem problems[set_problem_count];
    long lines_left_out;  // lines with a problem of their own: left out whole or in part
    uint32_t name_pool_used;
    char name_pool[set_name_pool_size];
    long line_count;
};

// Consumes the stream to its end and fills config from scratch with what it says, recording
// every problem the file alone shows: those of single lines in order of line, then those of
// the whole set (colour files by cell line, page lines by cell line, positions by page and
// object). Memory is config and a line buffer of set_line_size bytes on the stack; time is
// linear in the file's size. Returns 0, or 1 when the stream failed (config then holds what
// was read before).
int read_set_config(FILE* stream, SetConfig* config);

// As read_set_config, for a .cnf whose start (read_kiss_start, to tell it from a cell or a
// colour file) is read already.
int read_set_config_after(const KissStart& start, FILE* stream, SetConfig* config);

// The name at offset name of the pool.
const char* set_name(const SetConfig& config, uint32_t name);

// Whether the cell shows on page: the page has a page line and the cell lists it or none.
bool cell_shows_on(const SetConfig& config, const SetCell& cell, int page);

#endif
