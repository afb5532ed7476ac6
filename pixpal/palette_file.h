// pixpal's work on colour files, a group at a time through kiss/'s reader and writer: the
// listing, groups as GIMP palettes and back, another colour depth, a join, a swatch. Each
// reads colour files already started (start_color_file) and writes to a stream it is given.
#ifndef PIXPAL_PALETTE_FILE_H
#define PIXPAL_PALETTE_FILE_H

#include <cstdio>

#include "common/fault.h"
#include "common/replace_file.h"
#include "gpl/gpl_reader.h"
#include "kiss/color_file_reader.h"

// The most colours a group that pixpal reads: a cell's palette.
constexpr long pixpal_most_colors = palette_size;
// The most groups a headered file's header holds.
constexpr long pixpal_most_groups = 65535;

// A colour file being read, and the name its messages and outputs give it.
struct PalInput {
    const char* shown;
    bool standard_input;
    ColorFileReader reader;
};

// Which file a failure is about.
enum class Subject { color_file, gpl, output, swatch };

// What a failure is about: the fault; the kind of file and its name; the .gpl's fault and line
// (GplFault::none, 0: none); the numbers its message gives.
struct PalFailure {
    Fault fault;
    Subject subject;
    const char* name;
    GplFault gpl;
    long line;
    long first;
    long second;
};

// Checks what every run needs of a started colour file: at most pixpal_most_colors colours a
// group (Fault::too_large, with the number).
Fault check_colors_a_group(const PalInput& input, PalFailure* failure);

// The listing: "color file: NAME", "layout: headered|headerless", "color depth: B bits",
// "colors a group: C", "groups: G", then for each group "group N:" and its entries as
// "  I: #rrggbb ..." 16 a line, I the first entry's index (4 places). Fault::read when the
// file ends before its last group, Fault::write when out fails.
Fault list_colors(PalInput* input, FILE* out);

// Group group of the file as a .gpl (gpl_writer's layout), named "NAME group N". Fault::read
// when the file ends first, Fault::write when out fails. The group is the caller's to check.
Fault write_group_gpl(PalInput* input, long group, FILE* out);

// Every group as the .gpl of write_group_gpl, into dir as BASE-gN.gpl (BASE: the file's name
// without folder and its last extension; "stdin" for standard input), each file written
// through write_file_safely, never over a guarded file. Fault::open or Fault::write (or
// Fault::same_file) with failure naming the file, Fault::read for the colour file.
Fault write_group_gpls(PalInput* input, const char* dir, const GuardedFiles& guarded,
                       PalFailure* failure);

// Reads the .gpl for -u and -a: at most the group's colours, each one that a 12-bit file
// holds exactly when the colour file is 12-bit. Fault::format with failure's gpl and line, or
// Fault::entries_past_group or Fault::not_12_bits with the line and the number of colours a
// group or the colour's index; failure names the .gpl.
Fault read_new_colors(FILE* stream, const char* shown, const ColorFileLayout& layout,
                      GplPalette* colors, PalFailure* failure);

// What a colour file written is made of; the writer of write_colors reads its inputs while it
// writes.
enum class PalEdit {
    update,  // -u: the .gpl's colours over group's from its first entry
    add,     // -a: a new group after the last: group's colours, the .gpl's over them
    depth,   // -d: every colour at depth bits
    join,    // -j: the groups of every input in turn
};
struct PalJob {
    PalEdit edit;
    PalInput* inputs;  // one, or for join each file in turn
    int input_count;
    long group;                // update, add
    const GplPalette* colors;  // update, add
    int depth;                 // depth: 12 or 24
    long* moved;               // set to the colours that a change to 12 bits moved
    int* failed;               // set to the input that ended before its last group
};

// The layout of the file that job writes: update keeps the input's; add is headered, one
// group more; depth is headered at 24 bits, and at 12 keeps the input's header or none; join is
// headered, 12-bit when every input stores 12 bits, else 24, its groups those of all. Checks
// first what fails before anything is written: a group past the file's last (Fault::no_group),
// groups past pixpal_most_groups (Fault::too_many_groups), inputs of different colours a group
// (Fault::groups_differ, failure naming the first that differs and its colours a group).
Fault plan_colors(const PalJob& job, ColorFileLayout* layout, PalFailure* failure);

// Writes the colour file of job (context: a PalJob; its layout is plan_colors's) to stream and
// flushes it: a file_writer for write_file_safely. Fault::read when an input ends before its
// last group, Fault::write when the stream fails.
Fault write_colors(FILE* stream, const void* context);

#endif
