#include "common/replace_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>

#include "common/platform.h"
#include "common/wide_path_windows.h"

namespace {

// The longest name of one entry that a folder takes, in UTF-16 units.
constexpr int longest_name = 255;

FileIdentity identity_of(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FileIdentity{};
    return FileIdentity{true, information.dwVolumeSerialNumber,
                        (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                            information.nFileIndexLow};
}

FileIdentity identity_of_descriptor(int fd)
{
    return fd < 0 ? FileIdentity{} : identity_of(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

// The file a name leads to, opened to be looked at only; INVALID_HANDLE_VALUE when it does not
// open, with GetLastError telling why.
HANDLE open_to_look(const wchar_t* name)
{
    return CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileIdentity identity_of_name(const wchar_t* name)
{
    const HANDLE file = open_to_look(name);
    const FileIdentity identity = identity_of(file);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return identity;
}

bool is_guarded(const FileIdentity& file, const GuardedFiles& guarded)
{
    const auto same = [&file](const FileIdentity& other) {
        return file.known && other.known && file.device == other.device &&
               file.inode == other.inode;
    };
    return same(guarded.input) || same(guarded.second_input) || same(guarded.output);
}

// Writes the stream and closes it; Fault::none, or Fault::write.
Fault write_and_close(FILE* stream, file_writer write, const void* context)
{
    const bool failed = write(stream, context) != Fault::none;
    if (std::fclose(stream) != 0 || failed)
        return Fault::write;
    return Fault::none;
}

// Anything but a regular file (a device such as NUL or CON): opened and written as it is.
Fault write_directly(const wchar_t* name, file_writer write, const void* context)
{
    const HANDLE file = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fault::open;
    FILE* stream = stream_of(file);
    if (!stream)
        return Fault::open;
    return write_and_close(stream, write, context);
}

// The temporary file's name, and whether it exists, as the console's handler sees them: it
// runs on a thread of its own, so the two change together under the lock, and the name is
// never taken from the file while it is renamed.
wchar_t temporary_name[wide_path_size];
bool temporary_exists = false;
CRITICAL_SECTION temporary_lock;

// Ctrl-C, Ctrl-Break, the console's window closed, a logoff or shutdown: the temporary file
// is removed (the system deletes it as the program ends, which the handlers after this one
// do), so that nothing is left beside the file that was to be replaced.
BOOL WINAPI remove_temporary(DWORD)
{
    EnterCriticalSection(&temporary_lock);
    if (temporary_exists)
        DeleteFileW(temporary_name);
    temporary_exists = false;
    LeaveCriticalSection(&temporary_lock);
    return FALSE;
}

// Makes the temporary file for target in target's folder, named ".<name>.XXXXXXXX" (eight
// random hexadecimal digits), open for writing; its handle, or INVALID_HANDLE_VALUE.
HANDLE make_temporary(const wchar_t* target)
{
    const wchar_t* name = target;
    for (const wchar_t* c = target; *c; ++c)
        if (*c == L'/' || *c == L'\\' || *c == L':')
            name = c + 1;
    const int folder_length = static_cast<int>(name - target);
    // The name cut short where the dot before it and the nine units after would not fit.
    int kept = static_cast<int>(wcslen(name));
    if (kept > longest_name - 10)
        kept = longest_name - 10;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned int random = 0;
        if (!random_bytes(&random, sizeof random))
            random = GetTickCount() + static_cast<unsigned int>(attempt);
        wchar_t made[wide_path_size];
        const int length = _snwprintf(made, wide_path_size, L"%.*ls.%.*ls.%08x", folder_length,
                                      target, kept, name, random);
        if (length < 0 || length >= wide_path_size)
            return INVALID_HANDLE_VALUE;
        EnterCriticalSection(&temporary_lock);
        // The handler may delete the file while it is open for writing.
        const HANDLE file = CreateFileW(made, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            std::memcpy(temporary_name, made, sizeof(wchar_t) * (static_cast<size_t>(length) + 1));
            temporary_exists = true;
        }
        LeaveCriticalSection(&temporary_lock);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Writes a temporary file beside target and moves it over target once it is written and
// closed: ReplaceFileW over an old file keeps its attributes and security, MoveFileExW makes a
// new one. Fault::none, or a failure of write_file_safely, after which the temporary file is
// removed; Ctrl-C or the console's closing while it exists removes it too.
Fault replace(const wchar_t* target, bool old_exists, const GuardedFiles& guarded,
              file_writer write, const void* context)
{
    static bool lock_made = false;
    if (!lock_made) {
        InitializeCriticalSection(&temporary_lock);
        lock_made = true;
    }
    SetConsoleCtrlHandler(remove_temporary, TRUE);
    const HANDLE file = make_temporary(target);
    Fault status = Fault::open;
    if (file != INVALID_HANDLE_VALUE) {
        FILE* stream = stream_of(file);
        status = stream ? write_and_close(stream, write, context) : Fault::open;
    }
    // The target as it is now, however long the run took since the name was checked.
    if (status == Fault::none && is_guarded(identity_of_name(target), guarded))
        status = Fault::same_file;
    EnterCriticalSection(&temporary_lock);
    if (status == Fault::none && temporary_exists) {
        // ReplaceFileW fails where the file system keeps no attributes to carry over.
        const bool moved =
            (old_exists && ReplaceFileW(target, temporary_name, nullptr,
                                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
            MoveFileExW(temporary_name, target, MOVEFILE_REPLACE_EXISTING);
        if (!moved)
            status = Fault::write;
    } else if (status == Fault::none) {
        status = Fault::write;  // removed by the handler: the program is ending
    }
    if (status != Fault::none && temporary_exists)
        DeleteFileW(temporary_name);
    temporary_exists = false;
    LeaveCriticalSection(&temporary_lock);
    SetConsoleCtrlHandler(remove_temporary, FALSE);
    return status;
}

}  // namespace

GuardedFiles guarded_files(int input_fd, int second_fd)
{
    GuardedFiles guarded;
    guarded.input = identity_of_descriptor(input_fd);
    guarded.second_input = identity_of_descriptor(second_fd);
    guarded.output = identity_of(GetStdHandle(STD_OUTPUT_HANDLE));
    return guarded;
}

bool names_guarded_file(const char* name, const GuardedFiles& guarded)
{
    static wchar_t wide[wide_path_size];
    return full_wide_path(name, wide) && is_guarded(identity_of_name(wide), guarded);
}

Fault write_file_safely(const char* name, const GuardedFiles& guarded, file_writer write,
                        const void* context)
{
    static wchar_t wide[wide_path_size];
    if (!full_wide_path(name, wide))
        return Fault::open;
    const HANDLE file = open_to_look(wide);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? replace(wide, false, guarded, write, context)
                                             : Fault::open;
    }
    const DWORD type = GetFileType(file);
    BY_HANDLE_FILE_INFORMATION information;
    const bool looked = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (type != FILE_TYPE_DISK)
        return write_directly(wide, write, context);
    if (!looked || (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return Fault::open;
    // A file that a plain open could not write is not replaced either.
    if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        return Fault::open;
    return replace(wide, true, guarded, write, context);
}

// No links here are treated apart: a name in the folder is written as any other.
Fault write_entry_safely(const char* name, const GuardedFiles& guarded, file_writer write,
                         const void* context)
{
    return write_file_safely(name, guarded, write, context);
}

FILE* stream_of(void* file)
{
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* stream = _fdopen(fd, "wb");
    if (!stream)
        _close(fd);
    return stream;
}

bool full_wide_path(const char* name, wchar_t (&wide)[wide_path_size])
{
    static wchar_t given[wide_path_size];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, given, wide_path_size) <= 0)
        return false;
    constexpr int prefix = 4;
    const DWORD length = GetFullPathNameW(given, wide_path_size - prefix, wide + prefix, nullptr);
    if (length == 0 || length >= wide_path_size - prefix)
        return false;
    const wchar_t* full = wide + prefix;
    if (full[0] && full[1] == L':' && full[2] == L'\\') {
        std::memcpy(wide, L"\\\\?\\", prefix * sizeof(wchar_t));
        return true;
    }
    std::memmove(wide, full, (length + 1) * sizeof(wchar_t));
    return true;
}
