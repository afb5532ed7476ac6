// Windows only: file names as the wide calls of replace_file_windows.cpp and
// staged_files_windows.cpp take them.
#ifndef COMMON_WIDE_PATH_WINDOWS_H
#define COMMON_WIDE_PATH_WINDOWS_H

// The longest name, in UTF-16 units, that the wide calls are given.
constexpr int wide_path_size = 32768;

// name (UTF-8) as a full path in UTF-16 into wide, "\\?\" before a drive's path so that no
// limit of 260 units applies; false when it does not convert or fit. (ReplaceFileW wants full
// paths under wine.) Not reentrant: it works in a static buffer.
bool full_wide_path(const char* name, wchar_t (&wide)[wide_path_size]);

#endif
