// Cells as pixspill decodes them: both layouts, 4 and 8 bits, offsets as a margin of colour 0,
// cells far wider than a screen, and every way a cell fails.
#include <gtest/gtest.h>

#include "pixspill_fixtures.h"

using namespace spill;

namespace {

// Feeds pixspill cells built byte by byte and compares its standard output, error text and exit
// status with expected ones. A table row gives a name, extra options, the cell's bytes, the
// output, the errors and the status; the table's colour file, col.kcf, holds four_colors. Expected
// pictures are lists of colour indices, which this function turns into a P6 head and raw pixels.
// It does not check the list against the size, so a picture that breaks off is expressed by the
// full size with fewer indices.
std::string p6(long width, long height, const std::vector<int>& indices)
{
    return ppm_head("P6", four_colors, width, height) + raw_pixels(four_colors, indices);
}

// Rows of 4-bit cells start on a whole byte, high half first: a row 5 wide takes 3 bytes, and 12
// 30 1F gives 1, 2, 3, 0, 1 with the F unused. Offsets enlarge the picture: 2 x 2 at (1, 1)
// becomes 3 x 3, with 0, 0, 0 above and a 0 before each row. With -i the margin goes and the size
// is the cell's own.
TEST(PixspillCell, LayoutsDepthsAndOffsets)
{
    // Index 2 of four_colors is black, which is why the cases with indices past the loaded entries
    // expect 2. Zero sizes are valid input: they end with status 0 and leave just the head and
    // whatever margin the offsets make.
    run_cases({
        cell_case("headerless 3 x 1: the last half-byte is no pixel", {},
                  bytes({3, 0, 1, 0, 0x12, 0x30}), p6(3, 1, {1, 2, 3}), "", 0),
        cell_case("headerless, odd width, two rows", {},
                  le16(5) + le16(2) + bytes({0x12, 0x30, 0x1F, 0x33, 0x22, 0x1F}),
                  p6(5, 2, {1, 2, 3, 0, 1, 3, 3, 2, 2, 1}), "", 0),
        cell_case("headerless ignores -i", {"-i"}, bytes({3, 0, 1, 0, 0x12, 0x30}),
                  p6(3, 1, {1, 2, 3}), "", 0),
        cell_case("headered 4-bit, odd width", {},
                  cel_header(4, 3, 2, 0, 0) + bytes({0x31, 0x2F, 0x01, 0x3F}),
                  p6(3, 2, {3, 1, 2, 0, 1, 3}), "", 0),
        cell_case("headered 8-bit", {}, cel_header(8, 3, 1, 0, 0) + bytes({3, 2, 1}),
                  p6(3, 1, {3, 2, 1}), "", 0),
        cell_case("8-bit 2 x 2 at (1, 1): first row and column are colour 0", {},
                  cel_header(8, 2, 2, 1, 1) + bytes({1, 2, 3, 1}),
                  p6(3, 3, {0, 0, 0, 0, 1, 2, 0, 3, 1}), "", 0),
        cell_case("8-bit 2 x 2 at (1, 1) with -i", {"-i"},
                  cel_header(8, 2, 2, 1, 1) + bytes({1, 2, 3, 1}), p6(2, 2, {1, 2, 3, 1}), "", 0),
        cell_case("4-bit 3 x 1 at (2, 1)", {}, cel_header(4, 3, 1, 2, 1) + bytes({0x13, 0x2F}),
                  p6(5, 2, {0, 0, 0, 0, 0, 0, 0, 1, 3, 2}), "", 0),
        cell_case("x offset only", {}, cel_header(8, 1, 2, 2, 0) + bytes({1, 3}),
                  p6(3, 2, {0, 0, 1, 0, 0, 3}), "", 0),
        cell_case("y offset only", {}, cel_header(8, 2, 1, 0, 2) + bytes({1, 3}),
                  p6(2, 3, {0, 0, 0, 0, 1, 3}), "", 0),
        cell_case("height 0 writes the margin rows only", {}, cel_header(8, 2, 0, 1, 2),
                  p6(3, 2, {0, 0, 0, 0, 0, 0}), "", 0),
        cell_case("height 0 with -i writes the header only", {"-i"}, cel_header(8, 2, 0, 1, 2),
                  p6(2, 0, {}), "", 0),
        cell_case("width 0 leaves the left margin", {}, cel_header(4, 0, 3, 2, 0),
                  p6(2, 3, {0, 0, 0, 0, 0, 0}), "", 0),
        cell_case("headerless 0 x 0", {}, bytes({0, 0, 0, 0}), p6(0, 0, {}), "", 0),
        cell_case("indices past the loaded entries are black", {},
                  cel_header(8, 3, 1, 0, 0) + bytes({4, 128, 255}), p6(3, 1, {2, 2, 2}), "", 0),
        cell_case("4-bit indices past the loaded entries are black", {}, bytes({2, 0, 1, 0, 0x4F}),
                  p6(2, 1, {2, 2}), "", 0),
        cell_case("bytes after the last row are not read", {},
                  cel_header(8, 1, 1, 0, 0) + "\x01garbage", p6(1, 1, {1}), "", 0),
        cell_case("reserved header bytes are not read", {},
                  "KiSS" + bytes({32, 8, 0xAA, 0xBB}) + le16(1) + le16(1) + le16(0) + le16(0) +
                      std::string(16, '\xEE') + "\x03",
                  p6(1, 1, {3}), "", 0),
    }, {{"col.kcf", kcf24(four_colors)}});
}

// Every failure ends in convert_error and status 255; what differs is the message before it and
// how much output is already out. Faults found in the header leave standard output empty, while a
// short row comes after the head has been written.
TEST(PixspillCell, Failures)
{
    // Not every bad header gets this line: one cut to 31 bytes and one with the colour file's mark
    // expect convert_error alone.
    const std::string header_error = message("cell header error!");
    // For the short second row, 2 x 2 at (1, 1) has 3 of its 4 pixel bytes, so the margin row 0,
    // 0, 0 and the row 0, 1, 2 come out, 6 of the 9 pixels the head announces. In the text case 6
    // white pixels make 18 numbers; 15 fill a line and are kept, and the last 3 are lost with the
    // unfinished line.
    run_cases({
        cell_case("empty", {}, "", "", header_error + convert_error, 255),
        cell_case("three bytes", {}, bytes({3, 0, 1}), "", header_error + convert_error, 255),
        cell_case("headered, 31 bytes", {}, cel_header(8, 1, 1, 0, 0).substr(0, 31), "",
                  convert_error, 255),
        cell_case("colour file mark", {}, cel_header(8, 1, 1, 0, 0, 16) + "\x01", "",
                  convert_error, 255),
        cell_case("1 bit per pixel", {}, cel_header(1, 8, 1, 0, 0) + "\xFF", "",
                  header_error + convert_error, 255),
        cell_case("2 bits per pixel", {}, cel_header(2, 4, 1, 0, 0) + "\xFF", "",
                  header_error + convert_error, 255),
        cell_case("7 bits per pixel", {}, cel_header(7, 1, 1, 0, 0) + "\x01", "",
                  header_error + convert_error, 255),
        cell_case("16 bits per pixel", {}, cel_header(16, 1, 1, 0, 0) + bytes({1, 0}), "",
                  header_error + convert_error, 255),
        cell_case("0 bits per pixel", {}, cel_header(0, 1, 1, 0, 0), "",
                  header_error + convert_error, 255),
        cell_case("0 bits per pixel with -i", {"-i"}, cel_header(0, 0, 0, 0, 0), "",
                  header_error + convert_error, 255),
        cell_case("255 bits per pixel", {}, cel_header(255, 1, 1, 0, 0) + std::string(32, '\x01'),
                  "", header_error + convert_error, 255),
        // The header and the rows before the short one stay on standard output.
        cell_case("second row short", {}, cel_header(8, 2, 2, 1, 1) + bytes({1, 2, 3}),
                  p6(3, 3, {0, 0, 0, 0, 1, 2}), message("pixel read error!") + convert_error,
                  255),
        cell_case("headerless, no rows", {}, bytes({3, 0, 1, 0}), p6(3, 1, {}),
                  message("pixel read error!") + convert_error, 255),
        cell_case("4-bit odd width misses its last byte", {},
                  cel_header(4, 3, 1, 0, 0) + bytes({0x12}), p6(3, 1, {}),
                  message("pixel read error!") + convert_error, 255),
        // Text output keeps its finished lines; the unfinished one is not written.
        cell_case("text output, second row short", {"-a"},
                  cel_header(8, 6, 2, 0, 0) + std::string(6, '\x01') + bytes({1}),
                  ppm_head("P3", four_colors, 6, 2) +
                      "255 255 255 255 255 255 255 255 255 255 255 255 255 255 255\n",
                  message("pixel read error!") + convert_error, 255),
        cell_case("text output, first row short", {"-a"}, cel_header(8, 1, 2, 0, 0),
                  ppm_head("P3", four_colors, 1, 2), message("pixel read error!") + convert_error,
                  255),
    }, {{"col.kcf", kcf24(four_colors)}});
}

// A file that cannot be opened is reported by name and without the convert_error line that follows
// a cell which opens but fails to decode.
TEST(PixspillCell, MissingCellIsAnOpenError)
{
    TempFolder folder;
    folder.write("col.kcf", kcf24(four_colors));
    expect_run(run_spill(folder, {"none.cel"}), "", message("``none.cel'' open error!"), 255);
    // With -v the two file names go to standard error ahead of the failure, so standard output
    // stays empty here too.
    expect_run(run_spill(folder, {"-v", "none.cel"}), "",
               "color file: col.kcf\ncell file: none.cel\n" + message("``none.cel'' open error!"),
               255);
}

// Counts through the four colours, so a dropped, doubled or shifted pixel in a long row changes
// those after it: 5 wide from 2 gives 2, 3, 0, 1, 2. The start must not be negative, or the
// remainder could be a negative index.
std::vector<int> row_indices(long width, int start)
{
    std::vector<int> indices;
    for (long x = 0; x < width; ++x)
        indices.push_back(static_cast<int>((start + x) % 4));
    return indices;
}

// A row of indices k % 4 from a given start, as 8-bit or 4-bit cell bytes; an odd 4-bit row's
// spare half-byte goes on counting, so it is no 0 that would pass unnoticed.
std::string row_bytes(int bits, long width, int start)
{
    if (bits == 8)
        return indices8(row_indices(width, start));
    // Rounds an odd width up to fill the last byte: 1301 from 2 is packed as 1302 indices, the
    // last being (2 + 1301) % 4 = 3. The expected picture uses row_indices with the true width, so
    // that extra one must not appear in the output.
    return indices4(row_indices(width + width % 2, start));
}

// Pixels left free by an offset are drawn in colour 0, so a margin is n zeros; n counts pixels
// across rows and must not be negative.
std::vector<int> margin(long n)
{
    return std::vector<int>(static_cast<size_t>(n), 0);
}

// Joins rows and margins in reading order. The left side is taken by value, so appending to it
// leaves the caller's list as it was.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// No width, offset or sum of them up to 2 x 65535 is too large; sizes are written as they are.
TEST(PixspillCell, WideCellsAndOffsetsRenderWhole)
{
    // The sizes pass what 16 bits hold: 65000 + 600 = 65600 would wrap to 64, and 65535 + 65535
    // makes 131070. In that widest case the picture has 3 rows, so the zeros are two whole margin
    // rows plus the 65535 before the only cell row. The two rows 1300 wide start at 0 and 1, since
    // 1300 is a multiple of 4 and equal starts would make them identical.
    run_cases({
        cell_case("8-bit, 1300 wide", {},
                  cel_header(8, 1300, 2, 0, 0) + row_bytes(8, 1300, 0) + row_bytes(8, 1300, 1),
                  p6(1300, 2, row_indices(1300, 0) + row_indices(1300, 1)), "", 0),
        cell_case("4-bit, 1301 wide", {}, cel_header(4, 1301, 1, 0, 0) + row_bytes(4, 1301, 2),
                  p6(1301, 1, row_indices(1301, 2)), "", 0),
        cell_case("headerless, 1281 wide", {}, le16(1281) + le16(1) + row_bytes(4, 1281, 3),
                  p6(1281, 1, row_indices(1281, 3)), "", 0),
        cell_case("8-bit, 65535 wide", {}, cel_header(8, 65535, 1, 0, 0) + row_bytes(8, 65535, 1),
                  p6(65535, 1, row_indices(65535, 1)), "", 0),
        cell_case("4-bit, 65535 wide", {}, cel_header(4, 65535, 1, 0, 0) + row_bytes(4, 65535, 1),
                  p6(65535, 1, row_indices(65535, 1)), "", 0),
        cell_case("x offset 1200 + width 100", {},
                  cel_header(8, 100, 1, 1200, 0) + row_bytes(8, 100, 0),
                  p6(1300, 1, margin(1200) + row_indices(100, 0)), "", 0),
        cell_case("x offset 65000 + width 600 is written as 65600", {},
                  cel_header(8, 600, 1, 65000, 0) + row_bytes(8, 600, 1),
                  p6(65600, 1, margin(65000) + row_indices(600, 1)), "", 0),
        cell_case("both at 65535, with margin rows", {},
                  cel_header(4, 65535, 1, 65535, 2) + row_bytes(4, 65535, 3),
                  p6(131070, 3, margin(2 * 131070 + 65535) + row_indices(65535, 3)), "", 0),
        cell_case("x offset 65000 + width 600 with -i", {"-i"},
                  cel_header(8, 600, 1, 65000, 0) + row_bytes(8, 600, 1),
                  p6(600, 1, row_indices(600, 1)), "", 0),
    }, {{"col.kcf", kcf24(four_colors)}});
}

}  // namespace
