#include "common/find_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>

#include "common/platform.h"

namespace {

unsigned char ascii_lower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Whether path is there and no folder: a folder of the name is passed over.
bool exists(const char* path)
{
    struct stat status {};
    return stat(path, &status) == 0 && !S_ISDIR(status.st_mode);
}

}  // namespace

bool same_but_case(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        if (ascii_lower(static_cast<unsigned char>(*a)) !=
            ascii_lower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

FindFile find_file(const char* folder, const char* name, char* path, size_t path_size)
{
    if (path_size == 0)
        return FindFile::too_long;
    path[0] = '\0';
    const size_t room = path_size < PATH_MAX ? path_size : PATH_MAX;
    const size_t folder_length = std::strlen(folder);
    // The folder's part of the path, with a '/' after it unless it ends in one ("/" itself),
    // and then room for the name.
    const bool slash_needed = folder_length && folder[folder_length - 1] != '/';
    const size_t prefix = folder_length + (slash_needed ? 1 : 0);
    const size_t name_length = std::strlen(name);
    if (prefix + name_length >= room)
        return FindFile::too_long;
    if (!names_one_entry(name))
        return FindFile::missing;
    std::memcpy(path, folder, folder_length);
    if (slash_needed)
        path[folder_length] = '/';
    std::memcpy(path + prefix, name, name_length + 1);
    if (exists(path))
        return FindFile::found;

    DIR* listing = opendir(folder_length ? folder : ".");
    if (!listing) {
        path[0] = '\0';
        return FindFile::missing;
    }
    // Each candidate is joined to the prefix in candidate; the best so far is kept in path.
    // Candidates have the name's length, which fits.
    bool matched = false;
    char candidate[PATH_MAX];
    std::memcpy(candidate, path, prefix);
    while (const dirent* entry = readdir(listing)) {
        if (!same_but_case(entry->d_name, name))
            continue;
        std::memcpy(candidate + prefix, entry->d_name, name_length + 1);
        if (!exists(candidate))
            continue;
        if (!matched || std::strcmp(entry->d_name, path + prefix) < 0)
            std::memcpy(path + prefix, entry->d_name, name_length + 1);
        matched = true;
    }
    closedir(listing);
    if (!matched) {
        path[0] = '\0';
        return FindFile::missing;
    }
    return FindFile::found;
}

FindFile find_file_beside(const char* beside, const char* name, char* path, size_t path_size)
{
    const char* slash = last_separator(beside);
    const size_t folder_length = slash ? static_cast<size_t>(slash - beside) : 0;
    if (path_size == 0 || folder_length >= path_size || folder_length >= PATH_MAX) {
        if (path_size)
            path[0] = '\0';
        return FindFile::too_long;
    }
    // "/x.cnf": the folder is the root, which "" would not say.
    char folder[PATH_MAX];
    const size_t kept = slash == beside ? 1 : folder_length;
    std::memcpy(folder, beside, kept);
    folder[kept] = '\0';
    return find_file(folder, name, path, path_size);
}
