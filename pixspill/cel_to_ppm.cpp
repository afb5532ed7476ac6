#include "cel_to_ppm.h"

#include <cstring>

#include "kiss_header.h"
#include "le16.h"
#include "palette.h"
#include "report.h"
#include "settings.h"
#include "stream_io.h"

namespace {

constexpr long max_row = 65535;  // the widest row a 16-bit width allows

// One cell row: packed bytes, then indices in place; or 32-bit pixels, then output bytes in
// place.
uint8_t row_buffer[4 * max_row];
const uint8_t zero_row[max_row] = {};

// Raw output (P6 and PAM): indices become bytes in chunks, 3 or 4 a pixel; spare bytes let
// each pixel be stored as 4 bytes and each pair of 4-bit pixels as 8.
constexpr long raw_chunk = 16384;
uint8_t raw_buffer[4 * raw_chunk + 8];
uint32_t raw_entry[palette_size];  // entry k's red, green, blue and a spare byte, in memory order
uint32_t pam_entry[palette_size];  // entry k's red, green, blue and alpha, in memory order
uint64_t pair_entry[256];          // a packed 4-bit byte's two pixels, in memory order
uint64_t pam_pair_entry[256];      // the same with alpha

// Text output: each entry's "R G B " is made once; lines collect in a block that is written
// whenever a line ends near its end. text_length is the length of the unfinished line.
//
// Text lines are at most 68 characters long. A line ends after the pixel that brings it to
// text_line_end characters or more: before that pixel it holds at most 57, and a pixel adds at
// most 12 ("255 255 255 "), whose space becomes the newline.
constexpr int longest_text_line = 68;
constexpr int text_line_end = 58;
constexpr int longest_pixel_text = 12;
static_assert(text_line_end - 1 + longest_pixel_text - 1 <= longest_text_line,
              "a text line stays within 68 characters");
// Each pixel's text is copied whole: its characters, the nul of snprintf and spare bytes.
constexpr int entry_text_size = 16;
static_assert(longest_pixel_text + 1 <= entry_text_size, "every pixel's text fits its entry");
// The block is written at the first line end that leaves fewer than text_block_slack bytes of
// it, so a line starts with more than that left, and the same slack past the end: room for the
// longest line, whose last pixel's whole copy starts at most 57 bytes into it.
constexpr long text_block_size = 65536;
constexpr long text_block_slack = 64;
static_assert(text_line_end - 1 + entry_text_size <= 2 * text_block_slack,
              "the line in progress when the block fills fits the slack");
char text_block[text_block_size + text_block_slack];
long text_used = 0;
long text_length = 0;
char entry_text[palette_size][entry_text_size];
uint8_t entry_text_length[palette_size];

// A pair table entry: the two pixels of packed byte k, size bytes each, from entries.
uint64_t pair_of(const uint32_t* entries, int k, int size)
{
    uint8_t two[12] = {};
    std::memcpy(two, &entries[k >> 4], 4);
    std::memcpy(two + size, &entries[k & 0x0F], 4);
    uint64_t pair = 0;
    std::memcpy(&pair, two, sizeof pair);
    return pair;
}

// Fills the output tables from the palette, for a 32-bit cell when color_cel. Pixel value 0 is
// transparent in every cell.
void prepare_entries(bool color_cel)
{
    for (int k = 0; k < palette_size; ++k) {
        const Rgb& c = palette[k];
        uint8_t bytes[4] = {c.red, c.green, c.blue, 0};
        std::memcpy(&raw_entry[k], bytes, sizeof bytes);
        bytes[3] = k == 0 ? 0 : 255;
        std::memcpy(&pam_entry[k], bytes, sizeof bytes);
        const int n =
            std::snprintf(entry_text[k], sizeof entry_text[k], "%d %d %d ", c.red, c.green, c.blue);
        entry_text_length[k] = static_cast<uint8_t>(n);
    }
    for (int k = 0; k < 256; ++k) {
        pair_entry[k] = pair_of(raw_entry, k, 3);
        pam_pair_entry[k] = pair_of(pam_entry, k, 4);
    }
    // A 32-bit cell has no palette: its margin, the only use of entry 0, is black.
    if (color_cel) {
        raw_entry[0] = 0;
        pam_entry[0] = 0;
        entry_text_length[0] = static_cast<uint8_t>(
            std::snprintf(entry_text[0], sizeof entry_text[0], "%d %d %d ", 0, 0, 0));
    }
}

int write_text_block()
{
    const size_t n = static_cast<size_t>(text_used);
    text_used = 0;
    return std::fwrite(text_block, 1, n, stdout) == n ? 0 : 1;
}

int write_raw_chunk(const uint8_t* end)
{
    const size_t size = static_cast<size_t>(end - raw_buffer);
    return std::fwrite(raw_buffer, 1, size, stdout) == size ? 0 : 1;
}

// P6 output of n pixels given as indices, 3 bytes each (each entry is copied whole, its spare
// byte overwritten by the next); 0, or 1 on a failed write.
int put_raw_pixels(const uint8_t* indices, long n)
{
    while (n > 0) {
        const long part = n < raw_chunk ? n : raw_chunk;
        uint8_t* out = raw_buffer;
        long i = 0;
        for (; i + 4 <= part; i += 4, out += 12) {
            std::memcpy(out, &raw_entry[indices[i]], 4);
            std::memcpy(out + 3, &raw_entry[indices[i + 1]], 4);
            std::memcpy(out + 6, &raw_entry[indices[i + 2]], 4);
            std::memcpy(out + 9, &raw_entry[indices[i + 3]], 4);
        }
        for (; i < part; ++i, out += 3)
            std::memcpy(out, &raw_entry[indices[i]], 4);
        if (write_raw_chunk(out) != 0)
            return 1;
        indices += part;
        n -= part;
    }
    return 0;
}

// PAM output of n pixels given as indices, 4 bytes each; 0, or 1 on a failed write. A plain
// loop: unrolled as for P6, its stores, which do not overlap, are made into vectors of entries
// gathered through the stack, at three times the time.
int put_pam_pixels(const uint8_t* indices, long n)
{
    while (n > 0) {
        const long part = n < raw_chunk ? n : raw_chunk;
        for (long i = 0; i < part; ++i) {
            const uint32_t entry = pam_entry[indices[i]];
            std::memcpy(raw_buffer + 4 * i, &entry, 4);
        }
        if (write_raw_chunk(raw_buffer + 4 * part) != 0)
            return 1;
        indices += part;
        n -= part;
    }
    return 0;
}

// Raw output of n 4-bit pixels straight from their packed bytes, a byte's two pixels at once
// from pairs; the same bytes as unpack_nibbles and put_pixels give. 0, or 1 on a failed write.
template <long size>
int put_packed_raw_pixels(const uint32_t* entries, const uint64_t* pairs, const uint8_t* packed,
                          long n)
{
    // Chunks of an even number of pixels, so each starts at a whole byte.
    for (long j = 0; j < n; j += raw_chunk) {
        const long part = n - j < raw_chunk ? n - j : raw_chunk;
        const uint8_t* in = packed + j / 2;
        uint8_t* out = raw_buffer;
        long i = 0;
        for (; i + 2 <= part; i += 2, out += 2 * size)
            std::memcpy(out, &pairs[in[i / 2]], 8);
        if (i < part) {
            std::memcpy(out, &entries[in[i / 2] >> 4], 4);
            out += size;
        }
        if (write_raw_chunk(out) != 0)
            return 1;
    }
    return 0;
}

// Adds one pixel's text of length characters, copied whole as entry_text_size bytes, and ends
// the line when it is long enough; 0, or 1 when the full block fails to write.
int put_pixel_text(const char* text, int length)
{
    std::memcpy(text_block + text_used, text, entry_text_size);
    text_used += length;
    text_length += length;
    if (text_length >= text_line_end) {
        text_block[text_used - 1] = '\n';
        text_length = 0;
        if (text_used >= text_block_size - text_block_slack && write_text_block() != 0)
            return 1;
    }
    return 0;
}

int put_text_pixels(const uint8_t* indices, long n)
{
    for (long i = 0; i < n; ++i)
        if (put_pixel_text(entry_text[indices[i]], entry_text_length[indices[i]]) != 0)
            return 1;
    return 0;
}

// A 32-bit row of n pixels (blue, green, red, alpha) at the start of the row buffer in the
// current output form: colours as stored, alpha as stored in a PAM. 0, or 1 on a failed write.
int put_cel32_row(long n)
{
    uint8_t* row = row_buffer;
    if (output_form == OutputForm::text) {
        char text[entry_text_size];
        for (long i = 0; i < n; ++i, row += 4) {
            const int length =
                std::snprintf(text, sizeof text, "%d %d %d ", row[2], row[1], row[0]);
            if (put_pixel_text(text, length) != 0)
                return 1;
        }
        return 0;
    }
    // In chunks through the raw buffer, the loops apart for each form so that they vectorize.
    const bool pam = output_form == OutputForm::pam;
    for (long j = 0; j < n; j += raw_chunk) {
        const long part = n - j < raw_chunk ? n - j : raw_chunk;
        const uint8_t* in = row + 4 * j;
        if (pam) {
            for (long i = 0; i < part; ++i) {
                raw_buffer[4 * i] = in[4 * i + 2];
                raw_buffer[4 * i + 1] = in[4 * i + 1];
                raw_buffer[4 * i + 2] = in[4 * i];
                raw_buffer[4 * i + 3] = in[4 * i + 3];
            }
        } else {
            for (long i = 0; i < part; ++i) {
                raw_buffer[3 * i] = in[4 * i + 2];
                raw_buffer[3 * i + 1] = in[4 * i + 1];
                raw_buffer[3 * i + 2] = in[4 * i];
            }
        }
        if (write_raw_chunk(raw_buffer + (pam ? 4 : 3) * part) != 0)
            return 1;
    }
    return 0;
}

// Writes the finished text lines the block holds and keeps the unfinished one, so a picture
// cut short by its cell keeps every line that was complete; 0, or 1 on a failed write.
int write_finished_lines()
{
    const long finished = text_used - text_length;
    if (output_form != OutputForm::text || finished <= 0)
        return 0;
    const int failed = std::fwrite(text_block, 1, static_cast<size_t>(finished), stdout) !=
                       static_cast<size_t>(finished);
    std::memmove(text_block, text_block + finished, static_cast<size_t>(text_length));
    text_used = text_length;
    return failed;
}

// Turns the packed 4-bit row at the start of buffer into n one-byte indices in place, from
// the last packed byte down, so that no packed byte is overwritten before it is read.
void unpack_nibbles(uint8_t* buffer, int n)
{
    for (long i = (n + 1) / 2 - 1; i >= 0; --i) {
        const uint8_t packed = buffer[i];
        buffer[2 * i] = static_cast<uint8_t>(packed >> 4);
        buffer[2 * i + 1] = static_cast<uint8_t>(packed & 0x0F);
    }
}

// Writes n pixels given as palette indices in the current output form; 0, or 1 on a failed write.
int put_pixels(const uint8_t* indices, long n)
{
    switch (output_form) {
    case OutputForm::raw:
        return put_raw_pixels(indices, n);
    case OutputForm::pam:
        return put_pam_pixels(indices, n);
    case OutputForm::text:
        break;
    }
    return put_text_pixels(indices, n);
}

// put_pixels for a packed 4-bit row in a raw form; 0, or 1 on a failed write.
int put_packed_pixels(const uint8_t* packed, long n)
{
    if (output_form == OutputForm::pam)
        return put_packed_raw_pixels<4>(pam_entry, pam_pair_entry, packed, n);
    return put_packed_raw_pixels<3>(raw_entry, pair_entry, packed, n);
}

// Ends text output with its pending line; 0, or 1 on a failed write.
int flush_text_line()
{
    if (output_form != OutputForm::text)
        return 0;
    if (text_length != 0) {
        text_block[text_used - 1] = '\n';
        text_length = 0;
    }
    return write_text_block();
}

// The palette as comment lines of the PPM header, "# color:<i> <red> <green> <blue>", one for
// each entry of the first group only (colors_per_group of the colour file, at most the whole
// table), which pixfold reads back as colour hints. Consumes nothing; standard output errors
// show at the final flush.
void print_palette_comments()
{
    const int count = colors_per_group < palette_size ? colors_per_group : palette_size;
    for (int i = 0; i < count; ++i)
        std::printf("# color:%d %d %d %d\n", i, palette[i].red, palette[i].green, palette[i].blue);
}

// The header of the output form: the format line, the palette comment lines, then the size
// and maxval lines of a PPM or the header lines of a PAM. Consumes nothing; standard output
// errors show at the final flush.
void print_header(long width, long height, bool palette)
{
    const char* format = output_form == OutputForm::pam   ? "P7"
                         : output_form == OutputForm::raw ? "P6"
                                                          : "P3";
    std::printf("%s\n", format);
    if (palette && palette_comments)
        print_palette_comments();
    if (output_form == OutputForm::pam)
        std::printf("WIDTH %ld\nHEIGHT %ld\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                    width, height);
    else
        std::printf("%ld %ld\n%d\n", width, height, 255);
}

// n pixels of colour 0, in pieces that the zero row holds.
int put_zero_pixels(long n)
{
    while (n > 0) {
        const long part = n < max_row ? n : max_row;
        if (put_pixels(zero_row, part) != 0)
            return 1;
        n -= part;
    }
    return 0;
}

// Reads one packed cell row into the row buffer. Fails with "pixel read error!" when the row
// does not arrive whole, after writing the text lines that are complete.
int read_cel_row(FILE* stream, size_t row_bytes)
{
    if (read_block(row_buffer, row_bytes, stream) == row_bytes)
        return 0;
    write_finished_lines();
    report_error("pixel read error!");
    return 1;
}

}  // namespace

// Fails with "cell header error!" (unless quiet) on a short start or a palette cell of a depth
// other than 4 and 8, and silently on a short headered layout, a file mark other than 32 and
// 33, or mark 33 on a depth other than 32.
int read_cel_header(FILE* stream, CelHeader* cel, bool quiet)
{
    uint8_t bytes[kiss_header_size];
    if (read_block(bytes, kiss_magic_size, stream) != kiss_magic_size) {
        if (!quiet)
            report_error("cell header error!");
        return 1;
    }
    if (!has_kiss_magic(bytes)) {
        // Headerless: width and height, then 4-bit rows.
        *cel = CelHeader{4, get_le16(bytes), get_le16(bytes + 2), 0, 0};
        return 0;
    }
    KissHeader header{};
    if (read_kiss_header_rest(stream, bytes, &header) != 0)
        return 1;
    const bool color_cel = header.bits == 32;
    if (header.mark != cel_file_mark && !(header.mark == cel32_file_mark && color_cel))
        return 1;
    *cel = CelHeader{header.bits, header.width, header.height, header.x_offset, header.y_offset};
    if (cel->bits != 4 && cel->bits != 8 && !color_cel) {
        if (!quiet)
            report_error("cell header error!");
        return 1;
    }
    return 0;
}

int convert_cel_to_ppm(FILE* stream)
{
    CelHeader cel{};
    if (read_cel_header(stream, &cel, false) != 0)
        return 1;
    return convert_cel_body(stream, cel);
}

// Consumes the cell; writes the PPM to standard output. Fails on a bad header, a short row,
// or output that standard output does not take whole (checked up to the final flush).
int convert_cel_body(FILE* stream, const CelHeader& cel)
{
    const bool color_cel = cel.bits == 32;
    const long picture_width = ignore_offsets ? cel.width : cel.x_offset + cel.width;
    const long picture_height = ignore_offsets ? cel.height : cel.y_offset + cel.height;
    print_header(picture_width, picture_height, !color_cel);
    prepare_entries(color_cel);

    // The first row is read before the top margin is written, so that a cell claiming a large
    // offset over missing pixels fails at once instead of after the whole margin.
    const size_t row_bytes = static_cast<size_t>((cel.bits * cel.width + 7) / 8);
    if (cel.height > 0 && read_cel_row(stream, row_bytes) != 0)
        return 1;
    if (!ignore_offsets) {
        for (long y = 0; y < cel.y_offset; ++y) {
            if (put_zero_pixels(cel.x_offset + cel.width) != 0) {
                report_error("yofs pixel write error!");
                return 1;
            }
        }
    }
    // Raw 4-bit rows are translated from their packed bytes, two pixels at a time.
    const bool packed_raw = cel.bits < 8 && output_form != OutputForm::text;
    for (long y = 0; y < cel.height; ++y) {
        if (y > 0 && read_cel_row(stream, row_bytes) != 0)
            return 1;
        if (cel.bits < 8 && !packed_raw)
            unpack_nibbles(row_buffer, static_cast<int>(cel.width));
        if (!ignore_offsets && put_zero_pixels(cel.x_offset) != 0) {
            report_error("xofs pixel write error!");
            return 1;
        }
        const int failed = color_cel    ? put_cel32_row(cel.width)
                           : packed_raw ? put_packed_pixels(row_buffer, cel.width)
                                        : put_pixels(row_buffer, cel.width);
        if (failed != 0) {
            report_error("pixel write error!");
            return 1;
        }
    }
    if (flush_text_line() != 0)
        return 1;
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

void reset_renderer()
{
    text_used = 0;
    text_length = 0;
}
