// The one way every program opens what it reads: a picture or cell, or a colour file, by name
// or as standard input, with the -v line that names it.
#ifndef COMMON_OPEN_FILE_H
#define COMMON_OPEN_FILE_H

#include <cstdio>

#include "common/fault.h"

// How a program shows one kind of file: the -v line is "<verbose_label>: <name>\n", and
// standard input is shown as stdin_name. The picture or cell of a run is the large-buffered
// input.
struct FileTexts {
    const char* verbose_label;
    const char* stdin_name;
    bool large_buffer;
};

// What the programs' opens share: standard input is read by one file only, and once it is
// closed a later open of it reads as empty.
struct Inputs {
    bool stdin_closed;
};

// A file opened for reading and the name its messages give it.
struct Opened {
    FILE* stream;
    const char* display_name;
};

// Opens name for reading ("-" or nullptr: standard input); when it does not open and fallback
// is given, fallback instead, shown by its own name once it opens. With verbose, writes the
// -v line. Fault::open when neither opens (or one is a folder), with opened->display_name the
// name to report; the stream is then nullptr.
Fault open_named(const Inputs& inputs, const char* name, const char* fallback,
                 const FileTexts& texts, bool verbose, Opened* opened);

// Writes the -v line of an opened file; for a program that shows it only once it is read.
void show_opened(const Opened& opened, const FileTexts& texts);

// Closes a stream that open_named opened. Returns 0, or EOF when the close fails: the input
// is read to the end of what was needed, so a failed close loses nothing read, yet it tells of
// a fault, and a run that ends in one has not succeeded.
int close_named(Inputs& inputs, FILE* stream);

// close_named for the input of a run that ended in fault: a failed close turns success into
// Fault::close, which has no message of its own.
Fault close_input(Inputs& inputs, FILE* stream, Fault fault);

// The path of the file called name in the folder of path, into buffer of size bytes; nullptr
// when path names no folder, or the result does not fit.
const char* path_beside(const char* path, const char* name, char* buffer, int size);

#endif
