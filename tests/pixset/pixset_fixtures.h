// What pixset's tests share: the example doll set, copied into a test's folder.
#ifndef TESTS_PIXSET_FIXTURES_H
#define TESTS_PIXSET_FIXTURES_H

#include <filesystem>

// Copies every file of examples/doll into the folder to.
inline void copy_doll(const std::filesystem::path& to)
{
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(SOURCE_DIR) / "examples" / "doll"))
        std::filesystem::copy_file(entry.path(), to / entry.path().filename());
}

#endif
