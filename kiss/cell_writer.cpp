/*
 * Produces the stored bytes of a cell: write_cell_layout puts the start on the stream, while the
 * other functions only fill buffers that the caller provides. Rows are converted from separate
 * indices or colour samples, or cut from rows already stored. cell_row_size gives the bytes such a
 * row needs, and cut_row relies on it for 4-bit rows.
 */
#include "kiss/cell_writer.h"

#include <cstring>

#include "kiss/header.h"
#include "kiss/le16.h"

Fault write_cell_layout(FILE* stream, int mark, int depth, long width, long height, long x_offset,
                        long y_offset)
{
    uint8_t header[kiss_header_size];
    // This layout has room for the size alone, so depth and both offsets are dropped here.
    if (mark == 0) {
        put_le16(header, static_cast<uint16_t>(width));
        put_le16(header + 2, static_cast<uint16_t>(height));
        return std::fwrite(header, 1, 4, stream) == 4 ? Fault::none : Fault::write;
    }
    put_kiss_header(KissHeader{static_cast<uint8_t>(mark), static_cast<uint8_t>(depth),
                               static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                               static_cast<uint16_t>(x_offset), static_cast<uint16_t>(y_offset)},
                    header);
    return std::fwrite(header, 1, kiss_header_size, stream) == kiss_header_size ? Fault::none
                                                                                : Fault::write;
}

size_t cell_row_size(int depth, long width)
{
    const auto n = static_cast<size_t>(width);
    // An odd 4-bit width still takes a whole last byte: 5 pixels need 3 bytes.
    return depth == 4 ? (n + 1) / 2 : depth == 32 ? 4 * n : n;
}

void pack_indices4(const uint8_t* indices, long n, uint8_t* row)
{
    long x = 0;
    for (; x + 1 < n; x += 2)
        *row++ = static_cast<uint8_t>(indices[x] << 4 | indices[x + 1]);
    if (x < n)
        *row = static_cast<uint8_t>(indices[x] << 4);
}

void put_bgra(const uint8_t* rgb, const uint8_t* alpha, long n, uint8_t* row)
{
    for (long x = 0; x < n; ++x, rgb += 3, row += 4) {
        row[0] = rgb[2];
        row[1] = rgb[1];
        row[2] = rgb[0];
        row[3] = alpha[x];
    }
}

void cut_row(int depth, const uint8_t* row, long left, long n, uint8_t* out)
{
    if (depth != 4) {
        const size_t pixel = depth == 32 ? 4 : 1;
        std::memcpy(out, row + pixel * static_cast<size_t>(left), pixel * static_cast<size_t>(n));
        return;
    }
    // Column left sits in byte left / 2, in its high half when left is even and in its low half
    // when odd.
    const uint8_t* from = row + left / 2;
    const size_t size = cell_row_size(4, n);
    if (left % 2 == 0) {
        std::memcpy(out, from, size);
        // The half after an odd last pixel was the next pixel of the full row.
        if (n % 2 != 0)
            out[size - 1] &= 0xF0;
        return;
    }
    // Each pixel moves half a byte to the left: the low half of one byte and the high half of
    // the next make a byte of the cut row.
    const size_t pairs = static_cast<size_t>(n / 2);
    // The cast drops the high half that the shift pushes out. Cutting 3 pixels from column 1 of
    // 0x12 0x34 gives 0x23 here, then 0x40 for the odd last pixel.
    for (size_t i = 0; i < pairs; ++i)
        out[i] = static_cast<uint8_t>(from[i] << 4 | from[i + 1] >> 4);
    if (n % 2 != 0)
        out[pairs] = static_cast<uint8_t>(from[pairs] << 4);
}
