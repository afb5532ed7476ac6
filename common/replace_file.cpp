#include "common/replace_file.h"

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

// Opens the name itself, emptying what was there; Fault::none, or one of the failures of
// write_file_safely.
Fault write_directly(const char* name, file_writer write, const void* context)
{
    FILE* stream = std::fopen(name, "wb");
    if (!stream)
        return Fault::open;
    const bool failed = write(stream, context) != Fault::none;
    if (std::fclose(stream) != 0 || failed)
        return Fault::write;
    return Fault::none;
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

// Writes a temporary file beside target, named ".<name>.XXXXXX", and renames it over target
// once it is written and closed; Fault::none, or a failure of write_file_safely, after which
// the temporary file is removed.
Fault replace(const char* target, mode_t mode, file_writer write, const void* context)
{
    char temp[PATH_MAX + 16];
    const char* slash = std::strrchr(target, '/');
    const int length = slash ? std::snprintf(temp, sizeof temp, "%.*s/.%s.XXXXXX",
                                             static_cast<int>(slash - target), target, slash + 1)
                             : std::snprintf(temp, sizeof temp, ".%s.XXXXXX", target);
    if (length < 0 || static_cast<size_t>(length) >= sizeof temp)
        return Fault::open;
    const int fd = mkstemp(temp);
    if (fd < 0)
        return Fault::open;
    FILE* stream = fdopen(fd, "wb");
    if (!stream) {
        close(fd);
        unlink(temp);
        return Fault::open;
    }
    // mkstemp creates the file for its owner alone.
    bool failed = fchmod(fd, mode) != 0;
    failed = write(stream, context) != Fault::none || failed;
    failed = std::fclose(stream) != 0 || failed;
    if (!failed && std::rename(temp, target) == 0)
        return Fault::none;
    unlink(temp);
    return Fault::write;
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

Fault write_file_safely(const char* name, file_writer write, const void* context)
{
    struct stat link;
    if (lstat(name, &link) != 0)
        return errno == ENOENT ? replace(name, creation_mode(), write, context)
                               : write_directly(name, write, context);
    struct stat target;
    if (stat(name, &target) != 0 || !S_ISREG(target.st_mode))
        return write_directly(name, write, context);
    // A file that a plain open could not write is not replaced either.
    if (access(name, W_OK) != 0)
        return Fault::open;
    const mode_t mode = target.st_mode & 07777;
    if (!S_ISLNK(link.st_mode))
        return replace(name, mode, write, context);
    // The link stays a link: its target is what gets replaced.
    char resolved[PATH_MAX];
    if (!realpath(name, resolved))
        return Fault::open;
    return replace(resolved, mode, write, context);
}

#else

// No file identities to compare here, and no rename over a file: written as before.
bool names_input_or_output(const char*, int)
{
    return false;
}

Fault write_file_safely(const char* name, file_writer write, const void* context)
{
    return write_directly(name, write, context);
}

#endif
