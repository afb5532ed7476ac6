// Several files replaced together, all or nothing: each new file is written whole to a
// temporary file beside the one it is to replace, and only once every one is written are they
// renamed into place. Until then (after a failure, a refusal, or a signal that ends the
// program) every temporary file is removed and each old file keeps its bytes.
#ifndef COMMON_STAGED_FILES_H
#define COMMON_STAGED_FILES_H

#include "common/fault.h"
#include "common/replace_file.h"

// Starts a set of files to replace together, forgetting any before; the signals that end a run
// from outside are caught from here on, to remove the temporary files.
void begin_staging();

// Writes the new file for target through write, given context, to a temporary file
// ".<name>.XXXXXX" beside it (beside the file it leads to, for a link, which stays a link), of
// the mode target has. guarded are the files that target must not have come to be at the
// rename. Fault::none; Fault::open when the temporary file cannot be made (or its name kept:
// names of about 1 MiB in all); Fault::write when writing or closing it fails, after which it
// is gone.
Fault stage_file(const char* target, const GuardedFiles& guarded, file_writer write,
                 const void* context);

// Renames every staged file over its target, after looking up each target once more: when one
// has come to be a guarded file, nothing is renamed (Fault::same_file). Fault::write when a
// rename fails, the files before it renamed. On a failure *target names the target it was
// about; the temporary files left are removed either way, and the signals let be.
Fault commit_staged(const char** target);

// Removes every staged file, and lets the signals be.
void discard_staged();

#endif
