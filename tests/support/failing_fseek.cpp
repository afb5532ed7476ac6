// Preloaded into a program run by a test (LD_PRELOAD): every fseek fails as a read-back of a
// damaged or vanished temporary file would, so the test sees how the program reports it.
#include <cerrno>
#include <cstdio>

extern "C" int fseek(FILE* /*stream*/, long /*offset*/, int /*whence*/)
{
    errno = EIO;
    return -1;
}
