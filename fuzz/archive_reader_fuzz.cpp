// The archive reader on arbitrary bytes: it reads an archive or refuses it, and what it keeps
// stays inside its limits: safe names, files that open and read back as many bytes as kept.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/archive_reader.h"
#include "fuzz_stream.h"

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

void check_archive(const Archive& archive)
{
    check(archive.count >= 0 && archive.count <= archive_most_entries);
    size_t total = 0;
    for (long i = 0; i < archive.count; ++i) {
        const ArchiveEntry& entry = archive.entries[i];
        const size_t length = strnlen(entry.name, archive_name_size);
        check(length > 0 && length < archive_name_size);
        check(entry.name[0] != '/' && entry.name[1] != ':' && !std::strchr(entry.name, '\\'));
        check(std::strncmp(entry.name, "../", 3) != 0 && !std::strstr(entry.name, "/../"));
        check(entry.size <= archive_most_entry);
        total += entry.size;
        FILE* stream = open_archive_entry(archive, i);
        check(stream != nullptr);
        size_t read = 0;
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
            read += got;
        std::fclose(stream);
        check(read == entry.size);
        check(find_archive_path(archive, entry.name) >= 0);
    }
    check(total <= archive_most_unpacked);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* stream = memory_input(data, size);
    Archive archive;
    const Fault fault = read_archive(stream, &archive);
    std::fclose(stream);
    if (fault == Fault::none)
        check_archive(archive);
    else
        check(archive.count == 0 && archive.entries == nullptr);
    free_archive(&archive);
    return 0;
}
