// An archive read whole into memory: an LZH archive (.lzh, .lha: methods lh0, lh5, lh6, lh7 at
// header levels 0 to 2) or a ZIP archive (stored, deflate, bzip2, lzma), told apart by their
// first bytes, not their names. libarchive decodes them; this reader bounds what an archive may
// claim, refuses entries that could reach outside it, and keeps every file's bytes so that they
// can be opened as streams, each as often as needed. An LZH archive's headers are read first
// and its entries then unpacked on up to four threads at once, each entry by a reader of its
// own (their data are independent); what fails there is read again entry by entry, so that
// every fault is told as one reader tells it.
//
// Memory: the archive file itself (at most archive_most_file bytes) while it is read, the files
// unpacked (at most archive_most_unpacked bytes in all) and their table (archive_most_entries
// rows of archive_name_size bytes and a pointer), and while unpacking up to four decoders;
// nothing else grows with the archive.
#ifndef ARCHIVE_ARCHIVE_READER_H
#define ARCHIVE_ARCHIVE_READER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/fault.h"

// The limits, far above what a set holds; an archive past one is refused (Fault::archive_limit).
constexpr size_t archive_most_file = size_t(64) << 20;       // the archive file's bytes
constexpr long archive_most_entries = 4096;                  // entries, folders included
constexpr size_t archive_most_entry = size_t(64) << 20;      // one file unpacked
constexpr size_t archive_most_unpacked = size_t(128) << 20;  // all files unpacked together
constexpr size_t archive_name_size = 256;                    // an entry's name, with its NUL

// The first bytes that tell an archive: "PK\3\4" or "PK\5\6" (an empty ZIP) for ZIP, "-l??-"
// at offset 2 for LZH.
constexpr size_t archive_magic_size = 7;
enum class ArchiveKind { none, lzh, zip };
ArchiveKind archive_kind(const uint8_t* bytes, size_t n);

// One file of the archive: its name as stored, with '\' read as '/' and a leading "./" taken
// off, and its bytes (malloc'd, for an empty file too).
struct ArchiveEntry {
    char name[archive_name_size];
    uint8_t* data;
    size_t size;
};

// An archive's files in the order it holds them; folders are left out. entries is malloc'd.
// After a fault, failed_entry names the entry it is about ("" for the archive as a whole) and
// method, for Fault::archive_method, the method as the archive names it ("-lh1-", "aes").
struct Archive {
    ArchiveEntry* entries = nullptr;
    long count = 0;
    char failed_entry[archive_name_size] = {};
    char method[32] = {};
};

// Consumes the stream to its end and reads it as an archive into archive, which must be empty.
// Fault::none; Fault::read when the stream fails; Fault::archive_damaged for bytes that are no
// archive of a kind read here, or one that is damaged (a check value that does not match) or
// cut short (an LZH archive without its end mark, a ZIP archive without its central directory);
// Fault::archive_limit past a limit above (an entry's claimed size is checked before anything
// of it is unpacked); Fault::archive_unsafe for an entry that is no file or folder (a link, a
// device) or whose name is empty, absolute ("/x", "\x"), names a drive ("C:x") or has a ".."
// part; Fault::archive_method for an entry packed by a method libarchive does not unpack.
// After a fault the archive holds nothing.
Fault read_archive(FILE* in, Archive* archive);

// Frees the archive's files and table, leaving it empty.
void free_archive(Archive* archive);

// The entry whose name is exactly path, or -1.
long find_archive_path(const Archive& archive, const char* path);

// The entry called name in the archive's folder folder ("" for its top, else a name ending in
// '/'): the entry of exactly that name if there is one, else, of those equal to it without
// regard to ASCII case, the least in byte order, as a set's files are found in a folder. -1 when
// there is none, or name is empty, "." or "..", or holds '/'.
long find_archive_file(const Archive& archive, const char* folder, const char* name);

// A stream that reads the bytes of entry index, from the first; the caller closes it. nullptr
// when no stream could be made.
FILE* open_archive_entry(const Archive& archive, long index);

#endif
