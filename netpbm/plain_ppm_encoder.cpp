#include "netpbm/plain_ppm_encoder.h"

#include <cstring>

using netpbm::entry_text_size;
using netpbm::text_block_size;
using netpbm::text_block_slack;
using netpbm::text_line_end;

namespace {

bool write_block(PlainPpmEncoder& e)
{
    const size_t n = static_cast<size_t>(e.used);
    e.used = 0;
    return std::fwrite(e.block, 1, n, e.output) == n;
}

// The block's fill and the unfinished line's length, in locals while pixels go in, so that
// they stay in registers; stored back by done.
struct TextCursor {
    PlainPpmEncoder& e;
    long used;
    long line_length;

    explicit TextCursor(PlainPpmEncoder& encoder)
        : e(encoder), used(encoder.used), line_length(encoder.line_length)
    {
    }

    // Adds one pixel's text of length characters, copied whole as entry_text_size bytes, and
    // ends the line when it is long enough; false when the full block fails to write.
    bool put(const char* text, int length)
    {
        std::memcpy(e.block + used, text, entry_text_size);
        used += length;
        line_length += length;
        if (line_length >= text_line_end) {
            e.block[used - 1] = '\n';
            line_length = 0;
            if (used >= text_block_size - text_block_slack) {
                e.used = used;
                used = 0;
                if (!write_block(e))
                    return false;
            }
        }
        return true;
    }

    void done()
    {
        e.used = used;
        e.line_length = line_length;
    }
};

bool put_pixels(PlainPpmEncoder& e, const uint8_t* indices, long n)
{
    TextCursor cursor(e);
    bool written = true;
    for (long i = 0; i < n && written; ++i)
        written = cursor.put(e.entry_text[indices[i]], e.entry_text_length[indices[i]]);
    cursor.done();
    return written;
}

}  // namespace

Fault PlainPpmEncoder::begin(FILE* out, long width, long height, int, const Palette* palette)
{
    output = out;
    used = 0;
    line_length = 0;
    netpbm::print_format_and_palette(output, "P3", palette);
    std::fprintf(output, "%ld %ld\n%d\n", width, height, 255);
    for (int k = 0; k < palette_size; ++k) {
        // A 32-bit cell has no palette: its margin, the only use of entry 0, is black.
        const Rgb c = palette ? palette->entries[k] : Rgb{0, 0, 0};
        const int n =
            std::snprintf(entry_text[k], sizeof entry_text[k], "%d %d %d ", c.red, c.green, c.blue);
        entry_text_length[k] = static_cast<uint8_t>(n);
    }
    return Fault::none;
}

Fault PlainPpmEncoder::indices(long margin, const uint8_t* indices, long n)
{
    if (!netpbm::put_margin<PlainPpmEncoder, put_pixels>(*this, margin))
        return Fault::write_margin;
    return put_pixels(*this, indices, n) ? Fault::none : Fault::write_pixels;
}

// Unpacks the row, the left pixel of each byte in its high half, and writes its indices.
Fault PlainPpmEncoder::packed4(long margin, const uint8_t* packed, long n)
{
    if (!netpbm::put_margin<PlainPpmEncoder, put_pixels>(*this, margin))
        return Fault::write_margin;
    for (long i = 0; i < n / 2; ++i) {
        unpacked[2 * i] = static_cast<uint8_t>(packed[i] >> 4);
        unpacked[2 * i + 1] = static_cast<uint8_t>(packed[i] & 0x0F);
    }
    if (n % 2 != 0)
        unpacked[n - 1] = static_cast<uint8_t>(packed[n / 2] >> 4);
    return put_pixels(*this, unpacked, n) ? Fault::none : Fault::write_pixels;
}

Fault PlainPpmEncoder::bgra(long margin, const uint8_t* pixels, long n)
{
    if (!netpbm::put_margin<PlainPpmEncoder, put_pixels>(*this, margin))
        return Fault::write_margin;
    TextCursor cursor(*this);
    bool written = true;
    char text[entry_text_size];
    for (long i = 0; i < n && written; ++i, pixels += 4) {
        const int length =
            std::snprintf(text, sizeof text, "%d %d %d ", pixels[2], pixels[1], pixels[0]);
        written = cursor.put(text, length);
    }
    cursor.done();
    return written ? Fault::none : Fault::write_pixels;
}

// Ends the picture with its pending line.
Fault PlainPpmEncoder::end()
{
    if (line_length != 0) {
        block[used - 1] = '\n';
        line_length = 0;
    }
    if (!write_block(*this))
        return Fault::write;
    return flush_stream(output);
}

// Writes the finished lines the block holds and keeps the unfinished one, so a picture cut
// short keeps every line that was complete.
void PlainPpmEncoder::stop()
{
    const long finished = used - line_length;
    if (finished <= 0)
        return;
    std::fwrite(block, 1, static_cast<size_t>(finished), output);
    std::memmove(block, block + finished, static_cast<size_t>(line_length));
    used = line_length;
}
