#include "command_line.h"

#include <cstdio>
#include <cstring>

#include "report.h"

bool verbose = false;

namespace {

// The texts below are the programs' own, kept byte for byte as users and scripts know them:
// "[input.cel]" is the usage line of both programs, pixfold's too, and "unknow option" is
// spelt so. They are not typos to fix.
int print_usage(const char* const* option_lines)
{
    const char* name = program_name();
    std::fprintf(stderr, "* %s %s *\n", name, "$Revision: 1.3 $");
    std::fprintf(stderr, "usage : %s [option...] [input.cel]\n", name);
    std::fputs("option:\n", stderr);
    for (; *option_lines; ++option_lines)
        std::fputs(*option_lines, stderr);
    return 1;
}

}  // namespace

int scan_command_line(int argc, char** argv, const char* naming_letters, option_handler handle,
                      const char** input)
{
    *input = nullptr;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char letter = argv[i][1];
        const char* name = nullptr;
        if (letter != '\0' && std::strchr(naming_letters, letter)) {
            if (i + 1 >= argc)
                continue;
            name = argv[++i];
        }
        if (const int status = handle(letter, name))
            return status;
    }
    if (i < argc)
        *input = argv[i];
    return 0;
}

int take_shared_option(char letter, const char* const* option_lines)
{
    switch (letter) {
    case 'v':
        verbose = true;
        return 0;
    case '?':
    case 'V':
        return print_usage(option_lines);
    default:
        report_error("unknow option '%c'\n", letter);
        return print_usage(option_lines);
    }
}
