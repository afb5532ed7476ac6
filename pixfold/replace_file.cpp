#include "replace_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#endif

namespace {

// Opens the name itself, emptying what was there; 0, or one of the failures of
// write_file_safely.
int write_directly(const char* name, int (*write)(FILE* stream))
{
    FILE* stream = std::fopen(name, "wb");
    if (!stream)
        return replace_open_failed;
    const bool failed = write(stream) != 0;
    if (std::fclose(stream) != 0 || failed)
        return replace_write_failed;
    return 0;
}

#ifndef _WIN32

bool is_file_of(int fd, const struct stat& target)
{
    struct stat status;
    return fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_dev == target.st_dev && status.st_ino == target.st_ino;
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

// Writes a temporary file beside target (see make_temporary) and renames it over target once
// it is written and closed; 0, or a failure of write_file_safely, after which the temporary
// file is removed.
int replace(const char* target, mode_t mode, int (*write)(FILE* stream))
{
    char temp[PATH_MAX + 16];
    const int fd = make_temporary(target, temp);
    if (fd < 0)
        return replace_open_failed;
    FILE* stream = fdopen(fd, "wb");
    if (!stream) {
        close(fd);
        unlink(temp);
        return replace_open_failed;
    }
    // mkstemp creates the file for its owner alone.
    bool failed = fchmod(fd, mode) != 0;
    failed = write(stream) != 0 || failed;
    failed = std::fclose(stream) != 0 || failed;
    if (!failed && std::rename(temp, target) == 0)
        return 0;
    unlink(temp);
    return replace_write_failed;
}

#endif

}  // namespace

#ifndef _WIN32

bool names_input_or_output(const char* name, int input_fd)
{
    struct stat target;
    if (stat(name, &target) != 0 || !S_ISREG(target.st_mode))
        return false;
    return is_file_of(input_fd, target) || is_file_of(1, target);
}

int write_file_safely(const char* name, int (*write)(FILE* stream))
{
    struct stat link;
    if (lstat(name, &link) != 0)
        return errno == ENOENT ? replace(name, creation_mode(), write)
                               : write_directly(name, write);
    struct stat target;
    if (stat(name, &target) != 0 || !S_ISREG(target.st_mode))
        return write_directly(name, write);
    // A file that a plain open could not write is not replaced either.
    if (access(name, W_OK) != 0)
        return replace_open_failed;
    const mode_t mode = target.st_mode & 07777;
    if (!S_ISLNK(link.st_mode))
        return replace(name, mode, write);
    // The link stays a link: its target is what gets replaced.
    char resolved[PATH_MAX];
    if (!realpath(name, resolved))
        return replace_open_failed;
    return replace(resolved, mode, write);
}

#else

// No file identities to compare here, and no rename over a file: written as before.
bool names_input_or_output(const char*, int)
{
    return false;
}

int write_file_safely(const char* name, int (*write)(FILE* stream))
{
    return write_directly(name, write);
}

#endif
