// The manual pages: groff formats them without a warning, each page has an entry for every
// option that its program takes and for every option its --help lists, and pixset's examples
// run as written.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

struct Page {
    const char* name;
    const char* program;
    const char* letters;  // every option letter the program takes, listed or not
};

const Page pages[] = {
    {"pixspill.1", PIXSPILL_PATH, "abcgiptv?V"},
    {"pixfold.1", PIXFOLD_PATH, "cdgkmoTuv?V"},
    {"pixset.1", PIXSET_PATH, "ablmnpsuvxONMdcT?V"},
    {"pixpal.1", PIXPAL_PATH, "Gxuadjpgsov?V"},
};

fs::path page_path(const Page& page)
{
    return fs::path(SOURCE_DIR) / "doc" / page.name;
}

TEST(CommonManual, FormatWithoutWarnings)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("groff"))
        GTEST_SKIP() << "groff is not installed";
    TempFolder folder;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const RunResult run =
            run_shell("groff -ww -z -man '" + page_path(page).string() + "'", folder.path);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

// True when the OPTIONS section has a .TP paragraph whose tag line names the option, given as
// groff writes it ("\\-c", "\\-\\-help").
bool has_entry(const std::string& options, const std::string& option)
{
    for (size_t at = options.find(".TP\n."); at != std::string::npos;
         at = options.find(".TP\n.", at + 1)) {
        const size_t tag = at + 4;
        const std::string line = options.substr(tag, options.find('\n', tag) - tag);
        const size_t pos = line.find(option);
        if (pos != std::string::npos &&
            (pos + option.size() == line.size() ||
             !std::isalnum(static_cast<unsigned char>(line[pos + option.size()]))))
            return true;
    }
    return false;
}

// The option word of a line of --help ("  -c col.kcf  color file", "  --help      ..."), with
// its dashes as groff writes them.
std::string groff_option(const std::string& line)
{
    std::string option;
    for (size_t i = 2; i < line.size() && line[i] != ' '; ++i)
        option += line[i] == '-' ? std::string("\\-") : std::string(1, line[i]);
    return option;
}

TEST(CommonManual, OptionsSectionHasAnEntryForEveryOption)
{
    TempFolder folder;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const std::string source = read_file(page_path(page));
        const size_t start = source.find("\n.SH OPTIONS\n");
        ASSERT_NE(start, std::string::npos);
        const std::string options = source.substr(start, source.find("\n.SH ", start + 1) - start);

        for (const char* letter = page.letters; *letter; ++letter)
            EXPECT_TRUE(has_entry(options, std::string("\\-") + *letter)) << "no entry for -" << *letter;

        // Every option --help lists, the usage text's and the others, has an entry, and its
        // letters are among those above.
        const RunResult help = run_program(page.program, {"--help"}, folder.path);
        EXPECT_EQ(help.status, 0);
        std::istringstream lines(help.out);
        int listed = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("  -", 0) != 0)
                continue;
            ++listed;
            EXPECT_TRUE(has_entry(options, groff_option(line))) << line;
            if (line[3] != '-') {
                EXPECT_NE(std::string(page.letters).find(line[3]), std::string::npos) << line;
            }
        }
        EXPECT_GT(listed, 2);
    }
}

// The commands of a page's EXAMPLES section (its .nf block), as a reader types them: "\\-"
// as "-", one a line.
std::string example_commands(const std::string& source)
{
    const size_t section = source.find("\n.SH EXAMPLES\n");
    const size_t start = source.find("\n.nf\n", section);
    const size_t end = source.find("\n.fi\n", start);
    if (section == std::string::npos || start == std::string::npos || end == std::string::npos)
        return {};
    std::istringstream block(source.substr(start, end - start));
    std::string commands;
    for (std::string line; std::getline(block, line);) {
        if (line.empty() || line[0] == '.')
            continue;
        for (size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at))
            line.erase(at, 1);
        commands += line + "\n";
    }
    return commands;
}

// pixset.1's examples, each run as written in a copy of examples/doll: each succeeds without
// a word on standard error (names on the command line are matched exactly, so they must be
// the files' own).
TEST(CommonManual, PixsetExamplesRunInTheExampleDoll)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::string commands = example_commands(read_file(page_path(Page{"pixset.1", PIXSET_PATH, ""})));
    ASSERT_NE(commands.find("pixset -l dress.cel\n"), std::string::npos) << commands;
    TempFolder folder;
    fs::copy(fs::path(SOURCE_DIR) / "examples" / "doll", folder.path);
    const std::string programs = fs::path(PIXSET_PATH).parent_path().string();
    std::istringstream lines(commands);
    for (std::string line; std::getline(lines, line);) {
        SCOPED_TRACE(line);
        const RunResult run = run_shell("PATH='" + programs + "':$PATH; " + line, folder.path);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
    EXPECT_TRUE(folder.exists("cells/dress.png"));
}

}  // namespace
