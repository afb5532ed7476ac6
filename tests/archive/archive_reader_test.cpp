// The archive reader in-process: what it keeps of a good LZH or ZIP archive, how it finds a
// set's file in it, and every refusal (cut short, damaged, past a limit, unsafe, an unknown
// method) with the entry it names; after each, nothing is kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "byte_streams.h"
#include "archive/archive_reader.h"
#include "archive_bytes.h"

namespace {

// What one read gave, copied out of the Archive so that it can be compared after free_archive.
// files holds name and contents in the archive's own order.
struct Read {
    Fault fault;
    std::string failed_entry;
    std::string method;
    std::vector<std::pair<std::string, std::string>> files;
};

// Reads the bytes as an archive, then opens each kept entry in turn and collects its data to the
// end. It also checks, for every test that uses it, that a refused archive keeps no entries.
Read read_bytes(const std::string& bytes)
{
    FILE* in = stream_of_bytes(bytes);
    Archive archive;
    // A braced list is evaluated left to right, so read_archive has finished before failed_entry
    // and method are copied.
    Read read{read_archive(in, &archive), archive.failed_entry, archive.method, {}};
    // Closed before any entry is opened: the entries have to be readable without the archive's
    // stream.
    std::fclose(in);
    for (long i = 0; i < archive.count; ++i) {
        FILE* entry = open_archive_entry(archive, i);
        std::string data;
        for (int c; (c = std::fgetc(entry)) != EOF;)
            data.push_back(static_cast<char>(c));
        std::fclose(entry);
        read.files.emplace_back(archive.entries[i].name, data);
    }
    if (read.fault != Fault::none) {
        EXPECT_EQ(archive.count, 0);
    }
    free_archive(&archive);
    return read;
}

const std::string cnf = "(2,1)\n%c.kcf\n#0 a.cel\n$0 0,0\n";

TEST(ArchiveReader, KeepsEveryFileOfAGoodArchiveByItsName)
{
    using Files = std::vector<std::pair<std::string, std::string>>;
    // Both formats must give these same names: a backslash becomes a slash, a leading ./ goes, and
    // an empty file is kept as an entry.
    const Files want = {{"doll/S.CNF", cnf}, {"doll/A.CEL", "cell"}, {"empty", ""}};
    const Read lzh = read_bytes(lzh_archive({{"doll\\S.CNF", cnf}, {"./doll/A.CEL", "cell"}, {"empty", ""}}));
    EXPECT_EQ(lzh.fault, Fault::none);
    EXPECT_EQ(lzh.files, want);
    const Read zip = read_bytes(zip_archive({{"doll/", ""}, {"doll/S.CNF", cnf}, {"doll/A.CEL", "cell"}, {"empty", ""}}));
    EXPECT_EQ(zip.fault, Fault::none);
    EXPECT_EQ(zip.files, want);  // the folder entry is left out
}

TEST(ArchiveReader, FindsAFileInItsFolderExactlyFirstThenInAnyCase)
{
    // The results below are positions in this list: b.cel is 0, B.CEL 1, B.cel 2, d/a.kcf 3 and
    // A.KCF 4.
    std::string bytes = lzh_archive({{"b.cel", "1"}, {"B.CEL", "2"}, {"B.cel", "3"}, {"d/a.kcf", "4"}, {"A.KCF", "5"}});
    FILE* in = stream_of_bytes(bytes);
    Archive archive;
    ASSERT_EQ(read_archive(in, &archive), Fault::none);
    std::fclose(in);
    EXPECT_EQ(find_archive_file(archive, "", "B.cel"), 2);  // exactly
    // No name equals b.CEL exactly and three match it without regard to case. Capitals sort before
    // small letters in ASCII, so B.CEL comes before B.cel and b.cel.
    EXPECT_EQ(find_archive_file(archive, "", "b.CEL"), 1);  // the least in byte order: B.CEL
    EXPECT_EQ(find_archive_file(archive, "", "a.kcf"), 4);  // not d/a.kcf: another folder
    EXPECT_EQ(find_archive_file(archive, "d/", "A.kcf"), 3);
    EXPECT_EQ(find_archive_file(archive, "d/", "b.cel"), -1);
    EXPECT_EQ(find_archive_file(archive, "", "d/a.kcf"), -1);  // one name, not a path
    EXPECT_EQ(find_archive_path(archive, "d/a.kcf"), 3);
    // A whole path is matched exactly, with no second try in another case.
    EXPECT_EQ(find_archive_path(archive, "D/A.KCF"), -1);
    free_archive(&archive);
}

TEST(ArchiveReader, RefusesUnsafeEntriesPastLimitsAndUnknownMethodsNamingTheEntry)
{
    // One refusal: what labels the case in a failure message; entry and method stay empty where
    // the reader should name none.
    struct Refused {
        const char* what;
        std::string bytes;
        Fault fault;
        std::string entry;
        std::string method;
    };
    std::vector<ZipMember> too_many;
    // The <= makes archive_most_entries + 1 members, the smallest count past the limit.
    for (long i = 0; i <= archive_most_entries; ++i)
        too_many.push_back({"f" + std::to_string(i), ""});
    std::string wrong_crc = lzh_archive({{"a.cel", "cell"}});
    // A single bit is flipped near the end and the lengths stay as they were, so the damage can't
    // be noticed as a short archive.
    wrong_crc[wrong_crc.size() - 2] ^= 1;
    // Names are judged after their separators are changed: ..\x.cel is refused and reported as
    // ../x.cel. The 4 GiB case has only 32 bytes of data, so the size it claims is what must be
    // refused. Refusals that concern the archive as a whole, such as too many entries, name no
    // entry.
    const Refused cases[] = {
        {"a name that climbs out", lzh_archive({{"a.cnf", cnf}, {"..\\x.cel", "x"}}), Fault::archive_unsafe, "../x.cel", ""},
        {"a .. inside", zip_archive({{"a/../../x", "x"}}), Fault::archive_unsafe, "a/../../x", ""},
        {"an absolute name", zip_archive({{"/etc/x", "x"}}), Fault::archive_unsafe, "/etc/x", ""},
        {"a drive", lzh_archive({{"C:x.cel", "x"}}), Fault::archive_unsafe, "C:x.cel", ""},
        {"a link", zip_archive({{"l", "/etc/passwd", 0120777u << 16, 3}}), Fault::archive_unsafe, "l", ""},
        {"a 32-byte entry that claims 4 GiB", lzh_archive({{"big.cel", std::string(32, 'x'), "-lh5-", 0xFFFFFFFFLL}}),
         Fault::archive_limit, "big.cel", ""},
        {"more entries than are read", zip_archive(too_many), Fault::archive_limit, "", ""},
        {"an end record that counts 65535 entries", zip_archive({{"a", ""}}, 65535), Fault::archive_limit, "", ""},
        {"a method not unpacked", lzh_archive({{"a.cel", "cell", "-lh1-"}}), Fault::archive_method, "a.cel", "-lh1-"},
        {"a damaged file", wrong_crc, Fault::archive_damaged, "a.cel", ""},
        {"no archive", cnf, Fault::archive_damaged, "", ""},
        {"nothing", "", Fault::archive_damaged, "", ""},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = read_bytes(c.bytes);
        EXPECT_EQ(read.fault, c.fault);
        EXPECT_EQ(read.failed_entry, c.entry);
        EXPECT_EQ(read.method, c.method);
    }
}

// An archive of many files is unpacked several at once: each comes back as stored and in its
// place; a fault deep in it is told as for a single file, naming that entry.
TEST(ArchiveReader, ManyFilesComeBackEachInItsPlaceAndAFaultAmongThemNamesItsEntry)
{
    std::vector<LzhMember> members;
    std::vector<std::pair<std::string, std::string>> want;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "f" + std::to_string(i) + ".cel";
        // Lengths run from 0 to 499 and all differ, as 37 and 500 share no factor: file 0 is
        // empty, file 14 has 518 % 500 = 18 bytes. Contents put in another file's place would
        // therefore show.
        const std::string data(static_cast<size_t>(i * 37 % 500), static_cast<char>('a' + i % 26));
        members.push_back({name, data});
        want.emplace_back(name, data);
    }
    const Read whole = read_bytes(lzh_archive(members));
    EXPECT_EQ(whole.fault, Fault::none);
    EXPECT_EQ(whole.files, want);

    std::vector<LzhMember> unknown = members;
    // Far into the list, so that many good entries come before the fault and some after it.
    unknown[80].method = "-lh1-";
    const Read method = read_bytes(lzh_archive(unknown));
    EXPECT_EQ(method.fault, Fault::archive_method);
    EXPECT_EQ(method.failed_entry, "f80.cel");
    EXPECT_EQ(method.method, "-lh1-");

    std::string damaged = lzh_archive(members);
    // The 7 steps over the name and the 2 over the CRC. f70.cel holds 70 * 37 % 500 = 90 bytes, so
    // a few bytes further on is still inside its data.
    const size_t at = damaged.find("f70.cel") + 7 + 2 + 5;  // into its data, past the CRC
    damaged[at] ^= 1;
    const Read crc = read_bytes(damaged);
    EXPECT_EQ(crc.fault, Fault::archive_damaged);
    EXPECT_EQ(crc.failed_entry, "f70.cel");
}

TEST(ArchiveReader, EveryPrefixOfAGoodArchiveIsRefused)
{
    const std::string archives[] = {
        lzh_archive({{"s.cnf", cnf}, {"a.cel", "cell"}, {"c.kcf", ""}}),
        zip_archive({{"s.cnf", cnf}, {"a.cel", "cell"}, {"c.kcf", ""}}),
    };
    for (const std::string& whole : archives) {
        // Were the whole archive refused, the refusals of its prefixes would prove nothing.
        ASSERT_EQ(read_bytes(whole).fault, Fault::none);
        // Runs from no bytes at all to all but the last one. Losing just the final byte must also
        // be refused, even though the files' contents may have arrived by then.
        for (size_t n = 0; n < whole.size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(read_bytes(whole.substr(0, n)).fault, Fault::archive_damaged);
        }
    }
}

}  // namespace
