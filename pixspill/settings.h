// Option state of pixspill, set while the command line is scanned.
#ifndef PIXSPILL_SETTINGS_H
#define PIXSPILL_SETTINGS_H

extern bool raw_output;        // "P6" when on, "P3" when off
extern bool ignore_offsets;    // draw the cell alone, without its margin
extern bool verbose;           // progress messages on standard error
extern bool palette_comments;  // palette as comment lines in the PPM header

void reset_settings();

#endif
