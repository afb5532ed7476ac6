// What the system decides, in-process: random bytes for the colour lookup's key, the spool's
// temporary stream, and which names are one entry of a folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/platform.h"
#include "run_program.h"

namespace {

// Two draws of 16 bytes that agree, or a draw of all zeros, would mean no random source (on
// Windows the lookup's key fell back to the clock).
TEST(CommonPlatform, RandomBytesComeFromTheSystem)
{
    unsigned char first[16] = {};
    unsigned char second[16] = {};
    ASSERT_TRUE(random_bytes(first, sizeof first));
    ASSERT_TRUE(random_bytes(second, sizeof second));
    EXPECT_NE(std::memcmp(first, second, sizeof first), 0);
    const unsigned char zeros[16] = {};
    EXPECT_NE(std::memcmp(first, zeros, sizeof first), 0);
}

TEST(CommonPlatform, TheTemporaryStreamReadsBackWhatWasWritten)
{
    FILE* stream = temporary_stream();
    ASSERT_NE(stream, nullptr);
    const std::string bytes = std::string("a\nb\r\n\x1a", 6) + std::string(70000, '\0');
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), stream), bytes.size());
    std::rewind(stream);
    std::string back(bytes.size() + 1, 'x');
    EXPECT_EQ(std::fread(back.data(), 1, back.size(), stream), bytes.size());
    back.resize(bytes.size());
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(std::fclose(stream), 0);
}

TEST(CommonPlatform, OneEntryOfAFolder)
{
    struct Case {
        const char* name;
        bool everywhere;  // one entry on POSIX systems (MS-DOS's separators refused there too)
        bool windows;     // and on Windows
    };
    const Case cases[] = {
        {"shirt.cel", true, true},   {"", false, false},          {".", false, false},
        {"..", false, false},        {"a/b", false, false},       {"..\\b", false, false},
        {"C:b", false, false},       {"b:s", false, false},        {"con", true, false},
        {"CON.cel", true, false},    {"Nul .png", true, false},   {"aux.x.y", true, false},
        {"prn", true, false},        {"com1", true, false},       {"LPT9.cel", true, false},
        {"com0", true, true},        {"com10", true, true},       {"conin$", true, false},
        {"console", true, true},     {"nul_x", true, true},       {"...", true, true},
        {"com\xc2\xb9.cel", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names_one_entry(c.name), posix_system ? c.everywhere : c.windows) << c.name;
}

TEST(CommonPlatform, TheLastSeparator)
{
    const char* path = "a\\b/c\\d";
    EXPECT_EQ(last_separator(path), posix_system ? path + 3 : path + 5);
    EXPECT_EQ(last_separator("abc"), nullptr);
}

}  // namespace
