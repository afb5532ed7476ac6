// What the system the programs run on decides: how a program starts and ends, whether standard
// output is a terminal, random bytes, a temporary stream, the null device and which names are a
// folder's own entries. The build picks one implementation, platform_posix.cpp or
// platform_windows.cpp; everything else in the programs is the same on every system.
#ifndef COMMON_PLATFORM_H
#define COMMON_PLATFORM_H

#include <cstddef>
#include <cstdio>

// The program's own work, given the command line as main gets it; returns the exit status, or
// -1 for a failure.
using program_run = int (*)(int argc, char** argv);

// Runs a program as its main: sets the name its messages show (the last part of argv[0], or
// name when there is none) and returns run's status as the exit status, -1 as 255. On Windows
// standard input, output and error are binary from the first byte (no CR is added before LF),
// the name is shown without ".exe", and the command line arrives in UTF-8.
int run_main(int argc, char** argv, const char* name, program_run run);

// True when standard output is a terminal (on Windows a console: the null device and files are
// not).
bool stdout_is_terminal();

// Fills buffer with size bytes from the system's random source; false, the buffer's bytes then
// unknown, when there is none or it failed.
bool random_bytes(void* buffer, size_t size);

// A new empty file for reading and writing that is gone once closed or the program ends,
// however it ends, in the system's folder for temporary files; nullptr when none can be made.
FILE* temporary_stream();

// Opens the file of that name for binary reading, as fopen does; on Windows so that it can be
// replaced (write_file_safely) while it is open, as on other systems. nullptr when it does not
// open.
FILE* open_for_reading(const char* name);

// A stream that reads the size bytes at data, which must outlive it; nullptr when none opens.
FILE* open_memory_reader(void* data, size_t size);

// A stream to write bytes into memory, which close_memory_writer closes: *bytes (allocated with
// malloc, for the caller to free) and *size are then what was written. nullptr when none opens.
FILE* open_memory_writer(char** bytes, size_t* size);

// Closes a stream of open_memory_writer, setting *bytes and *size; 0, or EOF when the close
// (or, on Windows, reading the bytes back) failed.
int close_memory_writer(FILE* stream, char** bytes, size_t* size);

// Opens the null device for reading, which reads as empty; nullptr when it does not open.
FILE* open_null_device();

// True when name is one entry of a folder on every system: not empty, "." or "..", and holding
// no '/', '\\' or ':' (MS-DOS's folder separator and drive letter; a set naming ..\\x.cel names
// no file of its folder), and on Windows no device name, CON, NUL, COM1 and their kind, with or
// without an extension; so that a folder joined with it names a file in that folder.
bool names_one_entry(const char* name);

// Makes the folder path, open to all as the umask lets it; false when it cannot be made.
bool make_folder(const char* path);

// Which file path leads to, following links: *device and *number are its device and inode (on
// Windows its volume's serial number and file index), equal for two names of one file. False
// when it cannot be looked at.
bool file_identity(const char* path, unsigned long long* device, unsigned long long* number);

// The last separator of path's folders ('/'; on Windows the backslash too), or nullptr when it has
// none.
const char* last_separator(const char* path);

#endif
