#include "common/platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/report.h"

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when text ends in ending (lower case) without regard to ASCII case.
bool ends_in(const char* text, size_t length, const char* ending)
{
    const size_t n = std::strlen(ending);
    if (length < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (lower(text[length - n + i]) != ending[i])
            return false;
    return true;
}

// The devices whose names Windows reserves in every folder, with any extension.
bool names_device(const char* name)
{
    // The part before the first '.', without the blanks Windows drops after it.
    size_t stem = std::strcspn(name, ".");
    while (stem > 0 && name[stem - 1] == ' ')
        --stem;
    char word[8] = {};
    if (stem == 0 || stem >= sizeof word)
        return false;
    for (size_t i = 0; i < stem; ++i)
        word[i] = lower(name[i]);
    for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"})
        if (std::strcmp(word, device) == 0)
            return true;
    // COM1..COM9 and LPT1..LPT9; also with the superscript digits ¹ ² ³ (in UTF-8).
    if (std::strncmp(word, "com", 3) == 0 || std::strncmp(word, "lpt", 3) == 0) {
        const char* digit = word + 3;
        if (digit[0] >= '1' && digit[0] <= '9' && digit[1] == '\0')
            return true;
        for (const char* superscript : {"\xc2\xb9", "\xc2\xb2", "\xc2\xb3"})
            if (std::strcmp(digit, superscript) == 0)
                return true;
    }
    return false;
}

}  // namespace

int run_main(int argc, char** argv, const char* name, program_run run)
{
    // Every byte as the program writes it, as on other systems: no CR before LF, no end at ^Z.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The program's own name, as a user types it: "pixfold", not "pixfold.exe". argv's words
    // are the program's to change.
    char* shown = const_cast<char*>(base_name(argc > 0 ? argv[0] : name));
    const size_t length = std::strlen(shown);
    if (ends_in(shown, length, ".exe"))
        shown[length - 4] = '\0';
    set_program_name(shown);
    // An exit status of -1 would reach the caller as 4294967295.
    return run(argc, argv) & 0xFF;
}

bool stdout_is_terminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool random_bytes(void* buffer, size_t size)
{
    return BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(size),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

FILE* temporary_stream()
{
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"pix", 0, name) == 0)
        return nullptr;
    // Deleted by the system once the last handle goes, at the latest when the program ends.
    const HANDLE file =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* stream = _fdopen(fd, "w+b");
    if (!stream)
        _close(fd);
    return stream;
}

FILE* open_for_reading(const char* name)
{
    static wchar_t wide[32768];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide, 32768) <= 0)
        return nullptr;
    // FILE_SHARE_DELETE: a file being read may be replaced, as -o and -k may do to it.
    const HANDLE file =
        CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* stream = _fdopen(fd, "rb");
    if (!stream)
        _close(fd);
    return stream;
}

FILE* open_memory_reader(void* data, size_t size)
{
    FILE* stream = temporary_stream();
    if (stream && (std::fwrite(data, 1, size, stream) != size || std::fflush(stream) != 0)) {
        std::fclose(stream);
        return nullptr;
    }
    if (stream)
        std::rewind(stream);
    return stream;
}

FILE* open_memory_writer(char** bytes, size_t* size)
{
    *bytes = nullptr;
    *size = 0;
    return temporary_stream();
}

int close_memory_writer(FILE* stream, char** bytes, size_t* size)
{
    bool failed = std::fflush(stream) != 0 || std::fseek(stream, 0, SEEK_END) != 0;
    const long length = failed ? -1 : std::ftell(stream);
    failed = failed || length < 0 || std::fseek(stream, 0, SEEK_SET) != 0;
    char* read =
        failed ? nullptr : static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    failed =
        failed || !read ||
        std::fread(read, 1, static_cast<size_t>(length), stream) != static_cast<size_t>(length);
    failed = std::fclose(stream) != 0 || failed;
    if (failed) {
        std::free(read);
        return EOF;
    }
    read[length] = '\0';
    *bytes = read;
    *size = static_cast<size_t>(length);
    return 0;
}

FILE* open_null_device()
{
    return std::fopen("NUL", "rb");
}

bool names_one_entry(const char* name)
{
    return *name && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
           !std::strpbrk(name, "/\\:") && !names_device(name);
}

const char* last_separator(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    return slash > backslash ? slash : backslash;
}

bool file_identity(const char* path, unsigned long long* device, unsigned long long* number)
{
    static wchar_t wide[32768];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, 32768) <= 0)
        return false;
    const HANDLE file = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (!known)
        return false;
    *device = information.dwVolumeSerialNumber;
    *number = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
              information.nFileIndexLow;
    return true;
}

bool make_folder(const char* path)
{
    static wchar_t wide[32768];
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, 32768) > 0 &&
           CreateDirectoryW(wide, nullptr);
}
