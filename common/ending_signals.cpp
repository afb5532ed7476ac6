/*
 * Builds the set from a fixed table of signals plus, where SIGRTMIN is defined, the real-time
 * range, read anew on each call.
 */
#include "common/ending_signals.h"

namespace {

const int fixed_ending_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM,   SIGTERM,
    SIGUSR1, SIGUSR2, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef __linux__
    SIGPOLL, SIGPWR,  SIGSTKFLT,
#endif
};
}  // namespace

sigset_t ending_signals()
{
    sigset_t signals;
    // sigaddset needs an initialised set, so it is emptied first.
    sigemptyset(&signals);
    for (const int signal_number : fixed_ending_signals)
        sigaddset(&signals, signal_number);
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX && signal_number < NSIG;
         ++signal_number)
        sigaddset(&signals, signal_number);
#endif
    return signals;
}
