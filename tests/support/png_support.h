// What the PNG tests share: pictures written to bytes and read back, in process, the pixels
// netpbm's pngtopam shows of a PNG file, and PNGs built from bytes, chunk by chunk.
#ifndef TESTS_PNG_SUPPORT_H
#define TESTS_PNG_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "png/png_reader.h"
#include "png/png_writer.h"
#include "byte_streams.h"
#include "run_program.h"

namespace pngtest {

// A palette whose entries all differ: entry i is (i, 255 - i, 7i mod 256).
inline std::vector<Rgb> test_palette()
{
    std::vector<Rgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    return palette;
}

// The stored rows of a picture written with the kind, as one run of bytes.
struct Written {
    PngFault fault = PngFault::none;
    std::string png;
};

// Writes rows (height stored rows of png_row_size bytes, one after another) as a PNG of the
// kind; the first fault of start, rows or end.
inline Written encode(PngKind kind, uint32_t width, uint32_t height, const std::string& rows,
                      const std::vector<Rgb>& palette = test_palette())
{
    ByteSink sink;
    FILE* out = sink.stream();
    Written written;
    PngWriter writer;
    written.fault = png_write_start(writer, out, width, height, kind, palette.data());
    const size_t row_size = png_row_size(width, kind);
    for (uint32_t y = 0; y < height && written.fault == PngFault::none; ++y)
        written.fault = png_write_row(
            writer, reinterpret_cast<const uint8_t*>(rows.data()) + row_size * y);
    const PngFault end = png_write_end(writer);
    if (written.fault == PngFault::none)
        written.fault = end;
    written.png = sink.take();
    return written;
}

// What the reader made of a PNG: the fault of start, the rows or end, the header, and the rows
// read before any fault, as RGBA or as indices.
struct Decoded {
    PngFault fault = PngFault::none;
    PngInfo info;
    uint32_t rows = 0;
    std::string pixels;
};

enum class Form { rgba, indices };

inline Decoded decode_stream(FILE* in, Form form)
{
    Decoded decoded;
    PngReader reader;
    decoded.fault = png_read_start(reader, in);
    decoded.info = reader.info;
    if (decoded.fault == PngFault::none) {
        const size_t size = form == Form::rgba ? 4 * size_t(reader.info.width) : reader.info.width;
        std::vector<uint8_t> row(size);
        for (uint32_t y = 0; y < reader.info.height; ++y) {
            decoded.fault = form == Form::rgba ? png_read_rgba_row(reader, row.data())
                                               : png_read_index_row(reader, row.data());
            if (decoded.fault != PngFault::none)
                break;
            decoded.pixels.append(reinterpret_cast<const char*>(row.data()), size);
            ++decoded.rows;
        }
    }
    const PngFault end = png_read_end(reader);
    if (decoded.fault == PngFault::none)
        decoded.fault = end;
    return decoded;
}

inline Decoded decode(const std::string& png, Form form = Form::rgba)
{
    static const std::string one_byte(1, '\0');
    FILE* in = stream_of_bytes(png.empty() ? one_byte : png);
    if (png.empty())
        std::fgetc(in);  // an empty stream: at its end from the start
    Decoded decoded = decode_stream(in, form);
    std::fclose(in);
    return decoded;
}

// A PAM's pixels as 8-bit RGBA: grey g as g, g, g, alpha 255 without an alpha plane; samples
// above maxval 255 scaled with rounding as netpbm does, (v * 255 + maxval / 2) / maxval, and
// the others by v * 255 / maxval (exact for the maxvals 1, 3, 15 and 255 of PNG's depths).
// Empty when the bytes are no PAM of 1 to 4 planes.
inline std::string pam_rgba(const std::string& pam, unsigned& width, unsigned& height)
{
    unsigned depth = 0;
    unsigned maxval = 0;
    const size_t end = pam.find("ENDHDR\n");
    if (pam.compare(0, 3, "P7\n") != 0 || end == std::string::npos)
        return {};
    const std::string header = pam.substr(0, end);
    const auto number = [&](const char* key) {
        const size_t at = header.find(std::string("\n") + key + " ");
        return at == std::string::npos ? 0u : unsigned(std::strtoul(header.c_str() + at + std::strlen(key) + 2, nullptr, 10));
    };
    width = number("WIDTH");
    height = number("HEIGHT");
    depth = number("DEPTH");
    maxval = number("MAXVAL");
    const size_t bytes = maxval > 255 ? 2 : 1;
    const size_t count = size_t(width) * height * depth;
    if (depth < 1 || depth > 4 || maxval < 1 || pam.size() != end + 7 + count * bytes)
        return {};
    const auto* data = reinterpret_cast<const uint8_t*>(pam.data()) + end + 7;
    std::string rgba;
    for (size_t p = 0; p < size_t(width) * height; ++p) {
        uint8_t v[4] = {0, 0, 0, 255};
        for (unsigned i = 0; i < depth; ++i) {
            const uint8_t* s = data + (p * depth + i) * bytes;
            const unsigned sample = bytes == 2 ? unsigned(s[0] << 8 | s[1]) : s[0];
            v[i] = uint8_t(maxval > 255 ? (sample * 255 + maxval / 2) / maxval : sample * 255 / maxval);
        }
        const bool grey = depth <= 2;
        const uint8_t alpha = depth == 2 || depth == 4 ? v[depth - 1] : 255;
        rgba += grey ? std::string{char(v[0]), char(v[0]), char(v[0]), char(alpha)}
                     : std::string{char(v[0]), char(v[1]), char(v[2]), char(alpha)};
    }
    return rgba;
}

// The RGBA that netpbm shows of a PNG file in folder (pngtopam -alphapam).
inline std::string netpbm_rgba(const TempFolder& folder, const std::string& name, unsigned& width,
                               unsigned& height)
{
    const RunResult run = run_shell("pngtopam -alphapam " + name, folder.path);
    EXPECT_EQ(run.status, 0) << run.err;
    return pam_rgba(run.out, width, height);
}

// PNGs built from bytes: chunks with their CRCs, IHDR, and picture data in stored zlib blocks.
inline std::string be32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

inline uint32_t crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

inline std::string chunk(const std::string& type, const std::string& data)
{
    return be32(uint32_t(data.size())) + type + data + be32(crc32(type + data));
}

inline const std::string signature = "\x89PNG\r\n\x1a\n";

inline std::string ihdr(uint32_t width, uint32_t height, int depth, int type, int interlace = 0, int compression = 0, int filter = 0)
{
    return chunk("IHDR", be32(width) + be32(height) + std::string{char(depth), char(type), char(compression), char(filter), char(interlace)});
}

// A zlib stream of raw in stored blocks (no compression), so the tests need no zlib.
inline std::string stored_zlib(const std::string& raw)
{
    std::string out = "\x78\x01";
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        out += char(last ? 1 : 0);
        out += {char(n & 0xFF), char(n >> 8), char(~n & 0xFF), char((~n >> 8) & 0xFF)};
        out += raw.substr(at, n);
        at += n;
    } while (at < raw.size());
    uint32_t a = 1;
    uint32_t b = 0;
    for (const char c : raw) {
        a = (a + uint8_t(c)) % 65521;
        b = (b + a) % 65521;
    }
    return out + be32(b << 16 | a);
}

inline const std::string iend = chunk("IEND", "");

}  // namespace pngtest

#endif
