// A -k name as long as a name may be (255 bytes) is written as a shorter one is: through a
// temporary file in the same folder whose name fits, renamed over it once written whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pixfold_fixtures.h"

using namespace fold;
namespace fs = std::filesystem;

namespace {

using namespace fold::red_blue;


// A name of length bytes ending in ".kcf".
std::string name_of(size_t length)
{
    return std::string(length - 4, 'n') + ".kcf";
}

TEST(PixfoldKeepLongName, NamesUpTo255BytesAreWritten)
{
    for (const size_t length : {247, 248, 254, 255}) {
        for (const bool existing : {false, true}) {
            for (const std::string folder_part : {"", "sets/"}) {
                const std::string name = folder_part + name_of(length);
                SCOPED_TRACE(name.size());
                SCOPED_TRACE(existing ? "an old file" : "a new name");
                TempFolder folder;
                folder.write("in.ppm", picture);
                fs::create_directory(folder.path / "sets");
                if (existing)
                    folder.write(name, old_bytes);
                expect_run(run_fold(folder, {"-k", name, "in.ppm"}), cell, "", 0);
                EXPECT_EQ(folder.read(name), colors);
                EXPECT_EQ(names_in(folder.path / folder_part).size(), folder_part.empty() ? 3U : 1U);
            }
        }
    }
}

// A failed write (the file size limit stops the 800-byte colour file of 256 colours at 512
// bytes) leaves a 255-byte name's old file as it was and no temporary file beside it.
TEST(PixfoldKeepLongName, AFailedWriteKeepsTheOldFile)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    std::vector<Color> pixels;
    for (int i = 0; i < 256; ++i)
        pixels.push_back({i, 255 - i, i / 2});
    const std::string name = name_of(255);
    TempFolder folder;
    folder.write("in.ppm", ppm6(16, 16, pixels));
    folder.write(name, old_bytes);
    const RunResult got = run_shell(
        "trap '' XFSZ; ulimit -f 1; exec " + pixfold_word + " -k " + name + " in.ppm > /dev/null",
        folder.path);
    expect_run(got, "", message("``" + name + "'' write error!"), 255);
    EXPECT_EQ(folder.read(name), old_bytes);
    EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"in.ppm", name}));
}

}  // namespace
