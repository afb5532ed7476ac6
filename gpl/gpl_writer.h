// Writer of GIMP palette files (.gpl): one group of colours, as paint programs read it:
//
//   GIMP Palette
//   Name: <name>
//   Columns: 16
//   # <comment>
//     0   0   0	index 0
//   255 255 255	index 1
//
// each sample right-aligned in 3 places, a tab, then "index N" (N from 0).
#ifndef GPL_GPL_WRITER_H
#define GPL_GPL_WRITER_H

#include <cstdio>

#include "common/fault.h"
#include "common/palette.h"

// Writes the n colours of entries as a .gpl named name, with the comment line comment (after
// "# "); a control character in either (a newline would end the line) is written as '?'.
// Fault::write when the stream does not take it all.
Fault write_gpl(FILE* stream, const char* name, const char* comment, const Rgb* entries, int n);

#endif
