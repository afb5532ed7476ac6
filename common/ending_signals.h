// The signals that end a program from outside and can be caught, which must not leave a
// temporary file behind; safe replacement and staged files catch the same ones.
#ifndef COMMON_ENDING_SIGNALS_H
#define COMMON_ENDING_SIGNALS_H

#include <signal.h>

// A user's (SIGINT, SIGQUIT), a session's (SIGHUP), a stop (SIGTERM), a closed pipe (SIGPIPE),
// the user and timer signals, the resource limits (SIGXCPU, SIGXFSZ), Linux's own that end a
// program (SIGPOLL, SIGPWR, SIGSTKFLT) and the real-time signals, whose range is known only at
// run time, as a set. SIGKILL cannot be caught; the fault signals (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGSYS, SIGTRAP) are left to the sanitizers and core dumps.
sigset_t ending_signals();

#endif
