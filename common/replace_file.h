// Writing a file so that a failure never costs the bytes of the file it was to replace.
#ifndef COMMON_REPLACE_FILE_H
#define COMMON_REPLACE_FILE_H

#include <cstdio>

#include "common/fault.h"

// Writes what is to go into a file to stream, from what context points to; Fault::none on
// success.
using file_writer = Fault (*)(FILE* stream, const void* context);

// True when name is a regular file that is the file of descriptor input_fd or the file that
// standard output writes to, so that writing it would destroy what is being read or written.
bool names_input_or_output(const char* name, int input_fd);

// Writes the file of that name through write, given context. A regular file, or
// a name that does not exist yet, is written to a temporary file in the same folder that is
// renamed over it only once written and closed whole; the new file gets the mode of the old
// one, or what a plain create would give. Anything else (a device, a FIFO) is written
// directly. Returns Fault::none, Fault::open when nothing could be opened for writing, or
// Fault::write when writing, closing or the rename fails; the temporary file is then gone and
// an old file keeps its bytes.
Fault write_file_safely(const char* name, file_writer write, const void* context);

#endif
