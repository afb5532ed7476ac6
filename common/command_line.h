// Command-line scanning and usage text, the same in both programs.
#ifndef COMMON_COMMAND_LINE_H
#define COMMON_COMMAND_LINE_H

// Called for each option word with its letter and, for letters that take a name, the next word.
// Returns 0 to go on, or the exit status to stop with.
using option_handler = int (*)(char letter, const char* name);

// Scans the words after the program name while they begin with '-'. Only the letter after
// the dash counts; a naming option given as the last word is ignored. Sets *input to the
// first other word, or nullptr. Returns 0, or the status a handler stopped with.
int scan_command_line(int argc, char** argv, const char* naming_letters, option_handler handle,
                      const char** input);

// Writes the usage text with the given option lines (ended by nullptr) to standard error;
// returns 1.
int print_usage(const char* const* option_lines);

// Reports letter as an option not in the program's table, then writes the usage text; returns 1.
int reject_option(char letter, const char* const* option_lines);

#endif
