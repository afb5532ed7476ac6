// Windows only: file names as the wide calls of replace_file_windows.cpp and
// staged_files_windows.cpp take them, and the streams on the files those calls open.
#ifndef COMMON_WIDE_PATH_WINDOWS_H
#define COMMON_WIDE_PATH_WINDOWS_H

#include <cstdio>

// The longest name, in UTF-16 units, that the wide calls are given.
constexpr int wide_path_size = 32768;

// name (UTF-8) as a full path in UTF-16 into wide, "\\?\" before a drive's path so that no
// limit of 260 units applies; false when it does not convert or fit. (ReplaceFileW wants full
// paths under wine.) Not reentrant: it works in a static buffer.
bool full_wide_path(const char* name, wchar_t (&wide)[wide_path_size]);

// A stream on a handle (a HANDLE, which CreateFileW opened for writing); nullptr, the handle
// then closed, when none can be made.
FILE* stream_of(void* file);

#endif
