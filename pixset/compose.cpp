/*
 * Paints one page of a set into an RGB buffer in memory, back to front, and then sends the
 * finished buffer out through an encoder or as a PNG. compose_page lays the background and walks
 * the cell lines; compose_cell opens each cell and draw_cell clips it to the screen and picks the
 * painter for its pixel form. check_page has to pass first, because compose_page indexes the page
 * and fills the buffer without checking either. The cell reader, colour cache and output row are
 * statics, so two compositions cannot run at once.
 */
#include "pixset/compose.h"

#include <cstring>

#include "pixset/page_colors.h"
#include "png/png_writer.h"

namespace {

// Where a cell's row falls on the screen's row: its columns [from, to) go to screen columns
// from + x on.
struct Placement {
    // May be negative; from is then at least -x, so x + i never falls left of the screen.
    long x;
    long from;
    long to;
};

// The test is on the index, not the colour: value 0 is skipped even when entry 0 is a visible
// colour.
void draw_indices(uint8_t* out, const uint8_t* indices, const Placement& at, const Rgb* entries)
{
    for (long i = at.from; i < at.to; ++i)
        if (const uint8_t value = indices[i])
            std::memcpy(out + 3 * (at.x + i), &entries[value], 3);
}

void draw_packed4(uint8_t* out, const uint8_t* packed, const Placement& at, const Rgb* entries)
{
    for (long i = at.from; i < at.to; ++i) {
        const uint8_t byte = packed[i / 2];
        // The high half of a byte is the left pixel: 0x3A at columns 4 and 5 gives 3, then 10.
        if (const int value = i % 2 ? byte & 0x0F : byte >> 4)
            std::memcpy(out + 3 * (at.x + i), &entries[value], 3);
    }
}

// Straight alpha: each sample c * a + below * (255 - a), over 255, rounded to nearest.
void draw_bgra(uint8_t* out, const uint8_t* pixels, const Placement& at)
{
    for (long i = at.from; i < at.to; ++i) {
        const uint8_t* p = pixels + 4 * i;
        const unsigned alpha = p[3];
        if (alpha == 0)
            continue;
        uint8_t* to = out + 3 * (at.x + i);
        if (alpha == 255) {
            // Cell pixels are stored blue first, the screen red first, hence the crossed indices.
            to[0] = p[2];
            to[1] = p[1];
            to[2] = p[0];
            continue;
        }
        const unsigned rest = 255 - alpha;
        // Adding 127 before the division does the rounding: 200 at alpha 128 over 100 is (25600 +
        // 12700 + 127) / 255 = 150.
        to[0] = static_cast<uint8_t>((p[2] * alpha + to[0] * rest + 127) / 255);
        to[1] = static_cast<uint8_t>((p[1] * alpha + to[1] * rest + 127) / 255);
        to[2] = static_cast<uint8_t>((p[0] * alpha + to[2] * rest + 127) / 255);
    }
}

// Consumes the rows of the cell that reach the screen, drawing what falls on it; the rows
// below the screen are not read. Fault::pixels when a row is cut short.
Fault draw_cell(FILE* in, const CellHeader& cell, long x, long y, const Rgb* entries,
                Screen* screen)
{
    static CellReader reader;
    // With x = -5, a cell 20 wide and a screen 10 wide, from is 5 and to is 15, so cell columns 5
    // to 14 land on screen columns 0 to 9.
    const long from = x < 0 ? -x : 0;
    const long to = x + cell.width > screen->width ? screen->width - x : cell.width;
    // A cell wholly off the screen has none of its rows read, so rows cut short in it go
    // unreported.
    if (from >= to || y >= screen->height || y + cell.height <= 0)
        return Fault::none;
    const Placement at{x, from, to};
    start_cell_rows(&reader, in, cell, false);
    for (long row_y = 0; row_y < cell.height && y + row_y < screen->height; ++row_y) {
        CellRow row{};
        if (next_cell_row(&reader, &row) != Fault::none)
            return Fault::pixels;
        // Rows above the screen are skipped only after being read, since the reader hands rows out
        // in sequence.
        if (y + row_y < 0)
            continue;
        uint8_t* out = screen->rgb + 3 * screen->width * (y + row_y);
        if (row.form == CellPixels::bgra)
            draw_bgra(out, row.pixels, at);
        else if (row.form == CellPixels::packed4)
            draw_packed4(out, row.pixels, at, entries);
        else
            draw_indices(out, row.pixels, at, entries);
    }
    return Fault::none;
}

// Draws the cell of cell line index where its object stands on the page.
Fault compose_cell(const SetConfig& config, const SetFolder& folder, int index, int page,
                   PageColors* colors, Screen* screen, SetFailure* failure)
{
    PageCell placed{};
    Fault fault = open_page_cell(config, folder, index, page, colors, &placed, failure);
    if (fault == Fault::none)
        fault = draw_cell(placed.stream, placed.layout.cell, placed.x, placed.y, placed.entries,
                          screen);
    // Reached after a fault as well; placed starts zeroed, so a stream never opened is null here.
    if (placed.stream)
        std::fclose(placed.stream);
    return fault;
}

}  // namespace

Fault check_page_line(const SetConfig& config, int page, SetFailure* failure)
{
    if (page < 0 || page >= config.page_count) {
        *failure = SetFailure{nullptr, 0, page, 0};
        return Fault::no_page;
    }
    return Fault::none;
}

Fault check_page(const SetConfig& config, int page, SetFailure* failure)
{
    if (const Fault fault = check_page_line(config, page, failure); fault != Fault::none)
        return fault;
    const long width = config.screen_width;
    const long height = config.screen_height;
    // The upper bound also protects write_screen, whose static row holds most_screen_side pixels.
    if (width < 1 || height < 1 || width > most_screen_side || height > most_screen_side) {
        *failure = SetFailure{nullptr, config.screen_line, width, height};
        return Fault::too_large;
    }
    return Fault::none;
}

Fault compose_page(const SetConfig& config, const SetFolder& folder, int page, Screen* screen,
                   SetFailure* failure)
{
    static PageColors colors;
    // The cache outlives the call, and colours loaded for an earlier page may come from another
    // palette group.
    std::memset(colors.loaded, 0, sizeof colors.loaded);
    Rgb background{};
    if (const Fault fault = load_page_background(config, folder, config.pages[page].group, &colors,
                                                 &background, failure);
        fault != Fault::none)
        return fault;
    const long pixels = screen->width * screen->height;
    for (long i = 0; i < pixels; ++i)
        std::memcpy(screen->rgb + 3 * i, &background, 3);

    // Later lines are painted first, so the cell of the earliest line ends up on top.
    for (int i = config.cell_count - 1; i >= 0; --i) {
        const SetCell& cell = config.cells[i];
        if (!cell_shows_on(config, cell, page) || !config.pages[page].positions[cell.object].given)
            continue;
        if (const Fault fault = compose_cell(config, folder, i, page, &colors, screen, failure);
            fault != Fault::none)
            return fault;
    }
    return Fault::none;
}

Fault write_screen(const Screen& screen, const Encoder& encoder, FILE* out)
{
    static uint8_t row[4 * most_screen_side];
    encoder.begin(out, screen.width, screen.height, 32, nullptr);
    for (long y = 0; y < screen.height; ++y) {
        const uint8_t* rgb = screen.rgb + 3 * screen.width * y;
        for (long x = 0; x < screen.width; ++x) {
            row[4 * x] = rgb[3 * x + 2];
            row[4 * x + 1] = rgb[3 * x + 1];
            row[4 * x + 2] = rgb[3 * x];
            // The screen keeps no alpha, so each pixel goes out opaque.
            row[4 * x + 3] = 255;
        }
        // A failed row ends the encoder with stop; end is reached only when every row was taken.
        if (encoder.bgra(0, row, screen.width) != Fault::none) {
            encoder.stop();
            return Fault::write;
        }
    }
    return encoder.end();
}

Fault write_screen_png(const Screen& screen, FILE* out)
{
    PngWriter writer;
    const auto width = static_cast<uint32_t>(screen.width);
    PngFault fault = png_write_start(writer, out, width, static_cast<uint32_t>(screen.height),
                                     PngKind::rgb8, nullptr);
    for (long y = 0; y < screen.height && fault == PngFault::none; ++y)
        fault = png_write_row(writer, screen.rgb + 3 * screen.width * y);
    // Called even after a failed start or row, and its own fault counts too. The flush comes after
    // it, as a write error may show only once buffered bytes leave.
    const PngFault end = png_write_end(writer);
    if (fault != PngFault::none || end != PngFault::none || std::fflush(out) != 0 ||
        std::ferror(out))
        return Fault::write;
    return Fault::none;
}
