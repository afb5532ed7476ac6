#include "pixset/set_source.h"

#include <cstdio>
#include <cstring>

#include "common/stream_io.h"

namespace {

constexpr FileTexts set_texts{"set", "*stdin*", false};

// Whether start, a file's first bytes as read_kiss_start reads them (and up to
// archive_magic_size when they may start an LZH archive), starts an archive.
bool starts_archive(const KissStart& start)
{
    return archive_kind(start.bytes, start.n) != ArchiveKind::none;
}

// Reads on, into start, the bytes that tell an LZH archive ("-l" at offset 2) from others; a
// .cnf that starts so takes them as its own first bytes.
void read_archive_magic(FILE* stream, KissStart* start)
{
    if (start->n == static_cast<size_t>(kiss_magic_size) && !has_kiss_magic(start->bytes) &&
        start->bytes[2] == '-' && start->bytes[3] == 'l')
        start->n += read_block(start->bytes + start->n, archive_magic_size - start->n, stream);
}

// Whether the file at path opens and starts as an archive.
bool is_archive_file(const char* path)
{
    FILE* stream = std::fopen(path, "rb");
    if (!stream)
        return false;
    uint8_t bytes[archive_magic_size];
    const size_t n = read_block(bytes, sizeof bytes, stream);
    std::fclose(stream);
    return archive_kind(bytes, n) != ArchiveKind::none;
}

// Whether name ends in a dot and the three letters of extension (lower case), in any case.
bool ends_in(const char* name, const char* extension)
{
    const size_t length = std::strlen(name);
    if (length < 4 || name[length - 4] != '.')
        return false;
    for (int i = 0; i < 3; ++i)
        if ((name[length - 3 + i] | 0x20) != extension[i])
            return false;
    return true;
}

bool ends_in_cnf(const char* name)
{
    return ends_in(name, "cnf");
}

// A file named as an archive that opens as none: too short to tell, or something else.
bool named_as_archive(const char* name)
{
    return ends_in(name, "lzh") || ends_in(name, "lha") || ends_in(name, "zip");
}

// The archive's .cnf: the entry named (its folder part exactly, its own name in any case), or
// the only one whose name ends in ".cnf" in any case. -1 with the fault otherwise.
long find_cnf(const Archive& files, const char* named, Fault* fault)
{
    if (named) {
        long index = find_archive_path(files, named);
        if (index < 0) {
            char folder[archive_name_size];
            const char* slash = std::strrchr(named, '/');
            const size_t folder_size = slash ? static_cast<size_t>(slash + 1 - named) : 0;
            if (folder_size < sizeof folder) {
                std::memcpy(folder, named, folder_size);
                folder[folder_size] = '\0';
                index = find_archive_file(files, folder, named + folder_size);
            }
        }
        *fault = index < 0 ? Fault::open : Fault::none;
        return index;
    }
    long found = -1;
    for (long i = 0; i < files.count; ++i) {
        if (!ends_in_cnf(files.entries[i].name))
            continue;
        if (found >= 0) {
            *fault = Fault::several_sets;
            return -1;
        }
        found = i;
    }
    *fault = found < 0 ? Fault::no_set : Fault::none;
    return found;
}

}  // namespace

Fault open_set(Inputs& inputs, const char* given, bool verbose, SetArchive* archive, OpenedSet* set,
               SetFailure* failure, const char** method)
{
    *set = OpenedSet{};
    *method = "";
    const char* archive_path = nullptr;
    const char* named = nullptr;
    static char split[set_path_size];
    FILE* stream = nullptr;
    if (given && std::strcmp(given, "-") != 0) {
        // The file named is opened once and its first bytes tell what it is: a pipe or a FIFO
        // cannot be read again.
        Opened plain{};
        if (open_named(inputs, given, nullptr, set_texts, false, &plain) == Fault::none) {
            read_kiss_start(plain.stream, &set->start);
            read_archive_magic(plain.stream, &set->start);
            if (!starts_archive(set->start) && !named_as_archive(given)) {
                set->cnf = plain;
                std::snprintf(set->shown, sizeof set->shown, "%s", given);
                set->cnf.display_name = set->shown;
                if (verbose)
                    show_opened(set->cnf, set_texts);
                *failure = SetFailure{set->shown, 0, 0, 0};
                return Fault::none;
            }
            // An archive is read whole from its start: the file again from its first byte.
            archive_path = given;
            set->start = KissStart{};
            if (std::fseek(plain.stream, 0, SEEK_SET) == 0)
                stream = plain.stream;
            else
                std::fclose(plain.stream);
        } else if (const char* colon = std::strrchr(given, ':')) {
            const auto length = static_cast<size_t>(colon - given);
            if (length < sizeof split) {
                std::memcpy(split, given, length);
                split[length] = '\0';
                if (is_archive_file(split)) {
                    archive_path = split;
                    named = colon + 1;
                }
            }
        }
    }
    if (!archive_path) {
        const Fault fault = open_named(inputs, given, nullptr, set_texts, verbose, &set->cnf);
        std::snprintf(set->shown, sizeof set->shown, "%s", set->cnf.display_name);
        set->cnf.display_name = set->shown;
        *failure = SetFailure{set->shown, 0, 0, 0};
        return fault;
    }

    static char failed[set_path_size + archive_name_size];
    *failure = SetFailure{archive_path, 0, 0, 0};
    if (!stream)
        stream = std::fopen(archive_path, "rb");
    Fault fault = stream ? read_archive(stream, &archive->files) : Fault::open;
    if (stream)
        std::fclose(stream);
    if (fault != Fault::none) {
        if (archive->files.failed_entry[0]) {
            std::snprintf(failed, sizeof failed, "%s:%s", archive_path,
                          archive->files.failed_entry);
            failure->name = failed;
        }
        *method = archive->files.method;
        return fault;
    }
    const long index = find_cnf(archive->files, named, &fault);
    if (index < 0) {
        if (named) {
            failure->name = given;
        }
        free_archive(&archive->files);
        return fault;
    }
    const char* entry = archive->files.entries[index].name;
    const char* own = std::strrchr(entry, '/');
    const size_t folder_size = own ? static_cast<size_t>(own + 1 - entry) : 0;
    std::memcpy(archive->folder, entry, folder_size);
    archive->folder[folder_size] = '\0';
    archive->shown = archive_path;
    std::snprintf(set->shown, sizeof set->shown, "%s:%s", archive_path, entry);
    set->cnf = Opened{open_archive_entry(archive->files, index), set->shown};
    set->in_archive = true;
    if (verbose)
        show_opened(set->cnf, set_texts);
    failure->name = set->shown;
    return set->cnf.stream ? Fault::none : Fault::open;
}
