#include "common/command_line.h"

#include <cstdio>
#include <cstring>

#include "common/report.h"

#ifndef PIXTOOLS_VERSION
#error "PIXTOOLS_VERSION is set by the build from the project's version"
#endif

namespace {

// The texts below are the programs' own, kept byte for byte as users and scripts know them:
// "[input.cel]" is the usage line of pixspill and of pixfold too, and "unknow option" is
// spelt so. They are not typos to fix.
void write_usage(FILE* stream, const char* const* option_lines)
{
    const char* name = program_name();
    std::fprintf(stream, "* %s %s *\n", name, "$Revision: 1.3 $");
    std::fprintf(stream, "usage : %s [option...] [input.cel]\n", name);
    std::fputs("option:\n", stream);
    write_lines(option_lines, stream);
}

// Output asked for on standard output is the whole point of the run, so a write that did not
// reach it fails the run (255, no message of its own, as a failed close of the input).
int finish_standard_output()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : -1;
}

// --help and --version, which only the whole word names: writes the text and returns 0 with
// the run's exit status in *exit_status, or returns 1 when the word is neither.
int take_long_option(const char* word, const CommandLineTexts& texts, int* exit_status)
{
    if (std::strcmp(word, "--help") == 0) {
        std::printf("Usage: %s ", program_name());
        write_lines(texts.help_lines, stdout);
    } else if (std::strcmp(word, "--version") == 0) {
        std::printf("%s %s\n", texts.name, PIXTOOLS_VERSION);
    } else {
        return 1;
    }
    *exit_status = finish_standard_output();
    return 0;
}

// A strict program's answer to an option word it cannot take, an unknown "--word" or a naming
// option with no word after it: the word named, then the usage text as -? writes it. Returns
// the status of -?.
int refuse_word(const char* word, bool unknown, const CommandLineTexts& texts, void* options)
{
    if (unknown)
        report_error("unknown option ``%s''!", word);
    else
        report_error("option ``%s'' needs a word after it!", word);
    return texts.handle(options, '?', nullptr);
}

}  // namespace

int scan_options(int argc, char** argv, const CommandLineTexts& texts, void* options,
                 int* first_name, int* exit_status)
{
    *exit_status = 0;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        if (argv[i][1] == '-' && take_long_option(argv[i], texts, exit_status) == 0)
            return 1;
        const char letter = argv[i][1];
        const bool naming = std::strchr(texts.naming_letters, letter) != nullptr;
        const bool last = i + 1 >= argc;
        if (naming && last && !texts.strict)
            continue;
        const int status = texts.strict && (letter == '-' || (naming && last))
                               ? refuse_word(argv[i], letter == '-', texts, options)
                               : texts.handle(options, letter, naming ? argv[++i] : nullptr);
        if (status != 0) {
            *exit_status = status;
            return 1;
        }
    }
    *first_name = i;
    return 0;
}

int scan_command_line(int argc, char** argv, const CommandLineTexts& texts, void* options,
                      const char** input, int* exit_status)
{
    *input = nullptr;
    int i = 0;
    if (scan_options(argc, argv, texts, options, &i, exit_status) != 0)
        return 1;
    if (i >= argc)
        return 0;
    if (std::strcmp(argv[i], "-") != 0)
        *input = argv[i];
    // Ignored words are named, so a request given after the input (an option the user meant,
    // a second file) is never dropped without a word.
    while (++i < argc)
        report_error("``%s'' after the input name ignored!", argv[i]);
    return 0;
}

int take_verbose_usage_or_unknown(char letter, const char* const* option_lines, bool* verbose)
{
    switch (letter) {
    case 'v':
        *verbose = true;
        return 0;
    case '?':
    case 'V':
        write_usage(stderr, option_lines);
        return 1;
    default:
        report_error("unknow option '%c'\n", letter);
        write_usage(stderr, option_lines);
        return 1;
    }
}

int parse_group(const char* word, int* group)
{
    long value = 0;
    if (*word == '\0')
        return 1;
    for (const char* c = word; *c; ++c) {
        if (*c < '0' || *c > '9')
            return 1;
        value = value * 10 + (*c - '0');
        if (value > 65535)
            return 1;
    }
    *group = static_cast<int>(value);
    return 0;
}

void write_lines(const char* const* lines, FILE* stream)
{
    for (; *lines; ++lines)
        std::fputs(*lines, stream);
}
