// Option state of pixspill, set while the command line is scanned; -v is the shared verbose
// of command_line.h.
#ifndef PIXSPILL_SETTINGS_H
#define PIXSPILL_SETTINGS_H

// What -a, -b and -t choose; the last of them on the command line wins.
enum class OutputForm {
    raw,   // "P6"
    text,  // "P3"
    pam,   // "P7" with an alpha plane: value 0 and the margin transparent
};

extern OutputForm output_form;
extern bool ignore_offsets;    // draw the cell alone, without its margin
extern bool palette_comments;  // palette as comment lines in the PPM header

// Puts every option of pixspill, -v included, back to its start value; for fuzz targets and
// tests.
void reset_spill_settings();

#endif
