/*
 * Turns a KiSS cell from a stream into picture rows for an encoder. cell_header_of settles depth,
 * size and offsets, start_cell_rows stores them in a CellReader, and next_cell_row then hands out
 * one row a call, reading the stream as it needs to. render_cell runs that loop between the
 * encoder's begin and end. All rows share the reader's one buffer and the stream's position, so
 * they come once, from top to bottom.
 */
#include "kiss/cell_reader.h"

#include "common/stream_io.h"
#include "kiss/header.h"
#include "kiss/le16.h"

Fault read_cell_header(FILE* stream, CellHeader* cell)
{
    KissStart start{};
    read_kiss_start(stream, &start);
    return cell_header_of(start, cell);
}

Fault cell_header_of(const KissStart& start, CellHeader* cell)
{
    if (start.n < static_cast<size_t>(kiss_magic_size))
        return Fault::header;
    const uint8_t* bytes = start.bytes;
    if (!has_kiss_magic(bytes)) {
        // Headerless: width and height, then 4-bit rows.
        *cell = CellHeader{4, get_le16(bytes), get_le16(bytes + 2), 0, 0, 0};
        return Fault::none;
    }
    KissHeader header{};
    if (parse_kiss_start(start, &header) != Fault::none)
        return Fault::format;
    // Mark 32 passes with any depth here, mark 33 with 32 bits alone; the depth is judged last. So
    // an 8-bit cell marked 33 is a format fault, but a 16-bit one marked 32 is a header fault.
    const bool color_cell = header.bits == 32;
    if (header.mark != cell_file_mark && !(header.mark == cell32_file_mark && color_cell))
        return Fault::format;
    *cell = CellHeader{header.bits,     header.width,    header.height,
                       header.x_offset, header.y_offset, header.mark};
    if (cell->bits != 4 && cell->bits != 8 && !color_cell)
        return Fault::header;
    return Fault::none;
}

void unpack_indices4(const uint8_t* packed, long n, uint8_t* indices)
{
    long x = 0;
    for (; x + 1 < n; x += 2, ++packed) {
        indices[x] = static_cast<uint8_t>(*packed >> 4);
        indices[x + 1] = static_cast<uint8_t>(*packed & 0x0F);
    }
    // With an odd n the last byte holds one pixel in its high half: for n = 5 the loop ends at x =
    // 4, and the low half is ignored as padding.
    if (x < n)
        indices[x] = static_cast<uint8_t>(*packed >> 4);
}

void start_cell_rows(CellReader* reader, FILE* in, const CellHeader& cell, bool draw_offsets)
{
    reader->in = in;
    reader->cell = cell;
    reader->draw_offsets = draw_offsets;
    reader->next = 0;
    reader->row_ready = false;
}

long picture_width(const CellReader& reader)
{
    return reader.draw_offsets ? reader.cell.x_offset + reader.cell.width : reader.cell.width;
}

long picture_height(const CellReader& reader)
{
    return reader.draw_offsets ? reader.cell.y_offset + reader.cell.height : reader.cell.height;
}

namespace {

Fault read_row(CellReader* reader)
{
    const CellHeader& cell = reader->cell;
    // Rounds up to whole bytes: 5 pixels of 4 bits are 20 bits, and (20 + 7) / 8 gives 3.
    const size_t size = static_cast<size_t>((cell.bits * cell.width + 7) / 8);
    return read_block(reader->row, size, reader->in) == size ? Fault::none : Fault::pixels;
}

}  // namespace

// The first call loads the cell's first row, whichever picture row is asked for; after that only
// rows below the cell's first one read again. With a top margin of 2, y = 0 reads, y = 1 and y = 2
// do not (y = 2 hands out the row loaded at y = 0), and y = 3 reads the second row. Margin rows
// must therefore leave the buffer untouched. A cell of height 0 reads nothing.
Fault next_cell_row(CellReader* reader, CellRow* row)
{
    const CellHeader& cell = reader->cell;
    const long top = reader->draw_offsets ? cell.y_offset : 0;
    const long left = reader->draw_offsets ? cell.x_offset : 0;
    const long y = reader->next++;
    if (!reader->row_ready && cell.height > 0) {
        if (read_row(reader) != Fault::none)
            return Fault::pixels;
        reader->row_ready = true;
    } else if (y > top && read_row(reader) != Fault::none) {
        return Fault::pixels;
    }
    if (y < top) {
        *row = CellRow{left + cell.width, CellPixels::indices, reader->row, 0, true};
        return Fault::none;
    }
    const CellPixels form = cell.bits == 32  ? CellPixels::bgra
                            : cell.bits == 4 ? CellPixels::packed4
                                             : CellPixels::indices;
    *row = CellRow{left, form, reader->row, cell.width, false};
    return Fault::none;
}

namespace {

// One row, margin and pixels, in the form the cell holds them.
Fault put_row(const Encoder& encoder, const CellRow& row)
{
    switch (row.form) {
    case CellPixels::packed4:
        return encoder.packed4(row.margin, row.pixels, row.n);
    case CellPixels::bgra:
        return encoder.bgra(row.margin, row.pixels, row.n);
    case CellPixels::indices:
        break;
    }
    return encoder.indices(row.margin, row.pixels, row.n);
}

}  // namespace

Fault render_cell(CellReader* reader, const Palette& palette, const Encoder& encoder, FILE* out)
{
    const CellHeader& cell = reader->cell;
    const long height = picture_height(*reader);
    if (const Fault fault = encoder.begin(out, picture_width(*reader), height, cell.bits,
                                          cell.bits == 32 ? nullptr : &palette);
        fault != Fault::none)
        return fault;
    for (long y = 0; y < height; ++y) {
        CellRow row{};
        if (next_cell_row(reader, &row) != Fault::none) {
            // Only missing input ends in stop(); a fault from the encoder's own calls returns at
            // once, with neither stop() nor end().
            encoder.stop();
            return Fault::pixels;
        }
        if (const Fault fault = put_row(encoder, row); fault != Fault::none)
            return row.in_top_margin ? Fault::write_top_margin : fault;
    }
    return encoder.end();
}
