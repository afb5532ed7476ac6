// Cell decoder with PPM output on arbitrary bytes (4-, 8- and 32-bit cells), with the offsets
// drawn and ignored. Each cell is rendered as P6, as P3 and as PAM into memory, and they must
// tell the same picture: the same header after the format line, the same samples (the text
// ones a whole-pixel prefix of the raw ones when the cell is cut short; the PAM's the raw ones
// with an alpha byte after each pixel, 0 or 255 for a palette cell), the same result, and text
// lines of at most 68 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_stream.h"
#include "kiss/cell_reader.h"
#include "kiss/le16.h"
#include "netpbm/pam_encoder.h"
#include "netpbm/plain_ppm_encoder.h"
#include "netpbm/ppm_encoder.h"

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
    bool failed;
    std::string out;
};

enum class OutputForm { raw, text, pam };

// 256 distinct entries, so that every index has a colour of its own to show.
Palette palette;

// Converts the cell into memory, as pixspill does.
Rendered render(const uint8_t* data, size_t size, OutputForm form, bool ignore, int group_colors)
{
    static PpmEncoder raw;
    static PlainPpmEncoder text;
    static PamEncoder pam;
    static CellReader reader;
    palette.colors_per_group = group_colors;
    CaughtOutput out{};
    catch_output(&out);
    FILE* stream = memory_input(data, size);
    CellHeader cell{};
    Fault fault = read_cell_header(stream, &cell);
    if (fault == Fault::none) {
        const Encoder encoder = form == OutputForm::text  ? encoder_of(&text)
                                : form == OutputForm::pam ? encoder_of(&pam)
                                                          : encoder_of(&raw);
        start_cell_rows(&reader, stream, cell, !ignore);
        fault = render_cell(&reader, palette, encoder, out.stream);
    }
    std::fclose(stream);
    return Rendered{fault != Fault::none, release_output(&out)};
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
    expect(raw.failed == text.failed);
    const size_t raw_start = header_end(raw.out);
    const size_t text_start = header_end(text.out);
    expect((raw_start == std::string::npos) == (text_start == std::string::npos));
    if (raw_start == std::string::npos) {
        expect(raw.failed && raw.out.empty() && text.out.empty());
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
    if (raw.failed)
        return;
    // A whole picture: every sample of the size line, in both forms.
    const size_t size_line = raw.out.rfind('\n', raw_start - 6) + 1;
    long width = 0;
    long height = 0;
    expect(std::sscanf(raw.out.c_str() + size_line, "%ld %ld", &width, &height) == 2);
    expect(raw.out.size() - raw_start == static_cast<size_t>(3 * width * height));
    expect(sample == raw.out.size());
}

// Where a PAM's samples start: after "ENDHDR\n"; npos when it stops before.
size_t pam_start(const std::string& pam)
{
    const size_t at = pam.find("ENDHDR\n");
    return at == std::string::npos ? at : at + 7;
}

void compare_pam(const Rendered& raw, const Rendered& pam, bool color_cell)
{
    expect(raw.failed == pam.failed);
    const size_t raw_start = header_end(raw.out);
    const size_t start = pam_start(pam.out);
    expect((raw_start == std::string::npos) == (start == std::string::npos));
    if (start == std::string::npos)
        return;
    // The same comment lines, then the same size.
    const size_t size_line = raw.out.rfind('\n', raw_start - 6) + 1;
    const size_t width_line = pam.out.find("WIDTH ");
    expect(pam.out.compare(0, 3, "P7\n") == 0 && width_line != std::string::npos);
    expect(raw.out.compare(3, size_line - 3, pam.out, 3, width_line - 3) == 0);
    long width = 0;
    long height = 0;
    expect(std::sscanf(raw.out.c_str() + size_line, "%ld %ld", &width, &height) == 2);
    char lines[160];
    std::snprintf(lines, sizeof lines,
                  "WIDTH %ld\nHEIGHT %ld\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", width,
                  height);
    expect(pam.out.compare(width_line, std::strlen(lines), lines) == 0);
    const size_t pixels = (raw.out.size() - raw_start) / 3;
    expect(pam.out.size() - start == 4 * pixels);
    for (size_t i = 0; i < pixels; ++i) {
        const char* rgb = raw.out.data() + raw_start + 3 * i;
        const char* rgba = pam.out.data() + start + 4 * i;
        expect(std::memcmp(rgb, rgba, 3) == 0);
        const uint8_t alpha = static_cast<uint8_t>(rgba[3]);
        expect(color_cell || alpha == 0 || alpha == 255);
    }
}

bool is_color_cell(const uint8_t* data, size_t size)
{
    return size >= 32 && std::memcmp(data, "KiSS", 4) == 0 && data[5] == 32;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (int i = 0; i < palette_size; ++i)
        palette.entries[i] = Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                 static_cast<uint8_t>(i * 7)};
    palette.count = palette_size;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Rendered raw = render(data, size, OutputForm::raw, true, 16);
    compare_forms(raw, render(data, size, OutputForm::text, true, 16));
    compare_pam(raw, render(data, size, OutputForm::pam, true, 16), is_color_cell(data, size));
    if (margin_pixels(data, size) > most_margin_pixels)
        return 0;
    // More comment lines claimed than the table has.
    compare_forms(render(data, size, OutputForm::raw, false, 65535),
                  render(data, size, OutputForm::text, false, 65535));
    return 0;
}
