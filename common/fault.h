// The one vocabulary of failures: readers and writers return a Fault and print nothing; each
// program turns it into its own message in one table.
#ifndef COMMON_FAULT_H
#define COMMON_FAULT_H

enum class Fault {
    none,

    // Any input, whatever its format.
    open,      // a file does not open, or is a folder
    close,     // the input's close failed after it was read
    read,      // a colour file that is short or no colour file
    no_group,  // a palette group that the colour file does not hold, or no group number
    format,    // not a file of the format read, at a point with no message of its own
    header,    // a header field that is bad, missing or cut short
    pixels,    // a row cut short, or a sample that is no sample or above maxval

    // Any output.
    same_file,         // an output name that is the input or standard output's file
    write_top_margin,  // the rows of the top margin did not go out
    write_margin,      // a row's margin did not go out
    write_pixels,      // a row's pixels did not go out
    write,             // any other write, and the final flush

    // A picture folded into a cell.
    too_many_colors,  // a colour that the cell's palette has no index for
    offset_range,     // an offset past the 65535 that a cell holds
    temporary_file,   // -o's temporary file does not open, write or read back
    key_color,        // a -T colour whose samples pass the picture's maxval

    // The cell folded onto (-u).
    stdin_twice,      // two inputs that are both to be read from standard input
    wrong_size,       // a picture that is neither size of the cell it is folded onto
    outside_frame,    // a visible pixel outside the frame of the cell it is folded onto
    no_colors,        // a palette cell folded onto with no colours to compare its pixels with
    foreign_palette,  // without colours to compare, an indexed picture's palette not of the cell
    flattened,        // a picture without alpha with no pixel of the cell's transparent colour
    short_cell,       // the cell folded onto ends before its last row

    // The set.
    no_page,        // a page that the set has no page line for
    no_color_file,  // a colour file number that the set has no % line for
    too_large,      // a picture larger than the program draws in memory, or empty
    name_clash,     // two files of the set that would be written under one name

    // A colour file edited (pixpal).
    entries_past_group,  // colours to put in a group past the colours it holds
    not_12_bits,         // a colour to put in a 12-bit colour file that it does not hold exactly
    groups_differ,       // colour files joined whose colours a group differ
    too_many_groups,     // a colour file of more groups than its header holds

    // An archive (a set's, or a layered picture's container).
    archive_damaged,  // not an archive read here, or damaged, or cut short
    archive_limit,    // entries, an entry's size or all sizes together past the limits
    archive_unsafe,   // an entry that is a link or device, or whose name may reach outside
    archive_method,   // an entry packed by a method that is not unpacked
    no_set,           // an archive that holds no .cnf
    several_sets,     // an archive of several .cnf files, none of them named

    // A layered picture (OpenRaster).
    ora_format,        // a container without the mimetype or stack.xml, or a stack.xml not read
    ora_limit,         // entries, stack.xml, layers, nesting or a layer's size past the limits
    folder_not_empty,  // a folder to make a new set in that holds files already
};

// The enumerator's name ("short_cell"), or "unknown fault" for a value that is none; for the
// line a program writes about a fault its table has no text for, and for the tests.
inline const char* fault_name(Fault fault)
{
    switch (fault) {
    case Fault::none:
        return "none";
    case Fault::open:
        return "open";
    case Fault::close:
        return "close";
    case Fault::read:
        return "read";
    case Fault::no_group:
        return "no_group";
    case Fault::format:
        return "format";
    case Fault::header:
        return "header";
    case Fault::pixels:
        return "pixels";
    case Fault::same_file:
        return "same_file";
    case Fault::write_top_margin:
        return "write_top_margin";
    case Fault::write_margin:
        return "write_margin";
    case Fault::write_pixels:
        return "write_pixels";
    case Fault::write:
        return "write";
    case Fault::too_many_colors:
        return "too_many_colors";
    case Fault::offset_range:
        return "offset_range";
    case Fault::temporary_file:
        return "temporary_file";
    case Fault::stdin_twice:
        return "stdin_twice";
    case Fault::wrong_size:
        return "wrong_size";
    case Fault::outside_frame:
        return "outside_frame";
    case Fault::no_colors:
        return "no_colors";
    case Fault::foreign_palette:
        return "foreign_palette";
    case Fault::flattened:
        return "flattened";
    case Fault::key_color:
        return "key_color";
    case Fault::short_cell:
        return "short_cell";
    case Fault::no_page:
        return "no_page";
    case Fault::no_color_file:
        return "no_color_file";
    case Fault::too_large:
        return "too_large";
    case Fault::name_clash:
        return "name_clash";
    case Fault::entries_past_group:
        return "entries_past_group";
    case Fault::not_12_bits:
        return "not_12_bits";
    case Fault::groups_differ:
        return "groups_differ";
    case Fault::too_many_groups:
        return "too_many_groups";

    case Fault::archive_damaged:
        return "archive_damaged";
    case Fault::archive_limit:
        return "archive_limit";
    case Fault::archive_unsafe:
        return "archive_unsafe";
    case Fault::archive_method:
        return "archive_method";
    case Fault::no_set:
        return "no_set";
    case Fault::several_sets:
        return "several_sets";
    case Fault::ora_format:
        return "ora_format";
    case Fault::ora_limit:
        return "ora_limit";
    case Fault::folder_not_empty:
        return "folder_not_empty";
    }
    return "unknown fault";
}

// GoogleTest's printer for a Fault, so that a failed comparison names it; only the tests'
// build defines PIXTOOLS_GTEST_PRINTERS, which keeps the programs free of iostreams.
#ifdef PIXTOOLS_GTEST_PRINTERS
#include <cstring>
#include <ostream>
inline void PrintTo(Fault fault, std::ostream* out)
{
    const char* name = fault_name(fault);
    if (std::strcmp(name, "unknown fault") == 0)
        *out << name << " (" << static_cast<int>(fault) << ')';
    else
        *out << "Fault::" << name;
}
#endif

#endif
