#include "common/terminal.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "common/report.h"

namespace {

bool stdout_is_terminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(fileno(stdout)) != 0;
#endif
}

}  // namespace

int refuse_binary_terminal(bool binary, const char* what, const char* text_option)
{
    if (!binary || !stdout_is_terminal())
        return 0;
    if (text_option)
        return report_error(
            "binary %s not written to a terminal: redirect it to a file or a pipe, or give %s "
            "for text!",
            what, text_option);
    return report_error("binary %s not written to a terminal: redirect it to a file or a pipe!",
                        what);
}
