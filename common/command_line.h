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

// -v, the same in both programs: progress messages on standard error.
extern bool verbose;

// The letters that are not a program's own, for the default of its option switch: -v turns
// verbose on and returns 0; -? and -V write the usage text with the given option lines (ended
// by nullptr) and return 1; any other letter is reported as not in the program's table before
// the usage text, and returns 1.
int take_shared_option(char letter, const char* const* option_lines);

#endif
