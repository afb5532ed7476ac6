// Finding a file by a name given in any case: sets come from MS-DOS archives, so a name that a
// set's configuration gives, or pixspill's default colour file col.kcf, is matched without
// regard to case (SHIRT.CEL names shirt.cel, col.kcf names COL.KCF). pixset finds a set's files
// with it, pixspill its default colour file.
#ifndef COMMON_FIND_FILE_H
#define COMMON_FIND_FILE_H

#include <cstddef>

// Whether a and b are the same name but for the case of ASCII letters. Bytes past ASCII are
// compared as they are: MS-DOS code pages give no case mapping that a folder's names follow.
bool same_but_case(const char* a, const char* b);

enum class FindFile { found, missing, too_long };

// Looks in folder ("" for the current folder) for the entry called name that is no folder: the
// entry of exactly that name if there is one, else, of the entries whose names equal name
// without regard to ASCII case, the least in byte order (so that the choice does not hang on the
// order a folder lists its entries in); a folder of a matching name is passed over. Writes the
// entry's path, folder "/" entry or the entry alone for "", into path (path_size bytes,
// NUL-terminated) and returns found. name is one entry on every system (names_one_entry in
// common/platform.h): a name that is empty, "." or "..", or holds '/', '\' or ':' (MS-DOS's
// folder separator and drive letter), and on Windows a device name (CON, NUL, ...), is
// missing, as is everything in a folder that cannot be read. A path that would not fit in
// path_size bytes or in PATH_MAX is too_long, and path is then empty. Allocates nothing but the
// folder listing's own handle.
FindFile find_file(const char* folder, const char* name, char* path, size_t path_size);

// As find_file in the folder of the file at beside: the part of beside up to its last separator
// ('/', on Windows the backslash too), or the current folder when it has none.
FindFile find_file_beside(const char* beside, const char* name, char* path, size_t path_size);

#endif
