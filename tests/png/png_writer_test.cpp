// The PNG writer: what it writes reads back as given, every outside checker takes it, and a
// failing stream or a wrong call ends in a fault.
#include <gtest/gtest.h>

#include <cstdio>

#include "png_support.h"

using namespace pngtest;

namespace {

// Stored rows of a picture of the kind: every byte a hash of its place, so a lost, doubled or
// shifted row or byte shows (and the data hardly compresses). 4-bit rows of odd width end in a
// 0 half, as cells do.
std::string rows_of(PngKind kind, uint32_t width, uint32_t height)
{
    const size_t size = png_row_size(width, kind);
    std::string rows;
    for (uint32_t y = 0; y < height; ++y)
        for (size_t i = 0; i < size; ++i) {
            uint32_t h = uint32_t(y * size + i);
            h = (h ^ (h >> 16)) * 0x7feb352du;
            h = (h ^ (h >> 15)) * 0x846ca68bu;
            uint8_t v = uint8_t(h ^ (h >> 16));
            if (kind == PngKind::indexed4 && width % 2 && i + 1 == size)
                v &= 0xF0;
            rows += char(v);
        }
    return rows;
}

// One index a pixel, from stored rows.
std::string unpacked(PngKind kind, uint32_t width, const std::string& rows)
{
    if (kind != PngKind::indexed4)
        return rows;
    const size_t size = png_row_size(width, kind);
    std::string indices;
    for (size_t y = 0; y < rows.size() / size; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t byte = uint8_t(rows[y * size + x / 2]);
            indices += char(x % 2 ? byte & 0x0F : byte >> 4);
        }
    return indices;
}

struct Shape {
    PngKind kind;
    uint32_t width;
    uint32_t height;
};

const Shape shapes[] = {
    {PngKind::indexed4, 7, 3}, {PngKind::indexed4, 1, 1}, {PngKind::indexed4, 8, 2},
    {PngKind::indexed8, 5, 4}, {PngKind::indexed8, 1, 1}, {PngKind::indexed8, 65535, 2},
    {PngKind::rgba8, 3, 2},    {PngKind::rgba8, 65535, 1},  {PngKind::rgb8, 3, 2},
    {PngKind::rgb8, 65535, 1},
};

// Read back, a picture has the kind's header, the whole palette in order with entry 0 alone
// transparent, its indices, and as RGBA its pixels (opaque for RGB) or their palette entries.
TEST(PngWriter, ReadsBackAsWritten)
{
    const std::vector<Rgb> palette = test_palette();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::to_string(int(shape.kind)) + ": " + std::to_string(shape.width) + " x " + std::to_string(shape.height));
        const std::string rows = rows_of(shape.kind, shape.width, shape.height);
        const Written written = encode(shape.kind, shape.width, shape.height, rows);
        ASSERT_EQ(written.fault, PngFault::none);
        const Decoded rgba = decode(written.png);
        ASSERT_STREQ(fault_name(rgba.fault), "none");
        const PngInfo& info = rgba.info;
        EXPECT_EQ(info.width, shape.width);
        EXPECT_EQ(info.height, shape.height);
        EXPECT_FALSE(info.interlaced);
        EXPECT_EQ(info.has_alpha, shape.kind != PngKind::rgb8);
        if (shape.kind == PngKind::rgb8) {
            EXPECT_EQ(info.color_type, PngColorType::rgb);
            EXPECT_EQ(info.bit_depth, 8);
            EXPECT_EQ(info.palette.count, 0);
            std::string expected;
            for (size_t i = 0; i < rows.size(); i += 3)
                expected += rows.substr(i, 3) + '\xff';
            EXPECT_TRUE(rgba.pixels == expected) << "pixels differ";
            continue;
        }
        if (shape.kind == PngKind::rgba8) {
            EXPECT_EQ(info.color_type, PngColorType::rgba);
            EXPECT_EQ(info.bit_depth, 8);
            EXPECT_EQ(info.palette.count, 0);
            EXPECT_TRUE(rgba.pixels == rows) << "pixels differ";
            continue;
        }
        const int entries = shape.kind == PngKind::indexed4 ? 16 : 256;
        EXPECT_EQ(info.color_type, PngColorType::indexed);
        EXPECT_EQ(info.bit_depth, shape.kind == PngKind::indexed4 ? 4 : 8);
        ASSERT_EQ(info.palette.count, entries);
        for (int i = 0; i < entries; ++i) {
            const Rgb& c = info.palette.colors[i];
            EXPECT_TRUE(c.red == palette[i].red && c.green == palette[i].green && c.blue == palette[i].blue) << "entry " << i;
            EXPECT_EQ(info.palette.alpha[i], i == 0 ? 0 : 255) << "entry " << i;
        }
        const std::string indices = unpacked(shape.kind, shape.width, rows);
        const Decoded index_rows = decode(written.png, Form::indices);
        ASSERT_EQ(index_rows.fault, PngFault::none);
        EXPECT_TRUE(index_rows.pixels == indices) << "indices differ";
        std::string expected;
        for (const char index : indices) {
            const Rgb& c = palette[uint8_t(index)];
            expected += {char(c.red), char(c.green), char(c.blue), char(index == 0 ? 0 : 255)};
        }
        EXPECT_TRUE(rgba.pixels == expected) << "RGBA differs";
    }
}

// pngcheck finds every kind valid, with the whole palette and a tRNS of one entry, and the rows
// of an indexed picture unfiltered.
TEST(PngWriter, PngcheckFindsItValid)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    if (!have_tool("pngcheck"))
        GTEST_SKIP() << "pngcheck is not installed";
    TempFolder folder;
    const struct {
        Shape shape;
        std::vector<std::string> says;
    } cases[] = {
        {{PngKind::indexed4, 7, 3}, {"7 x 3 image, 4-bit palette, non-interlaced", "16 palette entries", "1 transparency entry", "row filters (0 none, 1 sub, 2 up, 3 avg, 4 paeth):\n      0 0 0 (3 out of 3)"}},
        {{PngKind::indexed8, 300, 2}, {"300 x 2 image, 8-bit palette, non-interlaced", "256 palette entries", "1 transparency entry", "0 0 (2 out of 2)"}},
        {{PngKind::rgba8, 3, 2}, {"3 x 2 image, 32-bit RGB+alpha, non-interlaced"}},
        {{PngKind::rgb8, 3, 2}, {"3 x 2 image, 24-bit RGB, non-interlaced"}},
    };
    for (const auto& c : cases) {
        const Shape& s = c.shape;
        folder.write("out.png", encode(s.kind, s.width, s.height, rows_of(s.kind, s.width, s.height)).png);
        const RunResult run = run_shell("pngcheck -vv out.png", folder.path);
        EXPECT_EQ(run.status, 0) << run.out;
        for (const std::string& text : c.says)
            EXPECT_NE(run.out.find(text), std::string::npos) << text << " not in\n" << run.out;
    }
}

#ifdef __GLIBC__
// A stream that takes the first `room` bytes and fails every write after them.
FILE* stream_with_room(size_t& room)
{
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char*, size_t size) -> ssize_t {
        size_t& left = *static_cast<size_t*>(cookie);
        if (size > left)
            return -1;
        left -= size;
        return ssize_t(size);
    };
    return fopencookie(&room, "wb", io);
}
#endif

// A stream that fails, at any point of the picture, ends the writing in a write fault; rows
// after it fail the same way, and nothing crashes. (What fails only in the stream's last
// buffer shows when the caller flushes or closes it.)
TEST(PngWriter, FailingStreamIsAWriteFault)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "needs a stream that fails on demand (glibc's fopencookie), which Windows lacks";
#else
    const uint32_t width = 600;
    const uint32_t height = 40;
    const std::string rows = rows_of(PngKind::rgba8, width, height);
    const size_t whole = encode(PngKind::rgba8, width, height, rows).png.size();
    ASSERT_GT(whole, size_t(4 * BUFSIZ));
    for (const size_t room : {size_t(0), size_t(7), size_t(40), whole / 2, whole - 3 * BUFSIZ})
    for (const bool buffered : {true, false}) {
        SCOPED_TRACE(std::to_string(room) + (buffered ? " bytes, buffered" : " bytes, unbuffered"));
        size_t left = room;
        FILE* out = stream_with_room(left);
        // Unbuffered, glibc reports the failed write in the error indicator only.
        if (!buffered)
            std::setvbuf(out, nullptr, _IONBF, 0);
        PngWriter writer;
        PngFault fault = png_write_start(writer, out, width, height, PngKind::rgba8, nullptr);
        for (uint32_t y = 0; y < height && fault == PngFault::none; ++y)
            fault = png_write_row(writer, reinterpret_cast<const uint8_t*>(rows.data()) + 4 * width * y);
        if (fault != PngFault::none) {
            EXPECT_EQ(png_write_row(writer, reinterpret_cast<const uint8_t*>(rows.data())), PngFault::write);
        }
        const PngFault end = png_write_end(writer);
        EXPECT_EQ(fault == PngFault::none ? end : fault, PngFault::write);
        EXPECT_EQ(end, PngFault::write);
        std::fclose(out);
    }
#endif
}

// Calls out of order: a size no PNG holds writes nothing; a row past the last, or an end before
// it, is a fault.
TEST(PngWriter, WrongCallsAreFaults)
{
    for (const auto& size : {std::pair<uint32_t, uint32_t>{0, 1}, {1, 0}, {65536, 1}, {1, 65536}}) {
        const Written written = encode(PngKind::indexed8, size.first, size.second, {});
        EXPECT_EQ(written.fault, PngFault::header) << size.first << " x " << size.second;
        EXPECT_EQ(written.png, "");
    }
    ByteSink sink;
    FILE* out = sink.stream();
    const std::vector<Rgb> palette = test_palette();
    const uint8_t row[2] = {1, 2};
    {
        PngWriter writer;
        ASSERT_EQ(png_write_start(writer, out, 2, 1, PngKind::indexed8, palette.data()), PngFault::none);
        EXPECT_EQ(png_write_row(writer, row), PngFault::none);
        EXPECT_EQ(png_write_row(writer, row), PngFault::write);
    }
    {
        PngWriter writer;
        ASSERT_EQ(png_write_start(writer, out, 2, 2, PngKind::indexed8, palette.data()), PngFault::none);
        EXPECT_EQ(png_write_row(writer, row), PngFault::none);
        EXPECT_EQ(png_write_end(writer), PngFault::write);
    }
}

}  // namespace
