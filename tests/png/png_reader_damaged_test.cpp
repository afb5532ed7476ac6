// The PNG reader on damaged and hostile PNGs: each fails with the fault of where it is damaged,
// in fixed memory, and leaves libspng holding nothing.
#include <gtest/gtest.h>

#include "png/png_memory.h"
#include "png_support.h"

using namespace pngtest;

namespace {

// A zlib stream of one 'x' and then `matches` copies of the last 258 bytes, in deflate's fixed
// codes: 13 bits for every 258 bytes, so 20000 matches inflate to about 5 MiB.
std::string repeated_x(int matches)
{
    std::string out = "\x78\x01";
    uint32_t bits = 0;
    int count = 0;
    const auto put = [&](uint32_t value, int n) {  // n bits, least significant first
        for (int i = 0; i < n; ++i) {
            bits |= ((value >> i) & 1) << count;
            if (++count == 8) {
                out += char(bits);
                bits = 0;
                count = 0;
            }
        }
    };
    const auto code = [&](uint32_t value, int n) {  // a Huffman code, most significant bit first
        for (int i = n - 1; i >= 0; --i)
            put((value >> i) & 1, 1);
    };
    put(1, 1);                     // the last block
    put(1, 2);                     // of fixed codes
    code(0x30 + 'x', 8);           // the literal 'x'
    for (int i = 0; i < matches; ++i) {
        code(0xC0 + (285 - 280), 8);  // length 258
        code(0, 5);                   // distance 1
    }
    code(0, 7);  // end of block
    if (count)
        out += char(bits);
    uint32_t a = 1;
    uint32_t b = 0;
    for (long i = 0; i < 1 + 258L * matches; ++i) {
        a = (a + 'x') % 65521;
        b = (b + a) % 65521;
    }
    return out + be32(b << 16 | a);
}

// Offsets of the chunks of a PNG: where each starts (its length field), by type, in order.
std::vector<std::pair<std::string, size_t>> chunks_of(const std::string& png)
{
    std::vector<std::pair<std::string, size_t>> chunks;
    for (size_t at = 8; at + 12 <= png.size();) {
        const auto* p = reinterpret_cast<const uint8_t*>(png.data()) + at;
        const size_t length = size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3];
        chunks.emplace_back(png.substr(at + 4, 4), at);
        at += 12 + length;
    }
    return chunks;
}

size_t offset_of(const std::string& png, const std::string& type)
{
    for (const auto& c : chunks_of(png))
        if (c.first == type)
            return c.second;
    return std::string::npos;
}

// Checks that decoding png in both forms fails with fault, and that libspng then holds nothing.
void expect_fault(const std::string& png, PngFault fault, Form form = Form::rgba)
{
    const Decoded decoded = decode(png, form);
    EXPECT_STREQ(fault_name(decoded.fault), fault_name(fault));
    EXPECT_EQ(png_memory_in_use(), 0u);
}

// Every cut of a valid PNG fails: with header before the first IDAT's data, with pixels from
// there to the end of IEND. The PNGs: the writer's 4-bit one, and an 8-bit RGBA one in many
// IDAT chunks (stored blocks, each row its own chunk) with text before and after them.
TEST(PngReaderDamaged, EveryPrefixFails)
{
    std::string rows;
    for (int y = 0; y < 3; ++y)
        rows += std::string(1, '\0') + "\x10\x20\x30\x40\x50\x60\x70\x80";
    const std::string deflated = stored_zlib(rows);
    // With metadata before and after the picture, which is skipped.
    std::string split_idat = signature + ihdr(2, 3, 8, 6) + chunk("tEXt", "k" + std::string(1, '\0') + "text");
    for (size_t at = 0; at < deflated.size(); at += 7)
        split_idat += chunk("IDAT", deflated.substr(at, 7));
    split_idat += chunk("zTXt", "k" + std::string(2, '\0') + repeated_x(3)) + iend;
    const std::string pngs[] = {encode(PngKind::indexed4, 7, 3, std::string(12, '\x5a')).png, split_idat};
    for (const std::string& png : pngs) {
        ASSERT_EQ(decode(png).fault, PngFault::none);
        const size_t pixels_from = offset_of(png, "IDAT") + 8;
        for (size_t n = 0; n < png.size(); ++n) {
            SCOPED_TRACE("the first " + std::to_string(n) + " of " + std::to_string(png.size()) + " bytes");
            expect_fault(png.substr(0, n), n < pixels_from ? PngFault::header : PngFault::pixels);
            if (HasFailure())
                return;
        }
    }
}

// A flipped bit in a CRC, or in the data it guards: the header's chunks fail as header, the
// picture data and IEND as pixels. A damaged ancillary chunk fails too: dropped, as libspng
// would by itself, a tRNS would leave entry 0 opaque.
TEST(PngReaderDamaged, BadCrcOrData)
{
    const std::string png = encode(PngKind::indexed8, 5, 4, std::string(20, '\x07')).png;
    const struct {
        std::string type;
        size_t from_end;  // of the chunk: 1 is the CRC's last byte, 5 the data's last
        PngFault fault;
    } cases[] = {
        {"IHDR", 1, PngFault::header}, {"IHDR", 5, PngFault::header}, {"PLTE", 1, PngFault::header},
        {"PLTE", 100, PngFault::header}, {"tRNS", 1, PngFault::header}, {"IDAT", 1, PngFault::pixels},
        {"IDAT", 5, PngFault::pixels}, {"IEND", 1, PngFault::pixels}, {"IEND", 4, PngFault::pixels},
    };
    const auto chunks = chunks_of(png);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " byte " + std::to_string(c.from_end) + " from its end");
        size_t end = 0;
        for (size_t i = 0; i < chunks.size(); ++i)
            if (chunks[i].first == c.type)
                end = i + 1 < chunks.size() ? chunks[i + 1].second : png.size();
        ASSERT_NE(end, 0u);
        std::string damaged = png;
        damaged[end - c.from_end] ^= 0x10;
        expect_fault(damaged, c.fault);
        expect_fault(damaged, c.fault, Form::indices);
    }
}

// Picture data whose CRCs hold but whose zlib stream or rows are wrong, or end early.
TEST(PngReaderDamaged, BadPictureData)
{
    const std::string head = signature + ihdr(4, 2, 8, 0);
    const std::string rows = std::string("\0\1\2\3\4", 5) + std::string("\2\1\1\1\1", 5);
    const std::string good = stored_zlib(rows);
    ASSERT_EQ(decode(head + chunk("IDAT", good) + iend).fault, PngFault::none);
    std::string bad_header = good;
    bad_header[1] ^= 1;  // zlib's header check fails
    std::string bad_adler = good;
    bad_adler.back() ^= 1;
    std::string bad_filter = rows;
    bad_filter[5] = 5;  // filter types go up to 4
    const struct {
        const char* name;
        std::string idat;
    } cases[] = {
        {"zlib header", bad_header},
        {"zlib checksum", bad_adler},
        {"filter type", stored_zlib(bad_filter)},
        {"a row short", stored_zlib(rows.substr(0, 8))},
        {"no data", ""},
        {"not deflate", "\x78\x01\xff\xff\xff\xff\xff\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_fault(head + chunk("IDAT", c.idat) + iend, PngFault::pixels);
    }
    expect_fault(head + iend, PngFault::header);  // no IDAT: IEND where the picture should be
}

// IHDR fields out of range, and sizes above 65535, fail as header, as does what is no PNG.
TEST(PngReaderDamaged, HeaderOutOfRange)
{
    const std::string idat = chunk("IDAT", stored_zlib(std::string(2, '\0')));
    const struct {
        const char* name;
        std::string png;
    } cases[] = {
        {"width 0", signature + ihdr(0, 1, 8, 0) + idat + iend},
        {"height 0", signature + ihdr(1, 0, 8, 0) + idat + iend},
        {"width 65536", signature + ihdr(65536, 1, 8, 0) + idat + iend},
        {"height 65536", signature + ihdr(1, 65536, 8, 0) + idat + iend},
        {"width 2^31", signature + ihdr(0x80000000u, 1, 8, 0) + idat + iend},
        {"depth 3", signature + ihdr(1, 1, 3, 0) + idat + iend},
        {"depth 16 indexed", signature + ihdr(1, 1, 16, 3) + chunk("PLTE", "abc") + idat + iend},
        {"depth 4 RGB", signature + ihdr(1, 1, 4, 2) + idat + iend},
        {"colour type 1", signature + ihdr(1, 1, 8, 1) + idat + iend},
        {"colour type 7", signature + ihdr(1, 1, 8, 7) + idat + iend},
        {"compression 1", signature + ihdr(1, 1, 8, 0, 0, 1) + idat + iend},
        {"filter method 1", signature + ihdr(1, 1, 8, 0, 0, 0, 1) + idat + iend},
        {"interlace 2", signature + ihdr(1, 1, 8, 0, 2) + idat + iend},
        {"IHDR of 12 bytes", signature + chunk("IHDR", std::string(12, '\1')) + idat + iend},
        {"no IHDR", signature + idat + iend},
        {"indexed without PLTE", signature + ihdr(1, 1, 8, 3) + idat + iend},
        {"PLTE above the depth's 2 entries", signature + ihdr(1, 1, 1, 3) + chunk("PLTE", std::string(9, 'x')) + idat + iend},
        {"PLTE not of whole entries", signature + ihdr(1, 1, 8, 3) + chunk("PLTE", "abcd") + idat + iend},
        {"unknown critical chunk", signature + ihdr(1, 1, 8, 0) + chunk("XYZW", "") + idat + iend},
        {"a chunk claiming 2 GiB", signature + ihdr(1, 1, 8, 0) + be32(0x7FFFFFFFu) + "tEXt" + "a"},
        {"signature's last byte", "\x89PNG\r\n\x1a\x0b" + ihdr(1, 1, 8, 0) + idat + iend},
        {"a PAM", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n\1"},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_fault(c.png, PngFault::header);
    }
}

// A PNG that claims the largest size over a few bytes fails in libspng's fixed budget; an
// interlaced one too large to hold fails before anything is allocated for it; a row of 65535
// 16-bit RGBA pixels fits the budget.
TEST(PngReaderDamaged, LargeClaimsInFixedMemory)
{
    const std::string few = chunk("IDAT", stored_zlib(std::string(100, '\0'))) + iend;
    png_reset_memory_peak();
    expect_fault(signature + ihdr(65535, 65535, 16, 6) + few, PngFault::pixels);
    EXPECT_LE(png_memory_peak(), png_memory_budget);
    expect_fault(signature + ihdr(65535, 65535, 16, 6, 1) + few, PngFault::too_large);
    expect_fault(signature + ihdr(4097, 4096, 8, 6, 1) + few, PngFault::too_large);
    expect_fault(signature + ihdr(4096, 4096, 8, 6, 1) + few, PngFault::pixels);  // held, then cut off
    expect_fault(signature + ihdr(65535, 65535, 1, 0, 1) + few, PngFault::too_large);

    png_reset_memory_peak();
    const std::string row = std::string(1, '\0') + std::string(8 * 65535, '\x11');
    const Decoded widest = decode(signature + ihdr(65535, 2, 16, 6) + chunk("IDAT", stored_zlib(row + row)) + iend);
    EXPECT_EQ(widest.fault, PngFault::none);
    EXPECT_EQ(widest.pixels, std::string(4 * 65535 * 2, '\x11'));
    EXPECT_LE(png_memory_peak(), png_memory_budget);
    EXPECT_EQ(png_memory_in_use(), 0u);
}

// Metadata the reading does not use (text, ICC profiles, Exif, chunks of its own) is skipped
// before libspng, whatever its size or number, before the picture data or after it: the picture
// reads as without it, and libspng holds no more than for the picture alone.
TEST(PngReaderDamaged, MetadataIsSkipped)
{
    const std::string head = signature + ihdr(2, 1, 8, 3);
    const std::string palette = chunk("PLTE", "\1\2\3\4\5\6") + chunk("tRNS", std::string(1, '\0'));
    const std::string idat = chunk("IDAT", stored_zlib(std::string("\0\0\1", 3)));
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += chunk("tEXt", "k" + std::string(1, '\0') + std::to_string(i));
    const std::string mib2(2 << 20, 'x');
    const std::string bomb = chunk("zTXt", "k" + std::string(2, '\0') + repeated_x(20000));
    const struct {
        const char* name;
        std::string before_palette;
        std::string before_data;
        std::string after_data;
    } cases[] = {
        {"3000 text chunks", "", many, ""},
        {"3000 text chunks after the picture", "", "", many},
        {"tEXt of 2 MiB", "", chunk("tEXt", "k" + std::string(1, '\0') + mib2), ""},
        {"iTXt of 2 MiB", "", chunk("iTXt", "XML:com.adobe.xmp" + std::string(5, '\0') + mib2), ""},
        {"eXIf of 2 MiB", "", chunk("eXIf", "MM" + std::string("\0\x2a\0\0\0\x08", 6) + mib2), ""},
        {"zTXt inflating to 5 MiB", "", bomb, ""},
        {"zTXt inflating to 5 MiB after the picture", "", "", bomb},
        {"iCCP of a 2 MiB profile", chunk("iCCP", "icc" + std::string(2, '\0') + stored_zlib(mib2)), "", ""},
    };
    png_reset_memory_peak();
    const Decoded plain = decode(head + palette + idat + iend);
    ASSERT_EQ(plain.fault, PngFault::none);
    const size_t plain_peak = png_memory_peak();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        png_reset_memory_peak();
        const Decoded decoded = decode(head + c.before_palette + palette + c.before_data + idat + c.after_data + iend);
        EXPECT_STREQ(fault_name(decoded.fault), "none");
        EXPECT_EQ(decoded.pixels, plain.pixels);
        EXPECT_LE(png_memory_peak(), plain_peak);
        EXPECT_EQ(png_memory_in_use(), 0u);
    }
}

// The chunk framing is checked where chunks are skipped as where libspng reads them: a bad CRC
// in a skipped chunk, a chunk type that is not four letters, and IDAT
// chunks apart are damage; so is a tRNS that cannot apply (after IDAT, and in an indexed picture
// before PLTE or longer than it), which libspng would ignore. Each fails as where it stands:
// header before the picture data, pixels from there on.
TEST(PngReaderDamaged, FramingThatIsNotPng)
{
    const std::string head = signature + ihdr(2, 1, 8, 3);
    const std::string plte = chunk("PLTE", "\1\2\3\4\5\6");
    const std::string trns = chunk("tRNS", std::string(2, '\xff'));
    const std::string data = stored_zlib(std::string("\0\0\1", 3));
    const std::string idat = chunk("IDAT", data);
    std::string bad_crc = chunk("tEXt", "k" + std::string(1, '\0') + "v");
    bad_crc.back() ^= 1;
    const struct {
        const char* name;
        std::string png;
        PngFault fault;
    } cases[] = {
        {"tRNS as long as PLTE", head + plte + trns + idat + iend, PngFault::none},
        {"tRNS shorter than PLTE", head + plte + chunk("tRNS", std::string(1, '\0')) + idat + iend, PngFault::none},
        {"RGB: tRNS of 6 bytes after a PLTE of 1 entry", signature + ihdr(1, 1, 8, 2) + chunk("PLTE", "abc") +
             chunk("tRNS", std::string(6, '\0')) + chunk("IDAT", stored_zlib(std::string(4, '\0'))) + iend, PngFault::none},
        {"a bad CRC in a skipped chunk", head + plte + bad_crc + idat + iend, PngFault::header},
        {"a bad CRC in a skipped chunk after the picture", head + plte + idat + bad_crc + iend, PngFault::pixels},
        {"a digit in a chunk type", head + plte + chunk("te1t", "x") + idat + iend, PngFault::header},
        {"a NUL in a chunk type after the picture", head + plte + idat + chunk(std::string("t\0Xt", 4), "x") + iend, PngFault::pixels},
        {"a blank in a critical chunk's type", head + plte + chunk("ID T", "x") + idat + iend, PngFault::header},
        {"tRNS before PLTE", head + trns + plte + idat + iend, PngFault::header},
        {"tRNS longer than PLTE", head + plte + chunk("tRNS", std::string(3, '\0')) + idat + iend, PngFault::header},
        {"tRNS after IDAT", head + plte + idat + trns + iend, PngFault::pixels},
        {"IDAT chunks apart", head + plte + chunk("IDAT", data.substr(0, 4)) + chunk("tEXt", "k" + std::string(1, '\0')) +
             chunk("IDAT", data.substr(4)) + iend, PngFault::pixels},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_fault(c.png, c.fault);
        if (decode(c.png).info.color_type == PngColorType::indexed)
            expect_fault(c.png, c.fault, Form::indices);
    }
}

// libspng's allocations past the budget fail: contexts are refused once they would take more,
// and all of it comes back when they are freed.
TEST(PngReaderDamaged, BudgetRefusesMore)
{
    const std::string png = encode(PngKind::indexed8, 1, 1, "\1").png;
    ASSERT_EQ(decode(png).fault, PngFault::none);
    std::vector<spng_ctx*> contexts;
    while (contexts.size() < 100000) {
        spng_ctx* context = png_new_context(0);
        if (!context)
            break;
        contexts.push_back(context);
    }
    EXPECT_LT(contexts.size(), 100000u);
    EXPECT_LE(png_memory_in_use(), png_memory_budget);
    EXPECT_GT(png_memory_in_use(), png_memory_budget - (64u << 10));
    EXPECT_EQ(decode(png).fault, PngFault::header);  // no room left for a reader's context
    for (spng_ctx* context : contexts)
        spng_ctx_free(context);
    EXPECT_EQ(png_memory_in_use(), 0u);
}

// An index beyond the palette is a fault of the pixels, in both forms.
TEST(PngReaderDamaged, IndexBeyondPalette)
{
    const std::string head = signature + ihdr(3, 1, 4, 3) + chunk("PLTE", "abcdef");
    ASSERT_EQ(decode(head + chunk("IDAT", stored_zlib(std::string("\0\x01\x10", 3))) + iend).fault, PngFault::none);
    const std::string png = head + chunk("IDAT", stored_zlib(std::string("\0\x01\x20", 3))) + iend;
    expect_fault(png, PngFault::pixels);
    expect_fault(png, PngFault::pixels, Form::indices);
}

// A stream that fails is a read fault, wherever it fails; calls past the picture or in the
// wrong form are faults of the pixels.
TEST(PngReaderDamaged, StreamErrorsAndWrongCalls)
{
    const std::string png = encode(PngKind::indexed8, 5, 4, std::string(20, '\x07')).png;
#ifdef __GLIBC__
    // A stream that fails on demand: glibc's fopencookie, which Windows lacks.
    for (const size_t good : {size_t(0), size_t(20), offset_of(png, "IDAT") + 10, png.size() - 3}) {
        SCOPED_TRACE(good);
        struct Source {
            const std::string* bytes;
            size_t at;
            size_t good;
        } source{&png, 0, good};
        cookie_io_functions_t io{};
        io.read = [](void* cookie, char* buffer, size_t size) -> ssize_t {
            auto& s = *static_cast<Source*>(cookie);
            if (s.at >= s.good)
                return -1;
            const size_t n = std::min(size, s.good - s.at);
            s.bytes->copy(buffer, n, s.at);
            s.at += n;
            return ssize_t(n);
        };
        FILE* in = fopencookie(&source, "rb", io);
        EXPECT_STREQ(fault_name(decode_stream(in, Form::rgba).fault), "read");
        std::fclose(in);
    }
#endif

    FILE* in = stream_of_bytes(png);
    {
        PngReader reader;
        ASSERT_EQ(png_read_start(reader, in), PngFault::none);
        uint8_t row[4 * 5];
        for (int y = 0; y < 4; ++y)
            ASSERT_EQ(png_read_index_row(reader, row), PngFault::none);
        EXPECT_EQ(png_read_rgba_row(reader, row), PngFault::pixels);
        EXPECT_EQ(png_read_end(reader), PngFault::pixels);
    }
    std::rewind(in);
    {
        PngReader reader;
        ASSERT_EQ(png_read_start(reader, in), PngFault::none);
        uint8_t row[4 * 5];
        ASSERT_EQ(png_read_rgba_row(reader, row), PngFault::none);
        EXPECT_EQ(png_read_end(reader), PngFault::pixels);  // rows left
    }
    std::fclose(in);
    const std::string grey = signature + ihdr(2, 1, 8, 0) + chunk("IDAT", stored_zlib(std::string("\0\1\2", 3))) + iend;
    expect_fault(grey, PngFault::pixels, Form::indices);
}

}  // namespace
