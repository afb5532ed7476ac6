#include "common/staged_files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "common/platform.h"
#include "common/wide_path_windows.h"

namespace {

// What the console's handler reads, on a thread of its own, under the lock: static data only.
// Names live in two pools: the targets as given (UTF-8, for the caller's messages) and, in
// UTF-16, each target's full path and then its temporary file's, NUL after each.
constexpr size_t name_pool_size = size_t(1) << 20;
constexpr int most_staged = 8192;
char given_names[name_pool_size];
size_t given_used = 0;
wchar_t wide_names[name_pool_size];
size_t wide_used = 0;
// Every member initialised, so that the table is zero at build time, not written by a
// constructor at every start (GuardedFiles has initialisers).
struct Staged {
    size_t given = 0;
    size_t target = 0;
    size_t temporary = 0;
    bool old_exists = false;
    GuardedFiles guarded;
};
Staged staged[most_staged];
int staged_count = 0;
CRITICAL_SECTION staged_lock;
bool lock_made = false;
bool catching = false;

// The longest name of one entry that a folder takes, in UTF-16 units.
constexpr int longest_name = 255;

void remove_temporaries()
{
    for (int i = 0; i < staged_count; ++i)
        DeleteFileW(wide_names + staged[i].temporary);
}

// Ctrl-C, Ctrl-Break, the console's window closed, a logoff or shutdown: the temporary files
// are removed and forgotten; the handlers after this one then end the program.
BOOL WINAPI remove_staged(DWORD)
{
    EnterCriticalSection(&staged_lock);
    remove_temporaries();
    staged_count = 0;
    LeaveCriticalSection(&staged_lock);
    return FALSE;
}

// Forgets the staged files and lets the console's events be.
void release_handler()
{
    if (!catching)
        return;
    EnterCriticalSection(&staged_lock);
    staged_count = 0;
    given_used = 0;
    wide_used = 0;
    LeaveCriticalSection(&staged_lock);
    SetConsoleCtrlHandler(remove_staged, FALSE);
    catching = false;
}

// Copies text into the UTF-8 pool; its offset, or false when it does not fit.
bool keep_given(const char* text, size_t* at)
{
    const size_t length = std::strlen(text) + 1;
    if (length > name_pool_size - given_used)
        return false;
    std::memcpy(given_names + given_used, text, length);
    *at = given_used;
    given_used += length;
    return true;
}

// As keep_given, into the UTF-16 pool.
bool keep_wide(const wchar_t* text, size_t* at)
{
    const size_t length = wcslen(text) + 1;
    if (length > name_pool_size - wide_used)
        return false;
    std::memcpy(wide_names + wide_used, text, length * sizeof(wchar_t));
    *at = wide_used;
    wide_used += length;
    return true;
}

// Writes the stream and closes it; false when either failed.
bool write_and_close(FILE* stream, file_writer write, const void* context)
{
    const bool failed = write(stream, context) != Fault::none;
    return std::fclose(stream) == 0 && !failed;
}

// Makes the temporary file ".<name>.XXXXXXXX" (eight random hexadecimal digits) beside the
// target at full, open for writing, and stages it under the lock; its handle, or
// INVALID_HANDLE_VALUE (nothing staged) when it cannot be made or its names kept.
HANDLE make_staged(const char* given, const wchar_t* full, bool old_exists,
                   const GuardedFiles& guarded)
{
    const wchar_t* name = full;
    for (const wchar_t* c = full; *c; ++c)
        if (*c == L'/' || *c == L'\\' || *c == L':')
            name = c + 1;
    const int folder_length = static_cast<int>(name - full);
    // The name cut short where the dot before it and the nine units after would not fit.
    int kept = static_cast<int>(wcslen(name));
    if (kept > longest_name - 10)
        kept = longest_name - 10;
    static wchar_t made[wide_path_size];
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned int random = 0;
        if (!random_bytes(&random, sizeof random))
            random = GetTickCount() + static_cast<unsigned int>(attempt);
        const int length = _snwprintf(made, wide_path_size, L"%.*ls.%.*ls.%08x", folder_length,
                                      full, kept, name, random);
        if (length < 0 || length >= wide_path_size)
            return INVALID_HANDLE_VALUE;
        EnterCriticalSection(&staged_lock);
        if (staged_count >= most_staged) {
            LeaveCriticalSection(&staged_lock);
            return INVALID_HANDLE_VALUE;
        }
        // The handler may delete the file while it is open for writing.
        const HANDLE file = CreateFileW(made, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = GetLastError();
        const size_t given_before = given_used;
        const size_t wide_before = wide_used;
        Staged entry{0, 0, 0, old_exists, guarded};
        if (file != INVALID_HANDLE_VALUE && keep_given(given, &entry.given) &&
            keep_wide(full, &entry.target) && keep_wide(made, &entry.temporary)) {
            staged[staged_count++] = entry;
        } else if (file != INVALID_HANDLE_VALUE) {
            given_used = given_before;
            wide_used = wide_before;
            CloseHandle(file);
            DeleteFileW(made);
            LeaveCriticalSection(&staged_lock);
            return INVALID_HANDLE_VALUE;
        }
        LeaveCriticalSection(&staged_lock);
        if (file != INVALID_HANDLE_VALUE || error != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Takes the last staged file back, removing it.
void unstage_last()
{
    EnterCriticalSection(&staged_lock);
    if (staged_count > 0) {
        const Staged& last = staged[--staged_count];
        DeleteFileW(wide_names + last.temporary);
        given_used = last.given;
        wide_used = last.target;
    }
    LeaveCriticalSection(&staged_lock);
}

}  // namespace

void begin_staging()
{
    if (!lock_made) {
        InitializeCriticalSection(&staged_lock);
        lock_made = true;
    }
    release_handler();
    SetConsoleCtrlHandler(remove_staged, TRUE);
    catching = true;
}

Fault stage_file(const char* target, const GuardedFiles& guarded, file_writer write,
                 const void* context)
{
    static wchar_t full[wide_path_size];
    if (!full_wide_path(target, full))
        return Fault::open;
    // The old file's attributes and security carry over through ReplaceFileW at the commit; a
    // read-only one, which a plain open could not write, is not replaced (as write_file_safely).
    const DWORD attributes = GetFileAttributesW(full);
    const bool old_exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (old_exists && (attributes & FILE_ATTRIBUTE_READONLY))
        return Fault::open;
    const HANDLE file = make_staged(target, full, old_exists, guarded);
    if (file == INVALID_HANDLE_VALUE)
        return Fault::open;
    FILE* stream = stream_of(file);
    if (stream && write_and_close(stream, write, context))
        return Fault::none;
    unstage_last();
    return Fault::write;
}

Fault commit_staged(const char** target)
{
    static char kept[32768];
    if (!catching)
        return Fault::none;
    for (int i = 0; i < staged_count; ++i) {
        if (names_guarded_file(given_names + staged[i].given, staged[i].guarded)) {
            std::snprintf(kept, sizeof kept, "%s", given_names + staged[i].given);
            *target = kept;
            discard_staged();
            return Fault::same_file;
        }
    }
    // Under the lock: the handler, once it has run, has removed every temporary file and left
    // nothing to rename while the program ends.
    Fault fault = Fault::none;
    EnterCriticalSection(&staged_lock);
    for (int i = 0; i < staged_count; ++i) {
        const Staged& file = staged[i];
        const wchar_t* to = wide_names + file.target;
        const wchar_t* from = wide_names + file.temporary;
        // ReplaceFileW fails where the file system keeps no attributes to carry over.
        if (fault == Fault::none &&
            ((file.old_exists &&
              ReplaceFileW(to, from, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
             MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING)))
            continue;
        if (fault == Fault::none) {
            std::snprintf(kept, sizeof kept, "%s", given_names + file.given);
            *target = kept;
        }
        fault = Fault::write;
        DeleteFileW(from);
    }
    LeaveCriticalSection(&staged_lock);
    release_handler();
    return fault;
}

void discard_staged()
{
    if (!catching)
        return;
    EnterCriticalSection(&staged_lock);
    remove_temporaries();
    LeaveCriticalSection(&staged_lock);
    release_handler();
}
