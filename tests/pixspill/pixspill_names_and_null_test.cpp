// What every system gives alike: the null device is no terminal to refuse, and names are UTF-8
// (a KiSS set's Japanese cell names reach the file and come back in messages as written).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pixspill_fixtures.h"

using namespace spill;
namespace fs = std::filesystem;

namespace {

const std::string cel = bytes({3, 0, 1, 0, 0x12, 0x30});  // headerless, pixels 1, 2, 3

TEST(PixspillNamesAndNull, TheNullDeviceIsNoTerminal)
{
    TempFolder folder;
    folder.write("col.kcf", kcf24(four_colors));
    folder.write("a.cel", cel);
    RunOptions options;
    options.stdout_path = null_device;
    for (const char* form : {"-b", "-p", "-t"}) {
        SCOPED_TRACE(form);
        const RunResult got = run_program(PIXSPILL_PATH, {form, "a.cel"}, folder.path, options);
        EXPECT_EQ(got.err, "");
        EXPECT_EQ(got.status, 0);
    }
}

TEST(PixspillNamesAndNull, NamesAreUtf8)
{
    const std::string dress = "\xe3\x83\x89\xe3\x83\xac\xe3\x82\xb9";  // the katakana for "dress"
    const std::string colors = "f\xc3\xa4rg.kcf";                       // with an a umlaut
    TempFolder folder;
    for (const auto& [name, content] :
         {std::pair{dress + ".cel", cel}, std::pair{colors, kcf24(four_colors)},
          std::pair{std::string("a.cel"), cel}, std::pair{std::string("col.kcf"), kcf24(four_colors)}}) {
        std::ofstream out(folder.path / fs::u8path(name), std::ios::binary);
        out << content;
    }
    const RunResult plain = run_spill(folder, {"a.cel"});
    ASSERT_EQ(plain.status, 0);
    expect_run(run_spill(folder, {"-v", "-c", colors, dress + ".cel"}), plain.out,
               "color file: " + colors + "\ncell file: " + dress + ".cel\n", 0);
    expect_run(run_spill(folder, {dress + "2.cel"}), "",
               message("``" + dress + "2.cel'' open error!"), 255);
}

}  // namespace
