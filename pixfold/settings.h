// Settings of pixfold that the header reader and the conversion read.
#ifndef PIXFOLD_SETTINGS_H
#define PIXFOLD_SETTINGS_H

extern const char* align_name;  // colour file loaded before the image; hints are ignored while set
extern bool verbose;            // progress messages on standard error

void reset_settings();

#endif
