// What the hostile-input tests of both programs share: the message frame, and runs that must
// end promptly and in little memory whatever their input claims.
#ifndef TESTS_HOSTILE_SUPPORT_H
#define TESTS_HOSTILE_SUPPORT_H

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "run_program.h"

namespace hostile {

// Sanitizers reserve and touch memory of their own, so a bound on the programs' memory holds
// only in the ordinary build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool memory_is_measured = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool memory_is_measured = false;
#else
constexpr bool memory_is_measured = true;
#endif
#else
constexpr bool memory_is_measured = true;
#endif

// Loose bounds for a run whose input claims gigabytes: the programs keep fixed buffers, and
// the claim is found out at the first read that comes up short.
constexpr long most_kib = 16 * 1024;
constexpr double most_seconds = 5.0;

// Runs the program and checks that it ended within the bounds. Peak memory is that of the
// largest child so far, so each test measures only runs that must all stay small.
inline RunResult run_bounded(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& folder, const RunOptions& options = {})
{
    const auto start = std::chrono::steady_clock::now();
    RunResult result = run_program(program, args, folder, options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took.count(), most_seconds) << "slow run";
    if (memory_is_measured && children_peak_kib() >= 0) {
        EXPECT_LT(children_peak_kib(), most_kib) << "peak memory in KiB";
    }
    return result;
}

}  // namespace hostile

#endif
