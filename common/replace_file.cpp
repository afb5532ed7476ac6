#include "common/replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// Writes the stream and closes it; Fault::none, or Fault::write.
Fault write_and_close(FILE* stream, file_writer write, const void* context)
{
    const bool failed = write(stream, context) != Fault::none;
    if (std::fclose(stream) != 0 || failed)
        return Fault::write;
    return Fault::none;
}

FileIdentity identity_of(const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return FileIdentity{};
    return FileIdentity{true, static_cast<unsigned long long>(status.st_dev),
                        static_cast<unsigned long long>(status.st_ino)};
}

bool is_guarded(const struct stat& status, const GuardedFiles& guarded)
{
    const FileIdentity file = identity_of(status);
    const auto same = [&file](const FileIdentity& other) {
        return file.known && other.known && file.device == other.device &&
               file.inode == other.inode;
    };
    return same(guarded.input) || same(guarded.second_input) || same(guarded.output);
}

// Opens the name itself as a plain open for writing does, and empties it only once the file
// opened is known to be no guarded file; Fault::none, or one of the failures of write_file_safely.
Fault write_directly(const char* name, const GuardedFiles& guarded, file_writer write,
                     const void* context)
{
    const int fd = open(name, O_WRONLY | O_CREAT, 0666);
    if (fd < 0)
        return Fault::open;
    struct stat status;
    const bool opened = fstat(fd, &status) == 0;
    const bool refused = opened && is_guarded(status, guarded);
    const bool emptied = opened && !refused && (!S_ISREG(status.st_mode) || ftruncate(fd, 0) == 0);
    FILE* stream = emptied ? fdopen(fd, "wb") : nullptr;
    if (!stream) {
        close(fd);
        return refused ? Fault::same_file : Fault::open;
    }
    return write_and_close(stream, write, context);
}

// The mode a plain create gives a new file.
mode_t creation_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The longest name the folder of the path (up to and including its last '/', or none for the
// current folder) takes.
long longest_name(const char* path, size_t folder_length)
{
    char folder[PATH_MAX];
    if (folder_length == 0)
        std::strcpy(folder, ".");
    else if (folder_length < sizeof folder)
        std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(folder_length), path);
    else
        return NAME_MAX;
    const long longest = pathconf(folder, _PC_NAME_MAX);
    return longest > 0 ? longest : NAME_MAX;
}

// Makes the temporary file for target in target's folder, named ".<name>.XXXXXX", the name
// cut short where that would be longer than the folder takes; its descriptor, or -1.
int make_temporary(const char* target, char (&temp)[PATH_MAX + 16])
{
    const char* slash = std::strrchr(target, '/');
    const size_t folder_length = slash ? static_cast<size_t>(slash - target) + 1 : 0;
    const char* name = target + folder_length;
    constexpr long added = 8;  // the dot before and ".XXXXXX" after
    const long room = longest_name(target, folder_length) - added;
    long kept = static_cast<long>(std::strlen(name));
    if (kept > room)
        kept = room > 0 ? room : 0;
    const int length =
        std::snprintf(temp, sizeof temp, "%.*s.%.*s.XXXXXX", static_cast<int>(folder_length),
                      target, static_cast<int>(kept), name);
    if (length < 0 || static_cast<size_t>(length) >= sizeof temp)
        return -1;
    return mkstemp(temp);
}

// The signals sent from outside whose default action ends the program, which must not leave
// the temporary file behind: a user's (SIGINT, SIGQUIT), a session's (SIGHUP), a stop (SIGTERM),
// a closed pipe (SIGPIPE), the user and timer signals, the resource limits (SIGXCPU, SIGXFSZ),
// Linux's own that end a program (SIGPOLL, SIGPWR, SIGSTKFLT) and the real-time signals, whose
// range is known only at run time. SIGKILL cannot be caught; the fault signals (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) are left to the sanitizers and core dumps.
const int fixed_ending_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM,   SIGTERM,
    SIGUSR1, SIGUSR2, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef __linux__
    SIGPOLL, SIGPWR,  SIGSTKFLT,
#endif
};
// The actions before catch_ending_signals, by signal number.
struct sigaction previous_actions[NSIG];
sigset_t mask_before;

// The ending signals, as a set.
sigset_t ending_signals()
{
    sigset_t signals;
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

// The temporary file's name, and whether it exists, as the signal handler sees them: it may
// use nothing but static data and async-signal-safe calls.
char temporary_name[PATH_MAX + 16];
volatile sig_atomic_t temporary_exists = 0;

// Removes the temporary file, then ends the program by the same signal: with its default
// action back, the signal raised again waits while the handler runs and ends the program as
// the handler returns.
void remove_temporary_and_end(int signal_number)
{
    if (temporary_exists)
        unlink(temporary_name);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    raise(signal_number);
}

// Holds off the ending signals, so that the temporary file's name and temporary_exists change
// together; they are delivered once let in again.
void hold_ending_signals()
{
    const sigset_t signals = ending_signals();
    sigprocmask(SIG_BLOCK, &signals, nullptr);
}

// Holds the ending signals, keeping the mask before, and catches those not ignored (a signal
// ignored from the start, as nohup does, stays ignored).
void catch_ending_signals()
{
    sigprocmask(SIG_BLOCK, nullptr, &mask_before);
    hold_ending_signals();
    struct sigaction action {};
    action.sa_handler = remove_temporary_and_end;
    action.sa_mask = ending_signals();
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (sigismember(&action.sa_mask, signal_number) != 1)
            continue;
        struct sigaction& previous = previous_actions[signal_number];
        sigaction(signal_number, nullptr, &previous);
        const bool ignored =
            (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN;
        if (!ignored)
            sigaction(signal_number, &action, nullptr);
    }
}

// Lets the ending signals in as they were before catch_ending_signals.
void let_in_ending_signals()
{
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}

// With the ending signals held: forgets the temporary file and puts their actions back, then
// lets them in, so that one that came meanwhile acts as it would have.
void release_ending_signals()
{
    temporary_exists = 0;
    const sigset_t signals = ending_signals();
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        if (sigismember(&signals, signal_number) == 1)
            sigaction(signal_number, &previous_actions[signal_number], nullptr);
    let_in_ending_signals();
}

// Writes the temporary file of descriptor fd, gives it mode and closes it; Fault::none, or a
// failure of write_file_safely.
Fault write_temporary(int fd, mode_t mode, file_writer write, const void* context)
{
    FILE* stream = fdopen(fd, "wb");
    if (!stream) {
        close(fd);
        return Fault::open;
    }
    // mkstemp creates the file for its owner alone.
    bool failed = fchmod(fd, mode) != 0;
    failed = write(stream, context) != Fault::none || failed;
    failed = std::fclose(stream) != 0 || failed;
    return failed ? Fault::write : Fault::none;
}

// Writes a temporary file beside target (see make_temporary) and renames it over target once
// it is written and closed; Fault::none, or a failure of write_file_safely, after which the
// temporary file is removed. Right before the rename, target is refused when it has come to be
// a guarded file: the file it leads to with follow_links, the name itself without. An ending
// signal while the file exists removes it and then ends the program.
Fault replace(const char* target, mode_t mode, const GuardedFiles& guarded, bool follow_links,
              file_writer write, const void* context)
{
    catch_ending_signals();
    const int fd = make_temporary(target, temporary_name);
    if (fd < 0) {
        release_ending_signals();
        return Fault::open;
    }
    temporary_exists = 1;
    let_in_ending_signals();
    Fault status = write_temporary(fd, mode, write, context);
    // The target as it is now, however long the run took since the name was checked: a link
    // made meanwhile may lead to a guarded file.
    struct stat now;
    const int looked_up = follow_links ? stat(target, &now) : lstat(target, &now);
    if (status == Fault::none && looked_up == 0 && is_guarded(now, guarded))
        status = Fault::same_file;
    hold_ending_signals();
    if (status == Fault::none && std::rename(temporary_name, target) != 0)
        status = Fault::write;
    if (status != Fault::none)
        unlink(temporary_name);
    release_ending_signals();
    return status;
}

}  // namespace

GuardedFiles guarded_files(int input_fd, int second_fd)
{
    GuardedFiles guarded;
    struct stat status;
    if (input_fd >= 0 && fstat(input_fd, &status) == 0)
        guarded.input = identity_of(status);
    if (second_fd >= 0 && fstat(second_fd, &status) == 0)
        guarded.second_input = identity_of(status);
    if (fstat(1, &status) == 0)
        guarded.output = identity_of(status);
    return guarded;
}

bool names_guarded_file(const char* name, const GuardedFiles& guarded)
{
    struct stat target;
    return stat(name, &target) == 0 && is_guarded(target, guarded);
}

Fault write_file_safely(const char* name, const GuardedFiles& guarded, file_writer write,
                        const void* context)
{
    struct stat link;
    if (lstat(name, &link) != 0)
        return errno == ENOENT ? replace(name, creation_mode(), guarded, true, write, context)
                               : write_directly(name, guarded, write, context);
    struct stat target;
    if (stat(name, &target) != 0 || !S_ISREG(target.st_mode))
        return write_directly(name, guarded, write, context);
    // A file that a plain open could not write is not replaced either.
    if (access(name, W_OK) != 0)
        return Fault::open;
    const mode_t mode = target.st_mode & 07777;
    if (!S_ISLNK(link.st_mode))
        return replace(name, mode, guarded, true, write, context);
    // The link stays a link: its target is what gets replaced.
    char resolved[PATH_MAX];
    if (!realpath(name, resolved))
        return Fault::open;
    return replace(resolved, mode, guarded, true, write, context);
}

Fault write_entry_safely(const char* name, const GuardedFiles& guarded, file_writer write,
                         const void* context)
{
    struct stat link;
    if (lstat(name, &link) == 0 && S_ISLNK(link.st_mode))
        return replace(name, creation_mode(), guarded, false, write, context);
    return write_file_safely(name, guarded, write, context);
}
