// Settings of pixfold that the header reader and the conversion read; -v is the shared
// verbose of command_line.h.
#ifndef PIXFOLD_SETTINGS_H
#define PIXFOLD_SETTINGS_H

extern const char* align_name;  // colour file loaded before the image; hints are ignored while set
extern int cell_depth;          // bits a pixel of the cell written: 4, 8 or 32 (-d)
extern bool cut_to_visible;     // -o: cut the transparent margins, their size the offsets

// Puts every setting of pixfold, -v included, back to its start value; for fuzz targets and
// tests.
void reset_fold_settings();

#endif
