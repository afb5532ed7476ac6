// What run_program.cpp takes from the system's own way of starting programs and making folders
// (process_posix.cpp or process_windows.cpp, which the build picks).
#ifndef TESTS_RUN_PROCESS_H
#define TESTS_RUN_PROCESS_H

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

// Runs argv (argv[0] the program's path) in folder as run_program does. The files of the run
// live beside the folder's own files, under names a test will not use.
RunResult run_argv(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                   const RunOptions& options);

// A new empty folder under the system's folder for temporary files.
std::filesystem::path make_temp_folder();

// Writes bytes into the file at path, replacing what it held.
void spit(const std::filesystem::path& path, const std::string& bytes);

#endif
