// Writing a file so that a failure never costs the bytes of the file it was to replace.
#ifndef COMMON_REPLACE_FILE_H
#define COMMON_REPLACE_FILE_H

#include <cstdio>

#include "common/fault.h"

// Writes what is to go into a file to stream, from what context points to; Fault::none on
// success.
using file_writer = Fault (*)(FILE* stream, const void* context);

// A regular file by its device and inode; known is false for anything else.
struct FileIdentity {
    bool known = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
};

// The files that a name to write must never reach: the one being read, a second one read
// beside it (the cell that pixfold -u folds onto), and the one standard output writes to.
struct GuardedFiles {
    FileIdentity input;
    FileIdentity second_input;
    FileIdentity output;
};

// The regular files of descriptors input_fd and second_fd (-1: none) and of standard output,
// as they are now: taken while the inputs are open, so that they hold after they are closed.
GuardedFiles guarded_files(int input_fd, int second_fd = -1);

// True when name resolves to one of the guarded files, so that writing it would destroy what
// is being read or written.
bool names_guarded_file(const char* name, const GuardedFiles& guarded);

// Writes the file of that name through write, given context. A regular file, or
// a name that does not exist yet, is written to a temporary file in the same folder that is
// renamed over it only once written and closed whole; the new file gets the mode of the old
// one, or what a plain create would give. Anything else (a device, a FIFO) is written
// directly. Right before the rename, or before the first byte written directly, the name is
// looked up again and refused when it has come to be a guarded file. Returns Fault::none,
// Fault::open when nothing could be opened for writing, Fault::write when writing, closing or
// the rename fails, or Fault::same_file when refused; the temporary file is then gone and an
// old file keeps its bytes.
Fault write_file_safely(const char* name, const GuardedFiles& guarded, file_writer write,
                        const void* context);

// As write_file_safely, for a name in a folder that may hold anything (a set's archive unpacked
// with its links): a name that is a symbolic link is replaced as a name, the link itself, by a
// new file of the mode a plain create gives; what the link leads to is never opened.
Fault write_entry_safely(const char* name, const GuardedFiles& guarded, file_writer write,
                         const void* context);

#endif
