// Where a set comes from: its .cnf, or an archive (LZH or ZIP, told by its first bytes) that
// holds the .cnf and the set's files, named as ARCHIVE or ARCHIVE:NAME.cnf.
#ifndef PIXSET_SET_SOURCE_H
#define PIXSET_SET_SOURCE_H

#include "common/fault.h"
#include "common/open_file.h"
#include "pixset/set_files.h"

// What the set's name on the command line opened: the .cnf's stream and the name it is shown
// by (ARCHIVE:ENTRY for an archive's), whether the set is read from archive, and the first
// bytes of a file named that were read to tell what it is (read_kiss_start's, and up to
// archive_magic_size for an LZH archive's "-l"), which the stream goes on after.
struct OpenedSet {
    Opened cnf;
    bool in_archive;
    char shown[set_path_size + archive_name_size];
    KissStart start;
};

// Opens the set called given (nullptr or "-": a .cnf on standard input), a file named being
// opened once (but for an archive that is no regular file, read again): a file that is an
// archive is read whole into archive (read_archive) and its .cnf is the one it holds, or, for
// ARCHIVE:NAME.cnf (a name that opens as no file, the part before its last ':' an archive),
// the entry NAME.cnf (in any case, as a set's files are found); any other file is the .cnf
// itself; a file named .lzh, .lha or .zip (in any case) that does not start as an archive is a
// damaged one. With verbose, "set: " and the name shown on standard error. Fault::none, or the
// fault of the .cnf not opened (Fault::open, failure naming it), of read_archive (failure
// naming the archive, or ARCHIVE:ENTRY for the entry at fault; *method the method of
// Fault::archive_method), Fault::no_set for an archive without a .cnf, Fault::several_sets for
// one of several and none named (failure naming the archive). The caller closes cnf.stream with
// close_input and frees the archive.
Fault open_set(Inputs& inputs, const char* given, bool verbose, SetArchive* archive, OpenedSet* set,
               SetFailure* failure, const char** method);

#endif
