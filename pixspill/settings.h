// Option state of pixspill, set while the command line is scanned; -v is the shared verbose
// of command_line.h.
#ifndef PIXSPILL_SETTINGS_H
#define PIXSPILL_SETTINGS_H

extern bool raw_output;        // "P6" when on, "P3" when off
extern bool ignore_offsets;    // draw the cell alone, without its margin
extern bool palette_comments;  // palette as comment lines in the PPM header

// Puts every option of pixspill, -v included, back to its start value; for fuzz targets and
// tests.
void reset_spill_settings();

#endif
