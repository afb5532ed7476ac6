// What the tests that run the README's and the guide's commands share: the sections and their
// blocks of commands as the documents hold them, and a folder laid out like a fresh clone after
// the quick start.
#ifndef TESTS_DOC_WALKTHROUGH_H
#define TESTS_DOC_WALKTHROUGH_H

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

inline const char* const readme = "README.md";
inline const char* const guide = "doc/guide.md";

// The headings of the sections of a document (a path in the sources), in order.
inline std::vector<std::string> section_headings(const char* document)
{
    std::istringstream text(read_file(std::filesystem::path(SOURCE_DIR) / document));
    std::vector<std::string> headings;
    for (std::string line; std::getline(text, line);)
        if (line.rfind("## ", 0) == 0)
            headings.push_back(line);
    return headings;
}

// The blocks fenced as ```fence (sh: the commands a reader types; console: a typed session)
// of the section of a document (a path in the sources) that starts with heading, up to the
// next section, one string each.
inline std::vector<std::string> doc_blocks(const char* document, const std::string& heading,
                                           const std::string& fence = "sh")
{
    const std::string text = read_file(std::filesystem::path(SOURCE_DIR) / document);
    const size_t start = text.find("\n" + heading + "\n");
    if (start == std::string::npos)
        return {};
    const size_t end = text.find("\n## ", start + 1);
    std::istringstream section(text.substr(start, end - start));
    std::vector<std::string> blocks;
    bool inside = false;
    for (std::string line; std::getline(section, line);) {
        if (!inside && line == "```" + fence) {
            blocks.emplace_back();
            inside = true;
        } else if (inside && line == "```") {
            inside = false;
        } else if (inside) {
            blocks.back() += line + "\n";
        }
    }
    return blocks;
}

// All the shell blocks of a section, in order, as one script.
inline std::string doc_commands(const char* document, const std::string& heading)
{
    std::string commands;
    for (const std::string& block : doc_blocks(document, heading))
        commands += block;
    return commands;
}

inline bool have_netpbm()
{
    for (const char* tool : {"pnmtopng", "pngtopnm", "ppmmake", "pnmpaste", "ppmtoppm", "pamscale"})
        if (!have_tool(tool))
            return false;
    return true;
}

// A folder laid out like a fresh clone after the quick start's build: examples/ with the
// project's files only, and build/ holding the programs.
inline void lay_out_clone(const TempFolder& clone)
{
    namespace fs = std::filesystem;
    fs::create_directory(clone.path / "examples");
    for (const char* name : {"col.kcf", "sun.cel", "sun24.kcf", "make_examples.py"})
        fs::copy_file(fs::path(SOURCE_DIR) / "examples" / name, clone.path / "examples" / name);
    fs::copy(fs::path(SOURCE_DIR) / "examples" / "doll", clone.path / "examples" / "doll");
    const fs::path programs = fs::path(PIXSPILL_PATH).parent_path();
    ASSERT_EQ(programs, fs::path(PIXFOLD_PATH).parent_path());
    ASSERT_EQ(programs, fs::path(PIXSET_PATH).parent_path());
    fs::create_directory_symlink(programs, clone.path / "build");
}

#endif
