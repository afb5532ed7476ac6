/*
 * Combines the caller's choice of format with a terminal test of standard output, and passes
 * report_error's result back as the refusal.
 */
#include "common/terminal.h"

#include "common/platform.h"
#include "common/report.h"

int refuse_binary_terminal(bool binary, const char* what, const char* text_option)
{
    // With binary false, the short circuit skips the terminal query altogether.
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
