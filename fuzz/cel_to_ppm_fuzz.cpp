// Cell decoder with PPM output on arbitrary bytes, with the offsets drawn and ignored. Each
// cell is rendered as P6 and as P3 into memory, and the two must tell the same picture: the
// same header after the format line, the same samples (the text ones a whole-pixel prefix of
// the raw ones when the cell is cut short), the same result, and text lines of at most 68
// characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cel_to_ppm.h"
#include "fuzz_stream.h"
#include "le16.h"
#include "palette.h"
#include "settings.h"
#include "stream_io.h"

namespace {

// A margin is output the cell asks for, not work wasted on bad input: a header of large
// offsets over a first row and a few more bytes asks for gigabytes of it, so such inputs are
// passed over when the offsets are drawn, to keep each run short.
constexpr long most_margin_pixels = 1L << 17;  // about one row of the widest picture

long margin_pixels(const uint8_t* data, size_t size)
{
    if (size < 32 || std::memcmp(data, "KiSS", 4) != 0)
        return 0;
    const long bits = data[5];
    const long width = get_le16(data + 8);
    const long height = get_le16(data + 10);
    const long x_offset = get_le16(data + 12);
    const long y_offset = get_le16(data + 14);
    const long row_bytes = (bits * width + 7) / 8;
    const long available = static_cast<long>(size - 32);
    long arrived = height;  // rows that arrive whole, each after its left margin
    if (row_bytes > 0 && available / row_bytes < arrived)
        arrived = available / row_bytes;
    // The top margin is written once the first row is in (at once for a cell of no rows).
    const long top = height == 0 || arrived > 0 ? y_offset * (x_offset + width) : 0;
    return top + arrived * x_offset;
}

struct Rendered {
    int status;
    std::string out;
};

// Converts the cell with standard output caught in memory.
Rendered render(const uint8_t* data, size_t size, bool raw, bool ignore, uint16_t group_colors)
{
    reset_spill_settings();
    reset_renderer();
    reset_stream_io();
    output_form = raw ? OutputForm::raw : OutputForm::text;
    ignore_offsets = ignore;
    colors_per_group = group_colors;
    catch_stdout();
    FILE* stream = memory_input(data, size);
    Rendered r{convert_cel_to_ppm(stream), {}};
    std::fclose(stream);
    r.out = release_stdout();
    return r;
}

// Where the pixel data starts: after the format line, the comment lines, the size line and
// the line 255; npos when the output stops before that.
size_t header_end(const std::string& ppm)
{
    size_t at = ppm.find('\n');
    while (at != std::string::npos && at + 1 < ppm.size() && ppm[at + 1] == '#')
        at = ppm.find('\n', at + 1);
    if (at != std::string::npos)
        at = ppm.find('\n', at + 1);
    if (at == std::string::npos || ppm.compare(at + 1, 4, "255\n") != 0)
        return std::string::npos;
    return at + 5;
}

void expect(bool holds)
{
    if (!holds)
        __builtin_trap();
}

void compare_forms(const Rendered& raw, const Rendered& text)
{
    expect(raw.status == text.status);
    const size_t raw_start = header_end(raw.out);
    const size_t text_start = header_end(text.out);
    expect((raw_start == std::string::npos) == (text_start == std::string::npos));
    if (raw_start == std::string::npos) {
        expect(raw.status != 0 && raw.out.empty() && text.out.empty());
        return;
    }
    expect(raw.out.compare(0, 3, "P6\n") == 0 && text.out.compare(0, 3, "P3\n") == 0);
    expect(raw.out.compare(3, raw_start - 3, text.out, 3, text_start - 3) == 0);

    size_t sample = raw_start;
    size_t line_length = 0;
    long value = -1;
    for (size_t i = text_start; i < text.out.size(); ++i) {
        const char c = text.out[i];
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            expect(value <= 255);
        } else {
            expect(c == ' ' || c == '\n');
            expect(value >= 0);  // one blank between samples, none before a line end
            expect(sample < raw.out.size() && static_cast<uint8_t>(raw.out[sample]) == value);
            ++sample;
            value = -1;
        }
        line_length = c == '\n' ? 0 : line_length + 1;
        expect(line_length <= 68);
    }
    expect(value < 0 && line_length == 0);  // text ends with a whole line
    expect((sample - raw_start) % 3 == 0);
    if (raw.status != 0)
        return;
    // A whole picture: every sample of the size line, in both forms.
    const size_t size_line = raw.out.rfind('\n', raw_start - 6) + 1;
    long width = 0;
    long height = 0;
    expect(std::sscanf(raw.out.c_str() + size_line, "%ld %ld", &width, &height) == 2);
    expect(raw.out.size() - raw_start == static_cast<size_t>(3 * width * height));
    expect(sample == raw.out.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discard_stdout();
    // 256 distinct entries, so that every index has a colour of its own to show.
    reset_palette();
    for (int i = 0; i < palette_size; ++i)
        palette[i] = Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                         static_cast<uint8_t>(i * 7)};
    palette_count = palette_size;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    compare_forms(render(data, size, true, true, 16), render(data, size, false, true, 16));
    if (margin_pixels(data, size) > most_margin_pixels)
        return 0;
    // More comment lines claimed than the table has.
    compare_forms(render(data, size, true, false, 65535), render(data, size, false, false, 65535));
    return 0;
}
