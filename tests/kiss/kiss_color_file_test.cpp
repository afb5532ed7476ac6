// The colour-file reader on streams in memory, where the table's state before and after a read
// and how much of the file was read can be seen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kiss/color_file_reader.h"
#include "kiss_bytes.h"
#include "byte_streams.h"
#include "run_program.h"

namespace {

// 24-bit colour k of a long file.
std::string color24(int k)
{
    // Red is the low byte of k and green the next one, so neighbouring colours differ: colour 300
    // is 44, 1, 90.
    return bytes({k & 0xFF, (k >> 8) & 0xFF, 0x5A});
}

struct ReadResult {
    Fault status;
    long position;  // where the reader left the stream
};

ReadResult read_from_memory(const std::string& file, Palette* palette)
{
    FILE* stream = stream_of_bytes(file);
    EXPECT_NE(stream, nullptr);
    const Fault status = read_color_file(stream, palette, 0, nullptr);
    const long position = std::ftell(stream);
    std::fclose(stream);
    return {status, position};
}

void expect_color(const Palette& palette, int index, int red, int green, int blue)
{
    SCOPED_TRACE(index);
    EXPECT_EQ(palette.entries[index].red, red);
    EXPECT_EQ(palette.entries[index].green, green);
    EXPECT_EQ(palette.entries[index].blue, blue);
}

class KissColorFile : public testing::Test {
protected:
    Palette palette{};
};

TEST_F(KissColorFile, StopsReadingOnceTheTableIsFull)
{
    std::string file = kcf_header(24, 256, 10);
    for (int k = 0; k < 2560; ++k)
        file += color24(k);
    const ReadResult got = read_from_memory(file, &palette);
    EXPECT_EQ(got.status, Fault::none);
    // The header is 32 bytes and a colour 3, so the reader stops at byte 800 of 7712: one group of
    // 256 fills the table and the other nine stay unread.
    EXPECT_EQ(got.position, 32 + 3 * 256);
    EXPECT_EQ(palette.count, 256);
    EXPECT_EQ(palette.colors_per_group, 256);
    expect_color(palette, 0, 0, 0, 0x5A);
    expect_color(palette, 255, 255, 0, 0x5A);
}

TEST_F(KissColorFile, AppendsAfterTheEntriesAlreadyPresentUpToTheTablesEnd)
{
    // Only entries 250 to 255 are free, so of the group's 16 colours the first six are read, 18 of
    // 48 bytes, and the count ends at 256.
    palette.count = 250;
    std::string file = kcf_header(24, 16, 1);
    for (int k = 0; k < 16; ++k)
        file += color24(k + 1);
    const ReadResult got = read_from_memory(file, &palette);
    EXPECT_EQ(got.status, Fault::none);
    EXPECT_EQ(got.position, 32 + 3 * 6);
    EXPECT_EQ(palette.count, 256);
    EXPECT_EQ(palette.colors_per_group, 16);
    expect_color(palette, 249, 0, 0, 0);
    expect_color(palette, 250, 1, 0, 0x5A);
    expect_color(palette, 255, 6, 0, 0x5A);
}

TEST_F(KissColorFile, HeaderlessFileIntoANearlyFullTable)
{
    palette.count = 255;
    // Without a header a colour is two bytes: red and blue in the first, green in the low half of
    // the second. 1E 03 is red 1, green 3, blue 14, and times 17 that is 17, 51, 238.
    std::string file = bytes({0x1E, 0x03, 0x45, 0x06});
    file.resize(320, '\x77');
    const ReadResult got = read_from_memory(file, &palette);
    EXPECT_EQ(got.status, Fault::none);
    EXPECT_EQ(palette.count, 256);
    EXPECT_EQ(palette.colors_per_group, 16);
    expect_color(palette, 255, 17, 51, 238);

    // Full now: the next file changes nothing but colors_per_group, and needs no colours.
    const ReadResult again = read_from_memory(kcf_header(24, 5, 1), &palette);
    EXPECT_EQ(again.status, Fault::none);
    EXPECT_EQ(palette.count, 256);
    EXPECT_EQ(palette.colors_per_group, 5);
    expect_color(palette, 255, 17, 51, 238);
}

TEST_F(KissColorFile, FailureKeepsTheGroupsReadBeforeIt)
{
    std::string file;
    // Fifty colours of two bytes make 100 bytes: three groups of 16 take 96, and the fourth breaks
    // off after 4 of its 32. So the count stays at 48, entry 47 has blue 15 * 17 = 255, and entry
    // 48 is untouched.
    for (int k = 0; k < 50; ++k)
        file += rgb12(1, 2, k % 16);
    ASSERT_EQ(file.size(), 100u);
    const ReadResult got = read_from_memory(file, &palette);
    EXPECT_EQ(got.status, Fault::read);
    EXPECT_EQ(palette.count, 48);
    EXPECT_EQ(palette.colors_per_group, 16);
    expect_color(palette, 47, 17, 34, 255);
    expect_color(palette, 48, 0, 0, 0);
}

// The widening runs in place over a full group buffer: every colour must survive it.
TEST_F(KissColorFile, ExpandRgb12WidensAFullGroupInPlace)
{
    uint8_t buffer[3 * 256];
    for (int k = 0; k < 256; ++k) {
        buffer[2 * k] = static_cast<uint8_t>(k);
        buffer[2 * k + 1] = static_cast<uint8_t>(0xF0 | (15 - k % 16));
    }
    // 512 bytes become 768 in the same buffer. Working from the front, colour 0 would write byte 2
    // while colour 1 still waits there to be read. Colour 18, bytes 12 FD, must come out as 17,
    // 221, 34.
    expand_rgb12(buffer, 256);
    for (int k = 0; k < 256; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(buffer[3 * k], (k >> 4) * 17);
        EXPECT_EQ(buffer[3 * k + 1], (15 - k % 16) * 17);
        EXPECT_EQ(buffer[3 * k + 2], (k & 15) * 17);
    }
}

}  // namespace
