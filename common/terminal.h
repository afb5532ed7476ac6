// Binary output is kept off terminals, as compressors do: on a screen it is noise that can
// leave the terminal in a strange state, and the user meant to redirect it.
#ifndef COMMON_TERMINAL_H
#define COMMON_TERMINAL_H

// Checks, before anything is read, that a binary output may go to standard output. Returns 0
// when binary is false or standard output is no terminal. Otherwise reports
// "binary <what> not written to a terminal: redirect it to a file or a pipe!", with
// ", or give <text_option> for text" before the "!" when text_option is not nullptr, and
// returns -1 (status 255).
int refuse_binary_terminal(bool binary, const char* what, const char* text_option);

#endif
