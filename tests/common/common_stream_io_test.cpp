// Reading a whole stream within a limit: what fits comes back whole, what does not is refused
// having read no further than just past the limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "byte_streams.h"
#include "common/stream_io.h"

namespace {

TEST(CommonStreamIo, AWholeStreamWithinItsLimit)
{
    struct Case {
        size_t size;
        size_t most;
        Fault fault;
    };
    const Case cases[] = {
        {0, 100, Fault::none},           {100, 100, Fault::none},
        {101, 100, Fault::too_large},    {100000, 100000, Fault::none},
        {100001, 100000, Fault::too_large}, {1000000, 100000, Fault::too_large},
        {300000, 1000000, Fault::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, at most " + std::to_string(c.most));
        std::string bytes(c.size, '\0');
        for (size_t i = 0; i < c.size; ++i)
            bytes[i] = static_cast<char>(i * 7);
        FILE* in = stream_of_bytes(bytes);
        ASSERT_NE(in, nullptr);
        unsigned char* got = nullptr;
        size_t n = 0;
        EXPECT_EQ(read_whole_stream(in, c.most, &got, &n), c.fault);
        if (c.fault == Fault::none) {
            ASSERT_EQ(n, c.size);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(got), n), bytes);
            std::free(got);
        } else {
            EXPECT_LE(std::ftell(in), static_cast<long>(c.most + 1));
        }
        std::fclose(in);
    }
}

}  // namespace
