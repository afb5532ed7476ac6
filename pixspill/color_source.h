// Where pixspill takes its palette from: the colour file given by -c, or the default col.kcf
// of the current folder or of the cell's, read from the palette group of -g.
#ifndef PIXSPILL_COLOR_SOURCE_H
#define PIXSPILL_COLOR_SOURCE_H

// How loading the colour file ended; all but loaded are reported by report_color_failure.
enum class ColorLoad { loaded, open_failed, read_failed, no_group };

// Opens the colour file, writes the -v lines, checks the -g word (nullptr for none) and loads
// the palette from that group on; *shown is the name messages give the file, valid until the
// next call. Reports nothing.
ColorLoad load_palette(const char* given, const char* cel_name, const char* group_word,
                       const char** shown);

// Reports a failed load as the message of its kind; returns the exit status.
int report_color_failure(ColorLoad failure, const char* name, const char* group_word);

#endif
