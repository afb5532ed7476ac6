// A name that a .cnf gives is one entry of the set's folder on every system: a name that would
// lead out of it (a folder, a drive) or to a device is not found, and -x writes no picture
// outside its folder. On Windows '\', ':' and the device names (CON, NUL, COM1...) are such
// names; elsewhere they are ordinary names that the set's folder does not hold here.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "kiss_bytes.h"
#include "pixset/cell_pictures.h"
#include "pixset/layers.h"
#include "common/find_file.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// Each name, beside a .cnf in set/, with shirt.cel in the folder above set/ and in set/sub/.
TEST(PixsetNames, NamesOutOfTheFolderOrOfDevicesAreNotFound)
{
    TempFolder folder;
    folder.write("shirt.cel", "x");
    folder.write("set/sub/shirt.cel", "x");
    folder.write("set/inside.cel", "x");
    const std::string set = (folder.path / "set" / "set.cnf").string();
    for (const char* name : {"..\\shirt.cel", "sub\\shirt.cel", "../shirt.cel", "sub/shirt.cel",
                             "C:shirt.cel", "inside.cel:stream", "nul", "NUL.cel", "con.cel",
                             "CON", "aux.kcf", "prn", "com1.cel", "LPT9.cel", "conin$", "nul .cel"}) {
        SCOPED_TRACE(name);
        char path[PATH_MAX];
        EXPECT_EQ(find_file_beside(set.c_str(), name, path, sizeof path), FindFile::missing);
        EXPECT_STREQ(path, "");
    }
    char path[PATH_MAX];
    EXPECT_EQ(find_file_beside(set.c_str(), "INSIDE.CEL", path, sizeof path), FindFile::found);
    EXPECT_EQ(find_file_beside(set.c_str(), "console.cel", path, sizeof path), FindFile::missing);
}

// -x's picture names: a cell name that holds a folder or drive ('/', '\\' or ':') is refused
// everywhere; on Windows so is one whose picture would be a device ("con.png").
TEST(PixsetNames, PictureNamesAreOneEntryOfTheFolder)
{
    struct Case {
        const char* name;
        const char* picture;          // everywhere; nullptr: refused
        const char* windows_picture;  // on Windows
    };
    const Case cases[] = {
        {"SHIRT.CEL", "shirt.png", "shirt.png"},
        {"a/b.cel", nullptr, nullptr},
        {"..", nullptr, nullptr},
        {"..\\up.cel", nullptr, nullptr},
        {"C:up.cel", nullptr, nullptr},
        {"CON.CEL", "con.png", nullptr},
        {"nul", "nul.png", nullptr},
        {"com3.cel", "com3.png", nullptr},
        {"console.cel", "console.png", "console.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* want = posix_system ? c.picture : c.windows_picture;
        char picture[64];
        EXPECT_EQ(cell_picture_name(c.name, picture, sizeof picture), want != nullptr);
        EXPECT_STREQ(picture, want ? want : "");
    }
}

// pixset -x out, for a set whose cell is named "..\x.cel" and whose folder's parent holds
// x.cel: no picture is written outside out, and the run fails.
TEST(PixsetNames, NoPictureIsWrittenOutsideTheFolderOfMinusX)
{
    TempFolder folder;
    folder.write("top/x.cel", cel_header(8, 1, 1, 0, 0) + bytes({1}));
    folder.write("top/set/col.kcf", kcf24({{1, 2, 3}, {4, 5, 6}}));
    folder.write("top/set/s.cnf", "%col.kcf\n#0 ..\\x.cel\n$0 0,0\n");
    fs::create_directories(folder.path / "top" / "set" / "out");
    const RunResult run = run_program(PIXSET_PATH, {"-x", "out", "s.cnf"}, folder.path / "top" / "set");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(folder.exists("top/x.png"));
    EXPECT_FALSE(folder.exists("top/set/x.png"));
    EXPECT_TRUE(fs::is_empty(folder.path / "top" / "set" / "out"));
}

// A layer names a cell line only as -O names it, "#OBJ NAME", the number as %d writes it: -u
// FILE.ora takes no other spelling of it.
TEST(PixsetNames, ALayerNamesACellLineOnlyAsOWritesIt)
{
    struct Case {
        const char* layer;
        bool names;
        int object;
        const char* cell;
    };
    const Case cases[] = {
        {"#3 shirt.cel", true, 3, "shirt.cel"}, {"#0 a b.cel", true, 0, "a b.cel"},
        {"#4095 x", true, 4095, "x"},           {"#12 ", true, 12, ""},
        {"#03 shirt.cel", false, 0, ""},         {"#-1 a", false, 0, ""},
        {"#+1 a", false, 0, ""},                 {"# 1 a", false, 0, ""},
        {"#1a", false, 0, ""},                   {"#1", false, 0, ""},
        {"#4096 a", false, 0, ""},               {"#99999999999999999999 a", false, 0, ""},
        {"screen", false, 0, ""},                {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        int object = -1;
        const char* cell = nullptr;
        ASSERT_EQ(layer_cell_line(c.layer, &object, &cell), c.names);
        if (c.names) {
            EXPECT_EQ(object, c.object);
            EXPECT_STREQ(cell, c.cell);
        }
    }
}

}  // namespace
