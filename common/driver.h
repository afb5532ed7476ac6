// The sequence both drivers share: a colour file loaded by name, and an input opened, converted
// and closed.
#ifndef COMMON_DRIVER_H
#define COMMON_DRIVER_H

#include <cstdio>

// How a program shows its colour file: the -v line is "<verbose_label>: <name>\n", "-" (standard
// input) is shown as stdin_name, and message_end follows "open error!" and "read error!".
struct ColorFileForms {
    const char* verbose_label;
    const char* stdin_name;
    const char* message_end;
};

// Gives standard input large buffers and binary mode, and standard output large buffers and,
// when binary_output, binary mode; called once, before either stream is used.
void prepare_standard_streams(bool binary_output);

// Loads the colour file of that name, "-" for standard input, into the palette table, writing
// the -v line first, and closes it; 0, or the exit status of a reported open or read failure.
int load_color_file(const char* name, const ColorFileForms& forms);

// One conversion of an opened input, which messages call name; 0, or the exit status of a
// failure it reported.
using convert_step = int (*)(FILE* stream, const char* name);

// Opens the input of that name, or takes standard input for nullptr (shown as "*stdin*"),
// writes the -v line "<verbose_label>: <name>\n", converts it and closes it. Returns 0, the
// status of a reported open or conversion failure, or -1 (255) after a failed close, which
// has no message of its own.
int convert_input(const char* name, const char* verbose_label, convert_step convert);

#endif
