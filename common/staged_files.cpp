#include "common/staged_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/ending_signals.h"

namespace {

// What the signal handler reads: static data only. Names live in one pool, the target's and
// then its temporary file's, NUL after each.
constexpr size_t name_pool_size = size_t(1) << 20;
constexpr int most_staged = 8192;
char names[name_pool_size];
size_t names_used = 0;
// Every member initialized, so that the table is constant-initialized (zero, untouched until
// used) rather than written over by a constructor at start-up.
struct Staged {
    size_t target = 0;
    size_t temporary = 0;
    GuardedFiles guarded;
};
Staged staged[most_staged];
volatile sig_atomic_t staged_count = 0;

// The ending signals (common/ending_signals.h) by number, and their actions before.
constexpr int most_signals = NSIG;
struct sigaction previous[most_signals];
int signal_numbers[most_signals];
int signal_count = 0;
bool catching = false;

void remove_temporaries()
{
    for (sig_atomic_t i = 0; i < staged_count; ++i)
        unlink(names + staged[i].temporary);
}

// Removes the temporary files, then ends the program by the same signal, its default action
// back.
void remove_and_end(int signal_number)
{
    remove_temporaries();
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    raise(signal_number);
}

void list_signals()
{
    const sigset_t ending = ending_signals();
    signal_count = 0;
    for (int s = 1; s < NSIG; ++s)
        if (sigismember(&ending, s) == 1)
            signal_numbers[signal_count++] = s;
}

void hold_signals(sigset_t* before)
{
    sigset_t held;
    sigemptyset(&held);
    for (int i = 0; i < signal_count; ++i)
        sigaddset(&held, signal_numbers[i]);
    sigprocmask(SIG_BLOCK, &held, before);
}

// Catches each signal not ignored from the start (as nohup leaves them).
void catch_signals()
{
    list_signals();
    sigset_t before;
    hold_signals(&before);
    struct sigaction action {};
    action.sa_handler = remove_and_end;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < signal_count; ++i)
        sigaddset(&action.sa_mask, signal_numbers[i]);
    for (int i = 0; i < signal_count; ++i) {
        sigaction(signal_numbers[i], nullptr, &previous[i]);
        const bool ignored =
            (previous[i].sa_flags & SA_SIGINFO) == 0 && previous[i].sa_handler == SIG_IGN;
        if (!ignored)
            sigaction(signal_numbers[i], &action, nullptr);
    }
    catching = true;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Forgets the staged files and puts the signals' actions back; one that came meanwhile then
// acts as it would have.
void release_signals()
{
    if (!catching)
        return;
    sigset_t before;
    hold_signals(&before);
    staged_count = 0;
    names_used = 0;
    for (int i = 0; i < signal_count; ++i)
        sigaction(signal_numbers[i], &previous[i], nullptr);
    catching = false;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Copies text into the pool; its offset, or false when it does not fit.
bool keep_name(const char* text, size_t* at)
{
    const size_t length = std::strlen(text) + 1;
    if (length > name_pool_size - names_used)
        return false;
    std::memcpy(names + names_used, text, length);
    *at = names_used;
    names_used += length;
    return true;
}

mode_t creation_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool guarded_now(const char* target, const GuardedFiles& guarded)
{
    return names_guarded_file(target, guarded);
}

}  // namespace

void begin_staging()
{
    release_signals();
    catch_signals();
}

Fault stage_file(const char* target, const GuardedFiles& guarded, file_writer write,
                 const void* context)
{
    // A link stays a link: the file it leads to is what is replaced.
    char resolved[PATH_MAX];
    struct stat link {};
    const char* to = target;
    if (lstat(target, &link) == 0 && S_ISLNK(link.st_mode)) {
        if (!realpath(target, resolved))
            return Fault::open;
        to = resolved;
    }
    struct stat old {};
    const mode_t mode = stat(to, &old) == 0 ? old.st_mode & 07777 : creation_mode();
    const char* slash = std::strrchr(to, '/');
    const size_t folder = slash ? static_cast<size_t>(slash - to) + 1 : 0;
    char temporary[PATH_MAX + 16];
    if (std::snprintf(temporary, sizeof temporary, "%.*s.%s.XXXXXX", static_cast<int>(folder), to,
                      to + folder) >= static_cast<int>(sizeof temporary) ||
        staged_count >= most_staged)
        return Fault::open;
    sigset_t before;
    hold_signals(&before);
    const int fd = mkstemp(temporary);
    size_t target_at = 0;
    size_t temporary_at = 0;
    const size_t used_before = names_used;
    if (fd >= 0 && keep_name(to, &target_at) && keep_name(temporary, &temporary_at)) {
        staged[staged_count] = Staged{target_at, temporary_at, guarded};
        staged_count = staged_count + 1;
    } else if (fd >= 0) {
        names_used = used_before;
        close(fd);
        unlink(temporary);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return Fault::open;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (fd < 0)
        return Fault::open;
    FILE* stream = fdopen(fd, "wb");
    bool failed = !stream || fchmod(fd, mode) != 0;
    if (!stream)
        close(fd);
    failed = (stream && write(stream, context) != Fault::none) || failed;
    failed = (stream && std::fclose(stream) != 0) || failed;
    if (!failed)
        return Fault::none;
    hold_signals(&before);
    unlink(temporary);
    staged_count = staged_count - 1;
    names_used = used_before;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return Fault::write;
}

Fault commit_staged(const char** target)
{
    static char kept[PATH_MAX];
    for (sig_atomic_t i = 0; i < staged_count; ++i) {
        if (guarded_now(names + staged[i].target, staged[i].guarded)) {
            std::snprintf(kept, sizeof kept, "%s", names + staged[i].target);
            *target = kept;
            discard_staged();
            return Fault::same_file;
        }
    }
    sigset_t before;
    hold_signals(&before);
    Fault fault = Fault::none;
    for (sig_atomic_t i = 0; i < staged_count; ++i) {
        if (fault == Fault::none &&
            std::rename(names + staged[i].temporary, names + staged[i].target) == 0)
            continue;
        if (fault == Fault::none) {
            std::snprintf(kept, sizeof kept, "%s", names + staged[i].target);
            *target = kept;
        }
        fault = Fault::write;
        unlink(names + staged[i].temporary);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    release_signals();
    return fault;
}

void discard_staged()
{
    sigset_t before;
    hold_signals(&before);
    remove_temporaries();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    release_signals();
}
