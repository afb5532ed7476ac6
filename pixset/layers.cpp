/*
 * Turns one page of a cell set into an OpenRaster file, built whole in memory before the disk is
 * touched. write_page_layers starts the OraWriter, has add_page fill it with a PNG for each placed
 * cell, grouped by object, then a flat background, the merged picture and a thumbnail, and at last
 * hands the finished bytes to write_file_safely. The first Fault stops the steps that follow it,
 * while buffers, streams and the writer are still released. The row buffers, the cell reader and
 * the page colours are static, so two calls must not overlap. cell_layer_name makes the names that
 * layer_cell_line takes apart again.
 */
#include "pixset/layers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/platform.h"
#include "kiss/cell_reader.h"
#include "ora/ora_writer.h"
#include "pixset/page_colors.h"
#include "png/png_writer.h"

namespace {

// A PNG file made in memory: open_memory_writer's buffer (malloc'd) once closed.
struct MemoryFile {
    // Null until a writer fills it, so std::free may be called on a MemoryFile that was never
    // opened.
    char* bytes = nullptr;
    size_t size = 0;
    FILE* stream = nullptr;
};

bool open_memory(MemoryFile& file)
{
    // The stream is given the addresses of bytes and size, so file must stay where it is until
    // close_memory.
    file.stream = open_memory_writer(&file.bytes, &file.size);
    return file.stream != nullptr;
}

// Closes the stream; false when it failed.
bool close_memory(MemoryFile& file)
{
    // The error flag is read before the close, since the stream can't be asked afterwards; the
    // close then runs whatever the flag says.
    const bool failed = std::ferror(file.stream) != 0;
    const bool closed = close_memory_writer(file.stream, &file.bytes, &file.size) == 0;
    file.stream = nullptr;
    return closed && !failed;
}

// One cell's row as RGBA: palette values through entries (0 transparent), 32-bit pixels as
// stored.
void rgba_row(const CellRow& row, const Rgb* entries, uint8_t* out)
{
    for (long i = 0; i < row.n; ++i) {
        uint8_t* to = out + 4 * i;
        // Stored order is blue, green, red, alpha: 10 20 30 255 goes out as 30 20 10 255.
        if (row.form == CellPixels::bgra) {
            const uint8_t* p = row.pixels + 4 * i;
            to[0] = p[2];
            to[1] = p[1];
            to[2] = p[0];
            to[3] = p[3];
            continue;
        }
        const int value = cell_value(row, i);
        // Value 0 never reaches entries, so whatever colour stands at entry 0 doesn't matter.
        if (value == 0) {
            std::memset(to, 0, 4);
        } else {
            // Copies three raw bytes, which relies on Rgb starting with red, green and blue in
            // that order.
            std::memcpy(to, &entries[value], 3);
            to[3] = 255;
        }
    }
}

// Encodes the cell's rows from in as an RGBA PNG into file; a cell of no pixels as one
// transparent pixel. Fault::pixels for a row cut short, Fault::write when the PNG fails.
Fault cell_png(FILE* in, const CellHeader& cell, const Rgb* entries, MemoryFile& file)
{
    static CellReader reader;
    // PNG allows no side of 0, so a cell of 0 by 40 becomes a 1 by 1 picture.
    const bool empty = cell.width < 1 || cell.height < 1;
    const auto width = static_cast<uint32_t>(empty ? 1 : cell.width);
    const auto height = static_cast<uint32_t>(empty ? 1 : cell.height);
    if (!open_memory(file))
        return Fault::write;
    Fault fault = Fault::none;
    {
        // Holds one row of max_cell_width pixels. rgba_row doesn't check the width, so the cell's
        // width must already be within that bound.
        static uint8_t rgba[4 * max_cell_width];
        // The inner block ends the writer's life before close_memory closes the stream it writes
        // to.
        PngWriter writer;
        PngFault written =
            png_write_start(writer, file.stream, width, height, PngKind::rgba8, nullptr);
        if (written == PngFault::none)
            written = png_write_one_filter(writer);
        if (empty) {
            std::memset(rgba, 0, 4);
            if (written == PngFault::none)
                written = png_write_row(writer, rgba);
        } else {
            start_cell_rows(&reader, in, cell, false);
            for (long y = 0; y < cell.height && written == PngFault::none; ++y) {
                CellRow row{};
                if (next_cell_row(&reader, &row) != Fault::none) {
                    fault = Fault::pixels;
                    // Leaves the loop only, so that the writer is still ended and the stream still
                    // closed below.
                    break;
                }
                rgba_row(row, entries, rgba);
                written = png_write_row(writer, rgba);
            }
        }
        // png_write_end stands first in the condition so that it runs even after a failed row. A
        // cell cut short also leaves the PNG short of rows; testing fault last keeps Fault::pixels
        // from being replaced by Fault::write.
        if ((png_write_end(writer) != PngFault::none || written != PngFault::none) &&
            fault == Fault::none)
            fault = Fault::write;
    }
    if (!close_memory(file) && fault == Fault::none)
        fault = Fault::write;
    return fault;
}

// A canvas-sized PNG of one colour: indexed, every pixel entry 1 (entry 0 is the writer's
// transparent one), which encodes far faster than the RGB rows would.
Fault flat_png(long width, long height, Rgb color, MemoryFile& file)
{
    static uint8_t indices[most_screen_side];
    static Rgb palette[palette_size];
    // The palette is static, so entry 1 is set anew on each call; one row of indices then serves
    // for the whole height.
    palette[1] = color;
    std::memset(indices, 1, static_cast<size_t>(width));
    if (!open_memory(file))
        return Fault::write;
    PngFault written = PngFault::none;
    {
        PngWriter writer;
        written = png_write_start(writer, file.stream, static_cast<uint32_t>(width),
                                  static_cast<uint32_t>(height), PngKind::indexed8, palette);
        for (long y = 0; y < height && written == PngFault::none; ++y)
            written = png_write_row(writer, indices);
        if (png_write_end(writer) != PngFault::none)
            written = PngFault::write;
    }
    return close_memory(file) && written == PngFault::none ? Fault::none : Fault::write;
}

// The screen shrunk to at most ora_thumbnail_side a side, each pixel the mean of the screen's
// pixels it covers, as an RGB PNG.
Fault thumbnail_png(const Screen& screen, MemoryFile& file)
{
    // The longer side is cut to the limit and the other follows in proportion, rounded; a smaller
    // screen keeps its size. With a limit of 100, 400 by 300 gives 100 by (300 * 100 + 200) / 400
    // = 75. The screen must have pixels, as longest is a divisor.
    const long longest = screen.width > screen.height ? screen.width : screen.height;
    const long side = longest < ora_thumbnail_side ? longest : ora_thumbnail_side;
    long width = (screen.width * side + longest / 2) / longest;
    long height = (screen.height * side + longest / 2) / longest;
    // A very thin screen can round to 0: 1000 by 2 with a limit of 100 gives (200 + 500) / 1000 =
    // 0, raised to 1.
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    if (!open_memory(file))
        return Fault::write;
    PngFault written = PngFault::none;
    {
        static uint8_t row[3 * ora_thumbnail_side];
        PngWriter writer;
        written = png_write_start(writer, file.stream, static_cast<uint32_t>(width),
                                  static_cast<uint32_t>(height), PngKind::rgb8, nullptr);
        for (long ty = 0; ty < height && written == PngFault::none; ++ty) {
            // Each block ends where the next begins, so no screen row is skipped or counted twice:
            // 300 rows onto 75 put rows 4 to 7 into thumbnail row 1.
            const long y0 = ty * screen.height / height;
            long y1 = (ty + 1) * screen.height / height;
            // Keeps at least one row in the block, so that count, the divisor below, is never 0.
            y1 = y1 > y0 ? y1 : y0 + 1;
            for (long tx = 0; tx < width; ++tx) {
                const long x0 = tx * screen.width / width;
                long x1 = (tx + 1) * screen.width / width;
                x1 = x1 > x0 ? x1 : x0 + 1;
                unsigned long sums[3] = {0, 0, 0};
                for (long y = y0; y < y1; ++y)
                    for (long x = x0; x < x1; ++x)
                        for (int c = 0; c < 3; ++c)
                            sums[c] += screen.rgb[3 * (screen.width * y + x) + c];
                const auto count = static_cast<unsigned long>((y1 - y0) * (x1 - x0));
                // Adding half of count rounds to the nearest value: a sum of 10 over 4 pixels
                // gives 12 / 4 = 3.
                for (int c = 0; c < 3; ++c)
                    row[3 * tx + c] = static_cast<uint8_t>((sums[c] + count / 2) / count);
            }
            written = png_write_row(writer, row);
        }
        if (png_write_end(writer) != PngFault::none)
            written = PngFault::write;
    }
    return close_memory(file) && written == PngFault::none ? Fault::none : Fault::write;
}

// The screen as pixset -p writes it.
Fault merged_png(const Screen& screen, MemoryFile& file)
{
    if (!open_memory(file))
        return Fault::write;
    const Fault fault = write_screen_png(screen, file.stream);
    // Whatever fault write_screen_png gave is reported as Fault::write. close_memory comes first
    // so that the stream is closed in either case.
    return close_memory(file) && fault == Fault::none ? Fault::none : Fault::write;
}

// Adds the layer of cell line index to ora.
Fault add_cell_layer(const SetConfig& config, const SetFolder& folder, int index, int page,
                     PageColors* colors, OraWriter& ora, SetFailure* failure)
{
    // Starts zeroed, and the stream is closed whenever it is set, also when a later step failed.
    PageCell placed{};
    Fault fault = open_page_cell(config, folder, index, page, colors, &placed, failure);
    MemoryFile file;
    if (fault == Fault::none)
        fault = cell_png(placed.stream, placed.layout.cell, placed.entries, file);
    if (placed.stream)
        std::fclose(placed.stream);
    if (fault == Fault::none) {
        char name[layer_name_size];
        cell_layer_name(config, index, name);
        // The buffer is freed just below, so the writer must be done with these bytes when the
        // call returns.
        ora_add_layer(ora, name, placed.x, placed.y, reinterpret_cast<uint8_t*>(file.bytes),
                      file.size);
    }
    std::free(file.bytes);
    return fault;
}

// Adds the cell layers in their groups, the screen layer, the merged picture and the thumbnail.
Fault add_page(const SetConfig& config, const SetFolder& folder, int page, const Screen& screen,
               OraWriter& ora, SetFailure* failure)
{
    static PageColors colors;
    // The colours are static and may still be marked as loaded from an earlier page or set.
    std::memset(colors.loaded, 0, sizeof colors.loaded);
    int group_object = -1;
    for (int i = 0; i < config.cell_count; ++i) {
        const SetCell& cell = config.cells[i];
        if (!cell_shows_on(config, cell, page) || !config.pages[page].positions[cell.object].given)
            continue;
        // A group is a run of lines of one object, not the whole object: objects 3, 3, 5, 3 give
        // groups #3, #5 and #3 again, which keeps the order of the cell lines. Lines skipped above
        // don't end a run.
        if (cell.object != group_object) {
            if (group_object >= 0)
                ora_close_stack(ora);
            // Enough for any 32-bit int: "#", at most 11 characters and the ending null make 13.
            char name[16];
            std::snprintf(name, sizeof name, "#%d", cell.object);
            ora_open_stack(ora, name);
            group_object = cell.object;
        }
        if (const Fault fault = add_cell_layer(config, folder, i, page, &colors, ora, failure);
            fault != Fault::none)
            return fault;
    }
    // Closes the last group, so that the screen layer lies outside every object's group.
    if (group_object >= 0)
        ora_close_stack(ora);

    Rgb background{};
    if (const Fault fault = load_page_background(config, folder, config.pages[page].group, &colors,
                                                 &background, failure);
        fault != Fault::none)
        return fault;
    // All three pictures are made before the first is added, so a failure adds none of them.
    MemoryFile files[3];
    Fault fault = flat_png(screen.width, screen.height, background, files[0]);
    if (fault == Fault::none)
        fault = merged_png(screen, files[1]);
    if (fault == Fault::none)
        fault = thumbnail_png(screen, files[2]);
    if (fault == Fault::none) {
        ora_add_layer(ora, "screen", 0, 0, reinterpret_cast<uint8_t*>(files[0].bytes),
                      files[0].size);
        ora_add_file(ora, "mergedimage.png", reinterpret_cast<uint8_t*>(files[1].bytes),
                     files[1].size);
        ora_add_file(ora, "Thumbnails/thumbnail.png", reinterpret_cast<uint8_t*>(files[2].bytes),
                     files[2].size);
    }
    for (MemoryFile& file : files)
        std::free(file.bytes);
    return fault;
}

// Borrowed bytes from ora_finish, passed through write_file_safely's untyped context; they are not
// freed through this struct.
struct Finished {
    const uint8_t* bytes;
    size_t size;
};

// The callback for write_file_safely; context must point to a Finished. A short write counts as a
// failure.
Fault write_finished(FILE* out, const void* context)
{
    const Finished& finished = *static_cast<const Finished*>(context);
    return std::fwrite(finished.bytes, 1, finished.size, out) == finished.size ? Fault::none
                                                                               : Fault::write;
}

}  // namespace

// name must have room for layer_name_size bytes; a longer name is cut there. Object 12 with cell
// body.cel gives "#12 body.cel".
void cell_layer_name(const SetConfig& config, int index, char* name)
{
    const SetCell& cell = config.cells[index];
    std::snprintf(name, layer_name_size, "#%d %s", cell.object, set_name(config, cell.name));
}

// Splits "#12 body.cel" into 12 and "body.cel"; "#07 a" and "screen" are refused, and then object
// and cell are left unset. *cell points into layer, so it lives no longer than layer does, and it
// is empty for "#3 ".
bool layer_cell_line(const char* layer, int* object, const char** cell)
{
    // "#", a number in decimal without sign or a leading 0, a blank.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The tests run from left to right and stop at the first mismatch, so an empty or
    // one-character name is not read past its ending null.
    if (layer[0] != '#' || !digit(layer[1]) || (layer[1] == '0' && digit(layer[2])))
        return false;
    long number = 0;
    const char* p = layer + 1;
    // Stops once number reaches set_object_count, so a long run of digits can't overflow. Were the
    // count 256, "#99999 a" would stop at 999 and be refused below.
    for (; digit(*p) && number < set_object_count; ++p)
        number = 10 * number + (*p - '0');
    if (*p != ' ' || number >= set_object_count)
        return false;
    *object = static_cast<int>(number);
    *cell = p + 1;
    return true;
}

Fault write_page_layers(const SetConfig& config, const SetFolder& folder, int page,
                        const Screen& screen, const char* path, const GuardedFiles& guarded,
                        SetFailure* failure)
{
    OraWriter ora;
    Fault fault = ora_begin(ora, screen.width, screen.height);
    if (fault == Fault::none)
        fault = add_page(config, folder, page, screen, ora, failure);
    Finished finished{nullptr, 0};
    if (fault == Fault::none) {
        // From here on a failure concerns the output file; when add_page fails this is skipped,
        // and what it put into failure stands.
        fault = ora_finish(ora, &finished.bytes, &finished.size);
        *failure = SetFailure{path, 0, 0, 0};
    }
    if (fault == Fault::none) {
        fault = write_file_safely(path, guarded, write_finished, &finished);
        *failure = SetFailure{path, 0, 0, 0};
    }
    // Comes after the write, which still reads the bytes ora_finish gave, and runs on every path,
    // also when ora_begin failed.
    ora_free(ora);
    return fault;
}
