// The one vocabulary of failures: readers and writers return a Fault and print nothing; each
// program turns it into its own message in one table.
#ifndef COMMON_FAULT_H
#define COMMON_FAULT_H

enum class Fault {
    none,
    open,              // a file does not open, or is a folder
    close,             // the input's close failed after it was read
    read,              // a colour file that is short or no colour file
    no_group,          // a palette group that the colour file does not hold, or no group number
    format,            // not a file of the format read, at a point with no message of its own
    header,            // a header field that is bad, missing or cut short
    pixels,            // a row cut short, or a sample that is no sample or above maxval
    too_many_colors,   // a colour that the cell's palette has no index for
    temporary_file,    // -o's temporary file does not open, write or read back
    same_file,         // an output name that is the input or standard output's file
    write_top_margin,  // the rows of the top margin did not go out
    write_margin,      // a row's margin did not go out
    write_pixels,      // a row's pixels did not go out
    write,             // any other write, and the final flush
    no_page,           // a page that the set has no page line for
    no_color_file,     // a colour file number that the set has no % line for
    too_large,         // a picture larger than the program draws in memory, or empty
    wrong_size,        // a picture that is neither size of the cell it is folded onto
    outside_frame,     // a visible pixel outside the frame of the cell it is folded onto
    no_colors,         // a palette cell folded onto with no colours to compare its pixels with
    short_cell,        // the cell folded onto ends before its last row
    offset_range,      // an offset past the 65535 that a cell holds
    stdin_twice,       // two inputs that are both to be read from standard input
    entries_past_group,  // colours to put in a group past the colours it holds
    not_12_bits,         // a colour to put in a 12-bit colour file that it does not hold exactly
    groups_differ,       // colour files joined whose colours a group differ
    too_many_groups,     // a colour file of more groups than its header holds
};

#endif
