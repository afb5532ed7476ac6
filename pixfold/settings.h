// Settings of pixfold that the header reader and the conversion read; -v is the shared
// verbose of command_line.h.
#ifndef PIXFOLD_SETTINGS_H
#define PIXFOLD_SETTINGS_H

extern const char* align_name;  // colour file loaded before the image; hints are ignored while set

// Puts every setting of pixfold, -v included, back to its start value; for fuzz targets and
// tests.
void reset_fold_settings();

#endif
