// The manual pages: groff formats them without a warning, and each page has an entry for
// every option that its program takes.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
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
    {"pixspill.1", PIXSPILL_PATH, "abcgitv?V"},
    {"pixfold.1", PIXFOLD_PATH, "ckv?V"},
};

fs::path page_path(const Page& page)
{
    return fs::path(SOURCE_DIR) / "doc" / page.name;
}

TEST(ManualPages, FormatWithoutWarnings)
{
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

TEST(ManualPages, OptionsSectionHasAnEntryForEveryOption)
{
    TempFolder folder;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const std::string source = read_file(page_path(page));
        const size_t start = source.find("\n.SH OPTIONS\n");
        ASSERT_NE(start, std::string::npos);
        const std::string options = source.substr(start, source.find("\n.SH ", start + 1) - start);

        // An entry is a .TP paragraph whose tag line names the option.
        for (const char* letter = page.letters; *letter; ++letter) {
            const std::string option = std::string("\\-") + *letter;
            bool found = false;
            for (size_t at = options.find(".TP\n."); at != std::string::npos && !found;
                 at = options.find(".TP\n.", at + 1)) {
                const size_t tag = at + 4;
                const std::string line = options.substr(tag, options.find('\n', tag) - tag);
                const size_t pos = line.find(option);
                found = pos != std::string::npos &&
                        (pos + option.size() == line.size() ||
                         !std::isalnum(static_cast<unsigned char>(line[pos + option.size()])));
            }
            EXPECT_TRUE(found) << "no entry for -" << *letter;
        }

        // Every option of the usage text is among the letters above.
        const RunResult usage = run_program(page.program, {"-V"}, folder.path);
        EXPECT_EQ(usage.status, 1);
        std::istringstream lines(usage.err);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("  -", 0) == 0) {
                EXPECT_NE(std::string(page.letters).find(line[3]), std::string::npos) << line;
            }
        }
    }
}

}  // namespace
