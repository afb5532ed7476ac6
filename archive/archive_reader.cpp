#include "archive/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "common/find_file.h"
#include "common/platform.h"
#include "common/stream_io.h"
#include "common/zip_end.h"

namespace {

// A ZIP archive ends in its end-of-central-directory record. Fault::archive_damaged without
// one, Fault::archive_limit when it counts more entries than are read (libarchive then never
// takes in a directory of a million entries).
Fault check_zip_end(const uint8_t* bytes, size_t n)
{
    long entries = 0;
    if (!find_zip_end(bytes, n, &entries))
        return Fault::archive_damaged;
    return entries > archive_most_entries ? Fault::archive_limit : Fault::none;
}

// Writes the entry's name as kept into name: '\' as '/', a leading "./" taken off. False when
// it does not fit or may reach outside the archive: empty, absolute, a drive, or a ".." part.
bool safe_name(const char* stored, char* name)
{
    while (stored[0] == '.' && (stored[1] == '/' || stored[1] == '\\'))
        stored += 2;
    const size_t length = std::strlen(stored);
    if (length == 0 || length >= archive_name_size)
        return false;
    for (size_t i = 0; i <= length; ++i)
        name[i] = stored[i] == '\\' ? '/' : stored[i];
    if (name[0] == '/' || (name[1] == ':'))
        return false;
    for (const char* part = name; *part;) {
        const char* end = std::strchr(part, '/');
        const size_t size = end ? static_cast<size_t>(end - part) : std::strlen(part);
        if (size == 2 && part[0] == '.' && part[1] == '.')
            return false;
        part += size;
        if (*part == '/')
            ++part;
    }
    return true;
}

// libarchive names a method it does not unpack only in its message: "Unsupported lzh
// compression method -lh1-", "Unsupported ZIP compression method (99: aes)". True, with the
// method's name in method, for such a message.
bool unsupported_method(const char* message, char* method, size_t size)
{
    if (!message || std::strncmp(message, "Unsupported ", 12) != 0)
        return false;
    const char* at = std::strstr(message, "method ");
    if (!at)
        return false;
    at += 7;
    size_t length = std::strlen(at);
    if (at[0] == '(') {  // "(99: aes)": the name after the number
        const char* colon = std::strstr(at, ": ");
        at = colon ? colon + 2 : at + 1;
        length = std::strlen(at);
        if (length > 0 && at[length - 1] == ')')
            --length;
    }
    if (length >= size)
        length = size - 1;
    std::memcpy(method, at, length);
    method[length] = '\0';
    return true;
}

// An LZH entry whose data is unpacked after every header was read: its row in the archive's
// table, where its header starts in the archive's bytes, and its size as the header claims it.
struct Deferred {
    long entry;
    size_t header;
    size_t claimed;
};

// The entries deferred (rows for every entry of the archive, malloc'd) and how many.
struct DeferredEntries {
    Deferred* rows;
    long count;
};

// What reading one archive needs besides the Archive: the running total unpacked, and, where
// the entries are deferred, their table (nullptr: each unpacked as its header is read).
struct Unpacking {
    struct archive* reader;
    size_t unpacked;
    DeferredEntries* deferred;
};

// The size of Archive::method, the name of a method not unpacked.
constexpr size_t method_size = sizeof(Archive::method);

// The fault of a failed read of entry data: the method named (into method, method_size bytes)
// when libarchive does not unpack it, else damage.
Fault data_fault(struct archive* reader, char* method)
{
    return unsupported_method(archive_error_string(reader), method, method_size)
               ? Fault::archive_method
               : Fault::archive_damaged;
}

// Unpacks the data of the entry just read into entry, in a buffer of its claimed size that
// grows only for data past the claim, never past the limits. Faults as read_archive, the
// method not unpacked named into method (method_size bytes).
Fault unpack_entry(Unpacking& unpacking, struct archive_entry* header, ArchiveEntry* entry,
                   char* method)
{
    if (archive_entry_is_encrypted(header)) {
        std::snprintf(method, method_size, "encrypted");
        return Fault::archive_method;
    }
    const size_t room = archive_most_unpacked - unpacking.unpacked;
    const size_t bound = room < archive_most_entry ? room : archive_most_entry;
    size_t capacity = std::min(bound, size_t(65536));
    if (archive_entry_size_is_set(header)) {
        const la_int64_t claimed = archive_entry_size(header);
        if (claimed < 0 || static_cast<uint64_t>(claimed) > bound)
            return Fault::archive_limit;
        capacity = static_cast<size_t>(claimed);
    }
    entry->size = 0;
    entry->data = static_cast<uint8_t*>(std::malloc(capacity + 1));  // never of 0 bytes
    if (!entry->data)
        return Fault::archive_limit;
    for (;;) {
        if (entry->size == capacity) {
            // Full: the data ends here, or goes on past the claim into a larger buffer.
            uint8_t next = 0;
            const la_ssize_t got = archive_read_data(unpacking.reader, &next, 1);
            if (got < 0)
                return data_fault(unpacking.reader, method);
            if (got == 0)
                break;
            if (capacity >= bound)
                return Fault::archive_limit;
            const size_t grown = capacity < 32768 ? 65536 : 2 * capacity;
            capacity = grown < bound ? grown : bound;
            auto* larger = static_cast<uint8_t*>(std::realloc(entry->data, capacity));
            if (!larger)
                return Fault::archive_limit;
            entry->data = larger;
            entry->data[entry->size++] = next;
            continue;
        }
        const la_ssize_t got =
            archive_read_data(unpacking.reader, entry->data + entry->size, capacity - entry->size);
        if (got < 0)
            return data_fault(unpacking.reader, method);
        if (got == 0)
            break;
        entry->size += static_cast<size_t>(got);
    }
    unpacking.unpacked += entry->size;
    return Fault::none;
}

// Where entries are deferred: notes the entry just read (row entry of the table), of a claimed
// size within the limits, and skips its data, which unpack_deferred unpacks. An entry of no
// claimed size, or a fault, is Fault::archive_damaged here: the caller then reads the archive
// again the plain way, which tells each fault as it is.
Fault defer_entry(Unpacking& unpacking, struct archive_entry* header, long entry)
{
    const size_t room = archive_most_unpacked - unpacking.unpacked;
    const size_t bound = room < archive_most_entry ? room : archive_most_entry;
    const la_int64_t claimed = archive_entry_size(header);
    const la_int64_t at = archive_read_header_position(unpacking.reader);
    if (archive_entry_is_encrypted(header) || !archive_entry_size_is_set(header) || claimed < 0 ||
        static_cast<uint64_t>(claimed) > bound || at < 0 ||
        archive_read_data_skip(unpacking.reader) != ARCHIVE_OK)
        return Fault::archive_damaged;
    DeferredEntries& d = *unpacking.deferred;
    d.rows[d.count++] = Deferred{entry, static_cast<size_t>(at), static_cast<size_t>(claimed)};
    unpacking.unpacked += static_cast<size_t>(claimed);
    return Fault::none;
}

// Reads every entry of the archive in memory (kind told, its end checked) into archive; with
// deferred, an LZH archive's entries are noted there and their data skipped.
Fault read_entries(const uint8_t* bytes, size_t n, ArchiveKind kind, Archive* archive,
                   DeferredEntries* deferred)
{
    struct archive* reader = archive_read_new();
    if (!reader)
        return Fault::archive_limit;
    if (kind == ArchiveKind::lzh)
        archive_read_support_format_lha(reader);
    else
        archive_read_support_format_zip_seekable(reader);
    Unpacking unpacking{reader, 0, deferred};
    Fault fault = archive_read_open_memory(reader, bytes, n) == ARCHIVE_OK ? Fault::none
                                                                           : Fault::archive_damaged;
    long entries = 0;
    while (fault == Fault::none) {
        struct archive_entry* header = nullptr;
        const int status = archive_read_next_header(reader, &header);
        if (status == ARCHIVE_EOF) {
            // An LZH archive ends in its end mark, a 0 byte where the next header would
            // start; without it, it was cut at an entry's end (bytes after the mark, the
            // padding of old transfers, are let be).
            const la_int64_t end = archive_filter_bytes(reader, 0);
            if (kind == ArchiveKind::lzh && (end < 0 || static_cast<uint64_t>(end) >= n ||
                                             bytes[static_cast<size_t>(end)] != 0))
                fault = Fault::archive_damaged;
            break;
        }
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            fault = Fault::archive_damaged;
            break;
        }
        const char* stored = archive_entry_pathname(header);
        std::snprintf(archive->failed_entry, sizeof archive->failed_entry, "%s",
                      stored ? stored : "?");
        if (++entries > archive_most_entries) {
            fault = Fault::archive_limit;
            break;
        }
        ArchiveEntry& entry = archive->entries[archive->count];
        const mode_t type = archive_entry_filetype(header);
        if (!stored || !safe_name(stored, entry.name) || archive_entry_hardlink(header) ||
            archive_entry_symlink(header) || (type != AE_IFREG && type != AE_IFDIR)) {
            fault = Fault::archive_unsafe;
            break;
        }
        if (type == AE_IFDIR)
            continue;
        fault = unpacking.deferred ? defer_entry(unpacking, header, archive->count)
                                   : unpack_entry(unpacking, header, &entry, archive->method);
        ++archive->count;  // freed with the archive, whole or not
    }
    archive_read_free(reader);
    if (fault == Fault::none)
        archive->failed_entry[0] = '\0';
    return fault;
}

// The deferred entries of one LZH archive unpacked by several threads, each taking the next
// entry not yet taken.
struct Unpackers {
    const uint8_t* bytes;
    size_t n;
    const DeferredEntries* deferred;
    Archive* archive;
    std::atomic<long> next;
    std::atomic<bool> failed;
};

// Unpacks the deferred entry of row k as unpack_entry unpacks an entry, by a reader of its own
// over the archive's bytes from the entry's header on, within a limit of its claimed size, so
// that data past the claim fails; its data is read to the end (libarchive checks the CRC there)
// and must be exactly as many bytes as claimed. False on any fault.
bool unpack_deferred(Unpackers& u, long k)
{
    const Deferred& d = u.deferred->rows[k];
    struct archive* reader = archive_read_new();
    if (!reader)
        return false;
    archive_read_support_format_lha(reader);
    struct archive_entry* header = nullptr;
    ArchiveEntry& entry = u.archive->entries[d.entry];
    Unpacking unpacking{reader, archive_most_unpacked - d.claimed, nullptr};
    char method[method_size];
    const bool whole =
        archive_read_open_memory(reader, u.bytes + d.header, u.n - d.header) == ARCHIVE_OK &&
        archive_read_next_header(reader, &header) == ARCHIVE_OK &&
        archive_entry_size(header) == static_cast<la_int64_t>(d.claimed) &&
        unpack_entry(unpacking, header, &entry, method) == Fault::none && entry.size == d.claimed;
    archive_read_free(reader);
    return whole;
}

// One thread's part (context the Unpackers): the next entry not yet taken, until none is left
// or one has failed; the failure noted in failed.
void* unpack_some(void* context)
{
    Unpackers& u = *static_cast<Unpackers*>(context);
    for (long k = u.next++; k < u.deferred->count && !u.failed; k = u.next++)
        if (!unpack_deferred(u, k))
            u.failed = true;
    return nullptr;
}

// Unpacks the deferred entries of the LZH archive in bytes (n of them) into archive's table, on
// up to four threads (one for each 16 entries; this one among them). False when one fails.
bool unpack_all_deferred(const uint8_t* bytes, size_t n, const DeferredEntries& deferred,
                         Archive* archive)
{
    Unpackers u{bytes, n, &deferred, archive, {0}, {false}};
    const long helpers = std::min(3L, (deferred.count - 1) / 16);
    pthread_t threads[3];
    long started = 0;
    while (started < helpers && pthread_create(&threads[started], nullptr, unpack_some, &u) == 0)
        ++started;
    unpack_some(&u);
    for (long i = 0; i < started; ++i)
        pthread_join(threads[i], nullptr);
    return !u.failed;
}

// Reads the entries of the archive in bytes into archive. An LZH archive's headers are read
// first and its entries unpacked after, several at once; on any fault there, it is read again
// entry by entry, so that the fault is told as that reading tells it.
Fault read_all_entries(const uint8_t* bytes, size_t n, ArchiveKind kind, Archive* archive)
{
    if (kind == ArchiveKind::lzh) {
        DeferredEntries deferred{static_cast<Deferred*>(std::malloc(
                                     static_cast<size_t>(archive_most_entries) * sizeof(Deferred))),
                                 0};
        const bool unpacked = deferred.rows &&
                              read_entries(bytes, n, kind, archive, &deferred) == Fault::none &&
                              unpack_all_deferred(bytes, n, deferred, archive);
        std::free(deferred.rows);
        if (unpacked)
            return Fault::none;
        for (long i = 0; i < archive->count; ++i)
            std::free(archive->entries[i].data);
        std::memset(archive->entries, 0,
                    static_cast<size_t>(archive_most_entries) * sizeof(ArchiveEntry));
        archive->count = 0;
        archive->failed_entry[0] = '\0';
        archive->method[0] = '\0';
    }
    return read_entries(bytes, n, kind, archive, nullptr);
}

}  // namespace

ArchiveKind archive_kind(const uint8_t* bytes, size_t n)
{
    if (n >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
        ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6)))
        return ArchiveKind::zip;
    if (n >= 7 && bytes[2] == '-' && bytes[3] == 'l' && bytes[6] == '-' &&
        (bytes[4] == 'h' || bytes[4] == 'z'))
        return ArchiveKind::lzh;
    return ArchiveKind::none;
}

Fault read_archive(FILE* in, Archive* archive)
{
    uint8_t* bytes = nullptr;
    size_t n = 0;
    Fault fault = read_whole_stream(in, archive_most_file, &bytes, &n);
    if (fault != Fault::none)
        return fault == Fault::too_large ? Fault::archive_limit : fault;
    const ArchiveKind kind = archive_kind(bytes, n);
    if (kind == ArchiveKind::none)
        fault = Fault::archive_damaged;
    else if (kind == ArchiveKind::zip)
        fault = check_zip_end(bytes, n);
    if (fault == Fault::none) {
        archive->entries = static_cast<ArchiveEntry*>(
            std::calloc(static_cast<size_t>(archive_most_entries), sizeof(ArchiveEntry)));
        fault = archive->entries ? read_all_entries(bytes, n, kind, archive) : Fault::archive_limit;
    }
    std::free(bytes);
    if (fault != Fault::none) {
        char entry[archive_name_size];
        char method[sizeof archive->method];
        std::memcpy(entry, archive->failed_entry, sizeof entry);
        std::memcpy(method, archive->method, sizeof method);
        free_archive(archive);
        std::memcpy(archive->failed_entry, entry, sizeof entry);
        std::memcpy(archive->method, method, sizeof method);
    }
    return fault;
}

void free_archive(Archive* archive)
{
    for (long i = 0; archive->entries && i < archive->count; ++i)
        std::free(archive->entries[i].data);
    std::free(archive->entries);
    *archive = Archive{};
}

long find_archive_path(const Archive& archive, const char* path)
{
    for (long i = 0; i < archive.count; ++i)
        if (std::strcmp(archive.entries[i].name, path) == 0)
            return i;
    return -1;
}

long find_archive_file(const Archive& archive, const char* folder, const char* name)
{
    if (!name[0] || std::strchr(name, '/') || std::strcmp(name, ".") == 0 ||
        std::strcmp(name, "..") == 0)
        return -1;
    const size_t folder_size = std::strlen(folder);
    long best = -1;
    for (long i = 0; i < archive.count; ++i) {
        const char* entry = archive.entries[i].name;
        if (std::strncmp(entry, folder, folder_size) != 0 || std::strchr(entry + folder_size, '/'))
            continue;
        const char* own = entry + folder_size;
        if (std::strcmp(own, name) == 0)
            return i;
        if (same_but_case(own, name) &&
            (best < 0 || std::strcmp(own, archive.entries[best].name + folder_size) < 0))
            best = i;
    }
    return best;
}

FILE* open_archive_entry(const Archive& archive, long index)
{
    static char empty[1];
    const ArchiveEntry& entry = archive.entries[index];
    return entry.size == 0 ? open_memory_reader(empty, 0)
                           : open_memory_reader(entry.data, entry.size);
}
