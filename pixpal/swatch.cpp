/*
 * Draws the colour groups of a palette file as one tall picture, holding no more than one group
 * and one row of pixels at a time. write_swatch gets the dimensions from swatch_size, which
 * refuses before a byte is written, then reads group after group. For each band of sixteen entries
 * fill_row builds the pixel rows, which go straight to the one shared writer. The row, the colours
 * and the writer are static, so one swatch must end before another starts.
 */
#include "pixpal/swatch.h"

#include <cstring>

#include "common/stream_io.h"
#include "png/png_writer.h"

namespace {

constexpr int squares_a_row = 16;
constexpr long png_most_side = 65535;

// Rounds up, so a part-filled row counts: 17 colours give (17 + 15) / 16 = 2 rows. No colours give
// 0, which swatch_size turns into Fault::no_colors.
long rows_of_group(const PalInput& input)
{
    return (input.reader.layout.colors_per_group + squares_a_row - 1) / squares_a_row;
}

// One row of pixels of the swatch: 16 squares of up to swatch_most_size pixels, RGBA.
struct SwatchRow {
    uint8_t pixels[static_cast<size_t>(squares_a_row) * swatch_most_size * 4];
};

// Fills the pixel row y (0 to size - 1) of the squares of entries first to first + 15 of the
// group's n colours.
void fill_row(const Rgb* colors, int n, int first, int size, int y, SwatchRow* row)
{
    // At least 1, as x and y are divided by it and a size below 4 would give 0. At size 16 a check
    // is 4 pixels: in row 0, pixels 4 to 7 of entry 0 are clear.
    const int check = size / 4 > 0 ? size / 4 : 1;
    std::memset(row->pixels, 0, sizeof row->pixels);
    for (int square = 0; square < squares_a_row && first + square < n; ++square) {
        const int entry = first + square;
        const Rgb& c = colors[entry];
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &row->pixels[4 * (static_cast<size_t>(square) * size + x)];
            const bool clear = entry == 0 && ((x / check + y / check) % 2 == 1);
            p[0] = c.red;
            p[1] = c.green;
            p[2] = c.blue;
            p[3] = clear ? 0 : 255;
        }
    }
}

}  // namespace

Fault swatch_size(const PalInput& input, int size, long* width, long* height, PalFailure* failure)
{
    const ColorFileLayout& layout = input.reader.layout;
    *width = static_cast<long>(squares_a_row) * size;
    // Multiplied as long long, since long may have 32 bits and the product is compared with the
    // limit only afterwards.
    const long long tall = static_cast<long long>(rows_of_group(input)) * layout.groups * size;
    if (tall == 0 || tall > png_most_side) {
        const Fault fault = tall == 0 ? Fault::no_colors : Fault::too_large;
        *failure = PalFailure{
            fault, Subject::swatch, input.shown, GplFault::none, 0, static_cast<long>(tall), 0};
        return fault;
    }
    *height = static_cast<long>(tall);
    return Fault::none;
}

// At namespace scope, as it has a destructor (libspng's context): a local static would need
// the C++ runtime library's guard.
PngWriter swatch_writer;

Fault write_swatch(PalInput* input, int size, FILE* out)
{
    long width = 0;
    long height = 0;
    PalFailure failure{};
    if (swatch_size(*input, size, &width, &height, &failure) != Fault::none)
        return failure.fault;
    static SwatchRow row;
    static Rgb colors[palette_size];
    const int n = static_cast<int>(input->reader.layout.colors_per_group);
    if (png_write_start(swatch_writer, out, static_cast<uint32_t>(width),
                        static_cast<uint32_t>(height), PngKind::rgba8, nullptr) != PngFault::none)
        return Fault::write;
    Fault fault = Fault::none;
    for (long g = 0; g < input->reader.layout.groups && fault == Fault::none; ++g) {
        if (read_color_group(&input->reader, n, colors) != Fault::none) {
            fault = Fault::read;
            break;
        }
        for (int first = 0; first < n && fault == Fault::none; first += squares_a_row)
            for (int y = 0; y < size; ++y) {
                fill_row(colors, n, first, size, y, &row);
                if (png_write_row(swatch_writer, row.pixels) != PngFault::none) {
                    fault = Fault::write;
                    break;
                }
            }
    }
    // The writer is ended after a failure too, and the earlier fault is the one returned.
    const PngFault ended = png_write_end(swatch_writer);
    if (fault != Fault::none)
        return fault;
    if (ended != PngFault::none)
        return Fault::write;
    return flush_stream(out);
}
