// Command-line scanning, usage and help texts, the same in every program.
#ifndef COMMON_COMMAND_LINE_H
#define COMMON_COMMAND_LINE_H

#include <cstdio>

// Called for each option word with the program's options struct, the letter and, for letters
// that take a name, the next word. Returns 0 to go on, or the exit status to stop with.
using option_handler = int (*)(void* options, char letter, const char* name);

// What one program's command line takes, and the lines that tell of it. The usage text of -?
// and -V is the programs' old one: a banner, the usage line and option_lines. --help is the
// program's own text in plain words: "Usage: <name> " and then help_lines, the rest of the
// usage line first. Each line ends in '\n'; each list ends with nullptr.
struct CommandLineTexts {
    const char* name;            // the program's own, which --version shows
    const char* naming_letters;  // letters that take the next word as a name
    option_handler handle;
    const char* const* option_lines;
    const char* const* help_lines;
    // false: the old scan, which pixspill and pixfold keep (a naming option given as the last
    // word is ignored, "--word" is the option '-'). true: each of those is reported, and the
    // usage text follows as for -?.
    bool strict = false;
};

// Scans the words after the program name while they begin with '-'. Only the letter after
// the dash counts; a naming option given as the last word is ignored. The words "--help" and
// "--version" write their text to standard output and end the run, with status 0 or, when the
// text could not be written, 255. With texts.strict, a naming option given as the last word
// ("option ``-x'' needs a word after it!") and any other word that begins with "--" ("unknown
// option ``--word''!") are reported and end the run as -? does. The first other word names the
// input, and "-" alone is standard input; *input is set to that name, or nullptr for standard
// input. Each word after the input name is reported as ignored. Returns 0 when the run goes
// on, or 1 when it ends here with *exit_status.
// Each option is handed to texts.handle with options.
int scan_command_line(int argc, char** argv, const CommandLineTexts& texts, void* options,
                      const char** input, int* exit_status);

// The option scan of scan_command_line for a program that takes several names: scans the
// words while they begin with '-' as scan_command_line does, and sets *first_name to the index
// of the first word after them (argc when there is none), the program's to take from there.
// Returns 0 when the run goes on, or 1 when it ends here with *exit_status.
int scan_options(int argc, char** argv, const CommandLineTexts& texts, void* options,
                 int* first_name, int* exit_status);

// The letters that are not a program's own, for the default of its option switch: -v sets
// *verbose (progress messages on standard error) and returns 0; -? and -V write the usage text with
// the given option lines (ended by nullptr) and return 1; any other letter is reported as not in
// the program's table before the usage text, and returns 1.
int take_verbose_usage_or_unknown(char letter, const char* const* option_lines, bool* verbose);

// Writes lines (each ending in '\n', the list in nullptr) to stream: a usage or help text.
void write_lines(const char* const* lines, FILE* stream);

// Takes a palette group word (-g): decimal digits only, 0 to 65535. 0 and the number, or 1.
int parse_group(const char* word, int* group);

#endif
