// The input sequence both drivers share, on a standard input whose close fails. The system
// gives no way to make the close of a read stream fail from outside the program, so the
// stream is made here: empty, and closing as asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver.h"
#include "report.h"
#include "stream_io.h"

namespace {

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

int convert_succeeds(FILE*, const char*)
{
    return 0;
}

int convert_fails(FILE*, const char* name)
{
    return report_error("``%s'' convert error!", name);
}

// Runs convert_input on standard input replaced by an empty stream whose close succeeds or fails.
int convert_stdin(bool close_ok, convert_step convert, std::string* messages)
{
    cookie_io_functions_t functions{};
    functions.read = read_nothing;
    functions.close = close_ok ? close_succeeds : close_fails;
    FILE* const saved = stdin;
    stdin = fopencookie(nullptr, "r", functions);
    testing::internal::CaptureStderr();
    const int status = convert_input(nullptr, "input", convert);
    *messages = testing::internal::GetCapturedStderr();
    stdin = saved;
    reset_stream_io();
    return status;
}

TEST(CommonDriver, ConvertInputAFailedCloseOfTheInputIsAFailureWithoutAMessage)
{
    struct Case {
        const char* name;
        bool close_ok;
        convert_step convert;
        int status;
        std::string messages;
    };
    const Case cases[] = {
        {"converted and closed", true, convert_succeeds, 0, ""},
        {"converted, close failed", false, convert_succeeds, -1, ""},
        {"conversion failed, closed", true, convert_fails, -1, "``*stdin*'' convert error!\a\n"},
        {"conversion failed, close failed", false, convert_fails, -1, "``*stdin*'' convert error!\a\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string messages;
        EXPECT_EQ(convert_stdin(c.close_ok, c.convert, &messages), c.status);
        EXPECT_EQ(messages, c.messages);
    }
}

}  // namespace
