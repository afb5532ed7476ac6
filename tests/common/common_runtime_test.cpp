// The programs need no C++ runtime library: the interfaces between their parts are tables of
// functions, not virtual functions, and nothing in them allocates through new or throws, so
// the package runs where only the C library and libspng are installed. Their dynamic section
// names every library they need; none may be the C++ runtime (GCC's or LLVM's).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

// The sanitizers' runtime, linked into every program of a sanitizer build, needs the C++
// runtime library itself; the promise is the release build's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// The NEEDED entries of a program's dynamic section, as readelf shows them.
std::vector<std::string> needed_libraries(const std::string& program, const TempFolder& folder)
{
    const RunResult got = run_shell("readelf -d '" + program + "'", folder.path);
    EXPECT_EQ(got.status, 0) << got.err;
    std::vector<std::string> names;
    std::istringstream lines(got.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find("(NEEDED)");
        const size_t from = line.find('[', open);
        const size_t to = line.find(']', from);
        if (open != std::string::npos && to != std::string::npos)
            names.push_back(line.substr(from + 1, to - from - 1));
    }
    return names;
}

TEST(CommonRuntime, NoProgramNeedsTheCxxRuntimeLibrary)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("readelf"))
        GTEST_SKIP() << "readelf is not installed";
    if (sanitized)
        GTEST_SKIP() << "a sanitizer build: the sanitizers' runtime needs the C++ runtime library";
    TempFolder folder;
    for (const char* program : {PIXSPILL_PATH, PIXFOLD_PATH, PIXSET_PATH, PIXPAL_PATH}) {
        SCOPED_TRACE(program);
        const std::vector<std::string> names = needed_libraries(program, folder);
        // A dynamically linked program needs the C library at least: an empty list would mean
        // the entries were not read.
        EXPECT_FALSE(names.empty());
        for (const std::string& name : names) {
            EXPECT_NE(name.rfind("libstdc++", 0), 0u) << name;
            EXPECT_NE(name.rfind("libc++", 0), 0u) << name;
        }
    }
}

}  // namespace
