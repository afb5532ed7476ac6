// The input's close, the same in both programs, on a stream whose close fails. The system
// gives no way to make the close of a read stream fail from outside the program, so the
// stream is made here: empty, and closing as asked.
#include <gtest/gtest.h>

#include <cstdio>

#include "common/open_file.h"

namespace {

#ifdef __GLIBC__
ssize_t read_nothing(void*, char*, size_t)
{
    return 0;
}

int close_fails(void*)
{
    return -1;
}

int close_succeeds(void*)
{
    return 0;
}

// Closes an empty stream whose close succeeds or fails, after a conversion that ended in fault.
Fault close_after(bool close_ok, Fault fault)
{
    cookie_io_functions_t functions{};
    functions.read = read_nothing;
    functions.close = close_ok ? close_succeeds : close_fails;
    FILE* stream = fopencookie(nullptr, "r", functions);
    EXPECT_NE(stream, nullptr);
    Inputs inputs{false};
    return close_input(inputs, stream, fault);
}
#endif

TEST(CommonOpenFile, AFailedCloseOfTheInputIsAFailureWithoutAMessage)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "needs a stream whose close fails (glibc's fopencookie), which Windows lacks";
#else
    struct Case {
        const char* name;
        bool close_ok;
        Fault conversion;
        Fault result;
    };
    const Case cases[] = {
        {"converted and closed", true, Fault::none, Fault::none},
        {"converted, close failed", false, Fault::none, Fault::close},
        {"conversion failed, closed", true, Fault::pixels, Fault::pixels},
        {"conversion failed, close failed", false, Fault::pixels, Fault::pixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(close_after(c.close_ok, c.conversion), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
#endif
}

}  // namespace
