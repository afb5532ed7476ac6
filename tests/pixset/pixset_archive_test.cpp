// pixset on a set read straight from its archive: LZH archives made by jlha in every method
// and header level, and ZIP archives of every method Python writes, list, draw and export as
// the unpacked folder does; ARCHIVE:NAME.cnf picks one of several .cnf files; hostile and cut
// archives fail with their message and write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_bytes.h"
#include "kiss_bytes.h"
#include "pixset_fixtures.h"
#include "program_cases.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// Builds the standard error text a failing pixset is expected to give, for the table tests to
// match in full. The cut test doesn't use it: there only the start and the end of the message are
// compared.
std::string message(const std::string& text)
{
    return framed("pixset", text);
}

// Every file of a folder, by name.
std::vector<std::pair<std::string, std::string>> files_in(const fs::path& folder)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.emplace_back(entry.path().filename().string(), read_file(entry.path()));
    // A directory iterator gives its entries in no set order, so without the sort two equal
    // folders could compare as different vectors.
    std::sort(files.begin(), files.end());
    return files;
}

// What pixset shows of a set: -l without its first line (which names the set), both pages as
// PNG, and -x's PNGs of page 1's group.
struct Shown {
    std::string listing;
    std::string page0;
    std::string page1;
    std::vector<std::pair<std::string, std::string>> cells;
};

// Runs pixset four times with folder as its working directory, so set is a path relative to it. A
// failed -l or -x is reported here under the set's name; a page that could not be drawn shows up
// when expect_same compares the bytes.
Shown show(const std::string& set, const fs::path& folder)
{
    Shown shown;
    const RunResult listed = run_program(PIXSET_PATH, {"-l", set}, folder);
    EXPECT_EQ(listed.status, 0) << set << ": " << listed.err;
    // With no newline in the output, find gives npos, and npos + 1 wraps to 0: the whole output is
    // then kept.
    shown.listing = listed.out.substr(listed.out.find('\n') + 1);
    shown.page0 = run_program(PIXSET_PATH, {"-p", set}, folder).out;
    shown.page1 = run_program(PIXSET_PATH, {"-p", "-s", "1", set}, folder).out;
    // -x writes into a folder that is already there and doesn't make it, so it must be created
    // before the run.
    fs::create_directory(folder / "cells");
    const RunResult exported = run_program(PIXSET_PATH, {"-x", "cells", "-s", "1", set}, folder);
    EXPECT_EQ(exported.status, 0) << set << ": " << exported.err;
    shown.cells = files_in(folder / "cells");
    // Removed so that the next show in the same folder can create it afresh and files_in doesn't
    // pick up PNGs of the set before.
    fs::remove_all(folder / "cells");
    return shown;
}

// Every check is an EXPECT, so one call reports each part that differs. The cells are compared by
// name and bytes together, so a missing, extra or renamed PNG fails as well.
void expect_same(const Shown& got, const Shown& want)
{
    EXPECT_EQ(got.listing, want.listing);
    EXPECT_SAME_BYTES(got.page0, want.page0);
    EXPECT_SAME_BYTES(got.page1, want.page1);
    EXPECT_EQ(got.cells, want.cells);
}

TEST(PixsetArchive, JlhaArchivesOfEveryMethodAndLevelShowAsTheFolder)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("jlha"))
        GTEST_SKIP() << "jlha (Debian jlha-utils) is not installed: LZH archives not made";
    TempFolder folder;
    copy_doll(folder.path);
    const Shown want = show("doll.cnf", folder.path);
    // Guards the comparisons below: if the unpacked doll drew nothing, an archive that also drew
    // nothing would pass as the same.
    ASSERT_FALSE(want.page0.empty());
    // The archives get a folder to themselves, so no unpacked cell or colour file lies beside
    // them.
    fs::create_directory(folder.path / "lzh");
    for (const char* level : {"0", "1", "2"}) {
        for (const char* method : {"z", "o5", "o6", "o7"}) {
            const std::string name = std::string("lzh/") + level + method + ".lzh";
            SCOPED_TRACE(name);
            // jlha takes the archive by its absolute path only.
            const RunResult made = run_shell(std::string("jlha a") + level + method + " '" +
                                                 (folder.path / name).string() + "' *.cnf *.cel *.kcf </dev/null",
                                             folder.path);
            ASSERT_EQ(made.status, 0) << made.out << made.err;
            const std::string lzh = read_file(folder.path / name);
            // The method's digit is the second character of its option: "o5" gives "-lh5-". Option
            // "z" stores without packing, which is "-lh0-".
            const std::string expected_method = std::string(method) == "z" ? "-lh0-" : std::string("-lh") + method[1] + "-";
            // The first entry's header holds its method in bytes 2 to 6. Checking it proves that
            // jlha really used the method under test, not another one.
            ASSERT_EQ(lzh.substr(2, 5), expected_method);
            // Byte 20 of the header is its level as a number, so the character '2' is compared as
            // 2.
            ASSERT_EQ(static_cast<int>(lzh[20]), level[0] - '0');
            expect_same(show(name, folder.path), want);
        }
    }
}

TEST(PixsetArchive, ZipArchivesOfEveryMethodInCapitalsInAFolderShowAsTheFolder)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string& python = pillow_python();
    if (python.empty())
        GTEST_SKIP() << "no python3 to write ZIP archives";
    TempFolder folder;
    copy_doll(folder.path);
    // Taken from the unpacked files with their own names, before the ZIP archives are made.
    const Shown want = show("doll.cnf", folder.path);
    // The set as an MS-DOS archive holds it: every name in capitals, in a folder of its own.
    const RunResult made = run_shell(
        python + " -c \"import zipfile, os\n"
                 "for name, method in (('stored', zipfile.ZIP_STORED), ('deflate', zipfile.ZIP_DEFLATED),\n"
                 "                     ('bzip2', zipfile.ZIP_BZIP2), ('lzma', zipfile.ZIP_LZMA)):\n"
                 "    with zipfile.ZipFile(name + '.zip', 'w', method) as z:\n"
                 "        z.writestr('DOLL/', '')\n"
                 "        for f in sorted(os.listdir('.')):\n"
                 "            if f.endswith(('.cnf', '.cel', '.kcf')): z.write(f, 'DOLL/' + f.upper())\n\"",
        folder.path);
    ASSERT_EQ(made.status, 0) << made.err;
    for (const char* name : {"stored.zip", "deflate.zip", "bzip2.zip", "lzma.zip"}) {
        SCOPED_TRACE(name);
        // Not const, because its listing is replaced further down.
        Shown got = show(name, folder.path);
        // The listing names the files as found, in capitals.
        EXPECT_NE(got.listing.find("clothes.kcf (CLOTHES.KCF)"), std::string::npos) << got.listing;
        EXPECT_NE(got.listing.find("problems: none"), std::string::npos) << got.listing;
        // The capitals make this listing rightly differ from the folder's. Once the two lines
        // above have checked it, the folder's listing takes its place, so expect_same compares
        // just the pages and the exported cells.
        got.listing = want.listing;
        expect_same(got, want);
    }
}

TEST(PixsetArchive, TheArchivesSetIsItsOnlyCnfOrTheOneNamed)
{
    // Both sets name c.kcf, which two.zip holds only as sets/C.KCF and empty. The error thus tells
    // where pixset looked: a.cnf at the top gets an open error, while sets/B.CNF finds the file
    // and gets a read error.
    const std::string a = "(1,1)\n%c.kcf\n#0 a.cel\n$0 0,0\n";
    const std::string b = "(2,1)\n%c.kcf\n#0 a.cel\n$0 1,0\n";
    const Files files = {
        {"two.zip", zip_archive({{"a.cnf", a}, {"sets/B.CNF", b}, {"sets/C.KCF", ""}})},
        {"one.lzh", lzh_archive({{"readme.txt", "hi"}, {"sets\\a.cnf", "(3,1)\n$0\n"}})},
        {"none.zip", zip_archive({{"readme.txt", "hi"}})},
        {"dir:x.cnf", "(4,1)\n$0\n"},
    };
    // What -v prints goes to standard error too, so it stands before the message in the expected
    // text. The pictures are all zeros, three numbers a pixel: the 3 by 1 set gives nine. A list
    // at the end of a case adds files for that case.
    run_program_cases(PIXSET_PATH, {
        {"the only .cnf, in a folder of the archive", {"-a", "-v", "one.lzh"}, "", "P3\n3 1\n255\n0 0 0 0 0 0 0 0 0\n",
         "set: one.lzh:sets/a.cnf\n", 0},
        {"several, none named", {"two.zip"}, "", "", message("``two.zip'' holds several .cnf files: name one, as two.zip:NAME.cnf!"), 255},
        {"the one named: its files are in its folder", {"-a", "two.zip:a.cnf"}, "", "", message("two.zip:a.cnf line 2: ``c.kcf'' open error!"), 255},
        {"named in another case: its files are found beside it", {"-a", "-v", "two.zip:sets/b.cnf"}, "", "",
         "set: two.zip:sets/B.CNF\ncolor file: two.zip:sets/C.KCF\n" + message("two.zip:sets/B.CNF line 2: ``c.kcf'' read error!"), 255},
        {"named, not there", {"two.zip:sets/d.cnf"}, "", "", message("``two.zip:sets/d.cnf'' open error!"), 255},
        {"no .cnf", {"none.zip"}, "", "", message("``none.zip'' holds no .cnf!"), 255},
        {"a file whose name has a colon is that file", {"-a", "dir:x.cnf"}, "", "P3\n4 1\n255\n0 0 0 0 0 0 0 0 0 0 0 0\n", "", 0},
        {"named as an archive, too short to be one", {"x.lzh"}, "", "", message("``x.lzh'' is no archive that reads whole: damaged or cut short!"),
         255, {{"x.lzh", "(1,"}}},
        {"an archive that is not there", {"y.zip"}, "", "", message("``y.zip'' open error!"), 255},
    }, files);
}

TEST(PixsetArchive, HostileArchivesAreRefusedWithTheirMessage)
{
    // This set is sound in every archive, so the refusal comes from the entry beside it or, in the
    // case of 65535 entries, from the count the ZIP claims while holding one.
    const std::string cnf = "(1,1)\n#0 a.cel\n$0 0,0\n";
    // The sizes and counts are claims the data doesn't bear out: 32 bytes said to unpack to
    // 0xFFFFFFFF, far past 64 MiB. The link is marked by its Unix mode, 0120777, in the upper 16
    // bits of the ZIP attributes. A backslash in a name is reported as a slash.
    run_program_cases(PIXSET_PATH, {
        {"a name that climbs out", {"s.lzh"}, "", "", message("``s.lzh:../a.cel'' refused: a link or device, or a name that is absolute, names a drive or holds ..!"),
         255, {{"s.lzh", lzh_archive({{"s.cnf", cnf}, {"..\\a.cel", "x"}})}}},
        {"a link", {"s.zip"}, "", "", message("``s.zip:a.cel'' refused: a link or device, or a name that is absolute, names a drive or holds ..!"),
         255, {{"s.zip", zip_archive({{"s.cnf", cnf}, {"a.cel", "/etc/passwd", 0120777u << 16, 3}})}}},
        {"a 32-byte entry that claims 4 GiB", {"s.lzh"}, "", "",
         message("``s.lzh:a.cel'' is past an archive's limits (64 MiB, 4096 entries, 64 MiB a file unpacked, 128 MiB in all)!"),
         255, {{"s.lzh", lzh_archive({{"s.cnf", cnf}, {"a.cel", std::string(32, 'x'), "-lh5-", 0xFFFFFFFFLL}})}}},
        {"a ZIP that counts 65535 entries", {"s.zip"}, "", "",
         message("``s.zip'' is past an archive's limits (64 MiB, 4096 entries, 64 MiB a file unpacked, 128 MiB in all)!"),
         255, {{"s.zip", zip_archive({{"s.cnf", cnf}}, 65535)}}},
        {"a method not unpacked, named", {"s.lzh"}, "", "", message("``s.lzh:a.cel'' is packed by -lh1-, which is not unpacked here!"),
         255, {{"s.lzh", lzh_archive({{"s.cnf", cnf}, {"a.cel", "xx", "-lh1-"}})}}},
    });
}

TEST(PixsetArchive, EveryCutOfAnArchiveFailsWithItsMessageAndWritesNothing)
{
    // The smallest set that exports a PNG: one pixel of index 1, through a palette of two colours.
    // Small archives matter, as pixset runs once for every byte of them.
    const std::string kcf = kcf24({{9, 8, 7}, {200, 100, 50}});
    const std::string cel = cel_header(8, 1, 1, 1, 0) + bytes({1});
    const std::string cnf = "(2,1)\n%c.kcf\n#0 a.cel\n$0 0,0\n";
    const std::string archives[] = {
        lzh_archive({{"s.cnf", cnf}, {"c.kcf", kcf}, {"a.cel", cel}}),
        zip_archive({{"s.cnf", cnf}, {"c.kcf", kcf}, {"a.cel", cel}}),
    };
    TempFolder folder;
    fs::create_directory(folder.path / "cells");
    const std::string cut = "is no archive that reads whole: damaged or cut short!\a\n";
    for (const std::string& whole : archives) {
        // This name has no archive ending, so the whole archive has to be recognised by its
        // contents.
        folder.write("whole", whole);
        // The uncut archive must export a PNG first; otherwise an empty folder after a cut would
        // prove nothing.
        ASSERT_EQ(run_program(PIXSET_PATH, {"-x", "cells", "whole"}, folder.path).status, 0);
        ASSERT_FALSE(fs::is_empty(folder.path / "cells"));
        // Clears the PNG of the whole archive, so that anything found in the folder later was
        // written by a cut one.
        fs::remove_all(folder.path / "cells");
        fs::create_directory(folder.path / "cells");
        // Runs from the empty file to the archive short of its last byte; the full length is left
        // out, since that one succeeds.
        for (size_t n = 0; n < whole.size(); ++n) {
            SCOPED_TRACE(n);
            // Named as an archive, so that the shortest cuts, too short to tell, are taken as one.
            folder.write("cut.zip", whole.substr(0, n));
            const RunResult got = run_program(PIXSET_PATH, {"-x", "cells", "cut.zip"}, folder.path);
            EXPECT_EQ(got.status, 255);
            // The first 17 characters run up to "cut.zi". What stands between this start and the
            // fixed ending is not compared.
            EXPECT_EQ(got.err.substr(0, 17), "\npixset: ``cut.zi");
            // Takes the last cut.size() characters. The min keeps the start from going below zero
            // when the error is shorter: with 10 characters it starts at 0, and the check fails
            // without substr throwing.
            EXPECT_EQ(got.err.substr(got.err.size() - std::min(got.err.size(), cut.size())), cut);
            // The folder is not emptied between cuts, so the first length reported here is the one
            // that wrote something; later ones may only repeat it.
            EXPECT_TRUE(fs::is_empty(folder.path / "cells"));
        }
    }
}

}  // namespace
