// Finding a set's files by their names in any case, in a real folder.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "common/find_file.h"
#include "run_program.h"

namespace {

// Checks find_file_beside, which searches the folder of a given file, and find_file, which is
// given the folder itself. A table of cases builds a real folder for each row and checks the
// result and the path written. The other tests cover how the folder part is taken and joined, and
// how much room the path needs. The path buffer is checked after failures too, where it must hold
// an empty string.
struct FindCase {
    const char* what;
    // A trailing '/' makes the entry a folder instead of a file. No entry may be empty, since
    // back() is called on it.
    std::vector<std::string> entries;  // the folder's files
    std::string name;
    FindFile result;
    std::string entry;  // the entry found
};

TEST(CommonFindFile, FindsTheEntryWhoseNameDiffersOnlyInCase)
{
    PIX_NEEDS_POSIX("a file system that tells names apart by case");
    // Byte order puts capitals first: 'S' (0x53) sorts before 's' (0x73), so "Shirt.cel" wins over
    // "sHIRT.CEL" and "shirt.cel". An exact match still beats a lesser name, as "Shirt.cel" does
    // "SHIRT.CEL".
    const FindCase cases[] = {
        {"same name", {"shirt.cel"}, "shirt.cel", FindFile::found, "shirt.cel"},
        {"name in capitals, file in small letters", {"shirt.cel"}, "SHIRT.CEL", FindFile::found, "shirt.cel"},
        {"mixed case both ways", {"Body.Cel", "x.cel"}, "bODY.cEL", FindFile::found, "Body.Cel"},
        {"the exact name before another case", {"SHIRT.CEL", "shirt.cel", "Shirt.cel"}, "Shirt.cel", FindFile::found, "Shirt.cel"},
        {"of several cases, the least in byte order", {"shirt.cel", "sHIRT.CEL", "Shirt.cel"}, "SHIRT.cel", FindFile::found, "Shirt.cel"},
        {"bytes past ASCII are compared as they are", {"\xc3\xa9t\xc3\xa9.cel"}, "\xc3\x89T\xc3\x89.CEL", FindFile::missing, ""},
        {"a longer name is no match", {"shirt.cel2"}, "SHIRT.CEL", FindFile::missing, ""},
        {"a shorter name is no match", {"shirt.ce"}, "SHIRT.CEL", FindFile::missing, ""},
        {"absent", {"pants.cel"}, "shirt.cel", FindFile::missing, ""},
        {"a name with a folder is not one entry", {"shirt.cel"}, "./shirt.cel", FindFile::missing, ""},
        {"nor one with MS-DOS's folder separator", {"shirt.cel", "x\\shirt.cel"}, "x\\shirt.cel", FindFile::missing, ""},
        {"nor one with a drive letter", {"shirt.cel", "C:shirt.cel"}, "C:shirt.cel", FindFile::missing, ""},
        {"a folder of the exact name is passed over", {"SHIRT.CEL/", "shirt.cel"}, "SHIRT.CEL", FindFile::found, "shirt.cel"},
        {"a folder of another case is passed over", {"Shirt.cel/", "shirt.cel"}, "SHIRT.CEL", FindFile::found, "shirt.cel"},
        {"a folder alone is no file", {"shirt.cel/"}, "shirt.cel", FindFile::missing, ""},
        {"dot dot", {}, "..", FindFile::missing, ""},
        {"empty", {}, "", FindFile::missing, ""},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, because entries left from another could be found instead.
        TempFolder folder;
        for (const std::string& entry : c.entries) {
            if (entry.back() == '/')
                std::filesystem::create_directory(folder.path / entry.substr(0, entry.size() - 1));
            else
                folder.write(entry, "x");
        }
        // set.cnf is never created: only the folder part of its path matters.
        const std::string set = (folder.path / "set.cnf").string();
        char path[PATH_MAX];
        ASSERT_EQ(find_file_beside(set.c_str(), c.name.c_str(), path, sizeof path), c.result);
        EXPECT_EQ(path, c.entry.empty() ? std::string() : (folder.path / c.entry).string());
    }
}

TEST(CommonFindFile, TheFolderOfTheFileBeside)
{
    PIX_NEEDS_POSIX("a file system that tells names apart by case");
    TempFolder folder;
    std::filesystem::create_directory(folder.path / "Set");
    folder.write("Set/SHIRT.CEL", "x");
    char path[PATH_MAX];
    // Relative to the current folder, as a program given "Set/doll.cnf" sees it.
    const std::filesystem::path here = std::filesystem::current_path();
    // Changes the whole process, so the old folder is put back below. The checks between are
    // EXPECT, not ASSERT, so that a failure cannot skip that step.
    std::filesystem::current_path(folder.path);
    EXPECT_EQ(find_file_beside("Set/doll.cnf", "shirt.cel", path, sizeof path), FindFile::found);
    EXPECT_STREQ(path, "Set/SHIRT.CEL");
    // A bare file name has no folder part: the current folder is searched and the path comes back
    // without a separator.
    folder.write("Doll.KCF", "x");
    EXPECT_EQ(find_file_beside("doll.cnf", "doll.kcf", path, sizeof path), FindFile::found);
    EXPECT_STREQ(path, "Doll.KCF");
    EXPECT_EQ(find_file("", "DOLL.KCF", path, sizeof path), FindFile::found);
    EXPECT_STREQ(path, "Doll.KCF");
    // The folder already ends in a slash, and no second one may be added.
    EXPECT_EQ(find_file("Set/", "shirt.cel", path, sizeof path), FindFile::found);
    EXPECT_STREQ(path, "Set/SHIRT.CEL");
    std::filesystem::current_path(here);
    // Folders are no files: the root's are passed over whatever their case.
    EXPECT_EQ(find_file_beside("/doll.cnf", "TMP", path, sizeof path), FindFile::missing);
    EXPECT_EQ(find_file("/", "tmp", path, sizeof path), FindFile::missing);
    EXPECT_EQ(find_file_beside((folder.path / "nowhere/doll.cnf").string().c_str(), "x", path, sizeof path),
              FindFile::missing);
    // The last match left "Set/SHIRT.CEL" in the buffer, so an empty string shows that a miss
    // clears it.
    EXPECT_STREQ(path, "");
}

TEST(CommonFindFile, PathsPastTheirRoomFailCleanly)
{
    PIX_NEEDS_POSIX("a file system that tells names apart by case");
    TempFolder folder;
    folder.write("shirt.cel", "x");
    const std::string base = folder.path.string();
    // "/shirt.cel" and its NUL take 11 bytes, so the refusal relies on the temporary folder's path
    // being longer than five characters.
    char small[16];
    EXPECT_EQ(find_file(base.c_str(), "shirt.cel", small, sizeof small), FindFile::too_long);
    EXPECT_STREQ(small, "");
    char path[PATH_MAX];
    // Exactly the room: the path and its NUL.
    const std::string exact = base + "/shirt.cel";
    std::vector<char> fitting(exact.size() + 1);
    EXPECT_EQ(find_file(base.c_str(), "SHIRT.CEL", fitting.data(), fitting.size()), FindFile::found);
    EXPECT_EQ(std::string(fitting.data()), exact);
    // One byte less leaves no place for the NUL: a 30-character path fits in 31 bytes but not in
    // 30.
    EXPECT_EQ(find_file(base.c_str(), "SHIRT.CEL", fitting.data(), fitting.size() - 1), FindFile::too_long);
    // Past PATH_MAX however large the buffer.
    const std::string deep = base + "/" + std::string(PATH_MAX, 'd');
    // Wide enough for the folder, "/a.cel" and the NUL as long as the base path is short, so the
    // limit, not the buffer, causes the refusal.
    std::vector<char> large(2 * PATH_MAX);
    EXPECT_EQ(find_file(deep.c_str(), "a.cel", large.data(), large.size()), FindFile::too_long);
    EXPECT_EQ(find_file_beside((deep + "/x.cnf").c_str(), "a.cel", path, sizeof path), FindFile::too_long);
    EXPECT_EQ(find_file(base.c_str(), std::string(PATH_MAX, 'n').c_str(), path, sizeof path), FindFile::too_long);
    // With no room at all not even an empty string can be stored, so only the result is checked.
    EXPECT_EQ(find_file(base.c_str(), "x", path, 0), FindFile::too_long);
}

}  // namespace
