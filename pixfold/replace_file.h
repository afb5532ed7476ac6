// Writing a file so that a failure never costs the bytes of the file it was to replace.
#ifndef PIXFOLD_REPLACE_FILE_H
#define PIXFOLD_REPLACE_FILE_H

#include <cstdio>

// What write_file_safely returns besides 0.
constexpr int replace_open_failed = 1;
constexpr int replace_write_failed = 2;

// True when name is a regular file that is the file of descriptor input_fd or the file that
// standard output writes to, so that writing it would destroy what is being read or written.
bool names_input_or_output(const char* name, int input_fd);

// Writes the file of that name through write, which returns 0 on success. A regular file, or
// a name that does not exist yet, is written to a temporary file in the same folder that is
// renamed over it only once written and closed whole; the new file gets the mode of the old
// one, or what a plain create would give. Anything else (a device, a FIFO) is written
// directly. Returns 0, replace_open_failed when nothing could be opened for writing, or
// replace_write_failed when writing, closing or the rename fails; the temporary file is then
// gone and an old file keeps its bytes.
int write_file_safely(const char* name, int (*write)(FILE* stream));

#endif
