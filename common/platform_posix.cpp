/*
 * Answers each platform question with a direct POSIX or C library call, turning the call's own
 * failure value into the false, nullptr or EOF that callers test.
 */
#include "common/platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#ifdef __linux__
#include <sys/random.h>
#endif

#include "common/report.h"

int run_main(int argc, char** argv, const char* name, program_run run)
{
    // Set before run, so that messages from run already carry the name.
    set_program_name(base_name(argc > 0 ? argv[0] : name));
    return run(argc, argv);
}

bool stdout_is_terminal()
{
    return isatty(fileno(stdout)) != 0;
}

bool random_bytes(void* buffer, size_t size)
{
#ifdef __linux__
    // GRND_NONBLOCK fails instead of waiting for an unseeded pool; that -1, or a short count,
    // differs from size and gives false.
    return getrandom(buffer, size, GRND_NONBLOCK) == static_cast<ssize_t>(size);
#else
    (void)buffer;
    (void)size;
    return false;
#endif
}

FILE* temporary_stream()
{
    // Already unlinked: nothing is left behind, whichever way the run ends.
    return std::tmpfile();
}

FILE* open_for_reading(const char* name)
{
    return std::fopen(name, "rb");
}

FILE* open_memory_reader(void* data, size_t size)
{
    return fmemopen(data, size, "rb");
}

FILE* open_memory_writer(char** bytes, size_t* size)
{
    return open_memstream(bytes, size);
}

// The two pointers go unused: open_memstream kept them at the open, and fclose fills what they
// point to.
int close_memory_writer(FILE* stream, char**, size_t*)
{
    return std::fclose(stream);
}

FILE* open_null_device()
{
    return std::fopen("/dev/null", "rb");
}

bool names_one_entry(const char* name)
{
    return *name && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
           !std::strpbrk(name, "/\\:");
}

const char* last_separator(const char* path)
{
    return std::strrchr(path, '/');
}

bool file_identity(const char* path, unsigned long long* device, unsigned long long* number)
{
    // stat follows links; when it fails, *device and *number stay untouched.
    struct stat status {};
    if (stat(path, &status) != 0)
        return false;
    *device = static_cast<unsigned long long>(status.st_dev);
    *number = static_cast<unsigned long long>(status.st_ino);
    return true;
}

bool make_folder(const char* path)
{
    // An existing folder also gives false. With umask 022, 0777 becomes 0755.
    return mkdir(path, 0777) == 0;
}
