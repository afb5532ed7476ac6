/*
 * Writes messages to standard error under a program name kept as the caller's pointer, not a copy,
 * so that string must outlive later calls.
 */
#include "common/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const char* name_of_program = nullptr;

}  // namespace

const char* base_name(const char* path)
{
    const char* name = path;
    if (const char* slash = std::strrchr(name, '/'))
        name = slash + 1;
    // Searches only what follows the last slash: a\b/c\d gives d.
    if (const char* backslash = std::strrchr(name, '\\'))
        name = backslash + 1;
    return name;
}

void set_program_name(const char* name)
{
    name_of_program = name;
}

const char* program_name()
{
    return name_of_program ? name_of_program : "";
}

int report_error(const char* format, ...)
{
    // Until a name is set, the leading newline is left out too.
    if (name_of_program)
        std::fprintf(stderr, "\n%s: ", name_of_program);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputs("\a\n", stderr);
    return -1;
}
