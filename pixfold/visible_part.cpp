#include "visible_part.h"

#include <cstring>

#include "cel_rows.h"

namespace {

long box_left = 0;  // box_left > box_right while nothing is visible
long box_right = 0;
long box_top = -1;
long box_bottom = 0;
long box_width = 0;

uint8_t full_row[4 * 65535];
constexpr size_t copy_block = 1 << 17;  // of whole rows, in full_row
static_assert(copy_block <= sizeof full_row, "a block fits the row buffer");
uint8_t cut[4 * 65535];

// The first position in [from, to) whose byte is not 0, or to; eight bytes a step.
long first_visible(const uint8_t* values, long from, long to)
{
    long x = from;
    for (; x + 8 <= to; x += 8) {
        uint64_t word = 0;
        std::memcpy(&word, values + x, 8);
        if (word != 0)
            break;
    }
    while (x < to && values[x] == 0)
        ++x;
    return x;
}

// The end of the last byte in [from, to) that is not 0, or from; eight bytes a step.
long last_visible_end(const uint8_t* values, long from, long to)
{
    long x = to;
    for (; x - 8 >= from; x -= 8) {
        uint64_t word = 0;
        std::memcpy(&word, values + x - 8, 8);
        if (word != 0)
            break;
    }
    while (x > from && values[x - 1] == 0)
        --x;
    return x;
}

}  // namespace

void start_visible_box(long width)
{
    box_left = width;
    box_right = 0;
    box_top = -1;
    box_bottom = 0;
    box_width = width;
}

// Only the columns outside the box so far are searched at each end: once the box is wide, a
// row costs little more than the look into its middle that tells whether it shows anything.
void note_visible_row(const uint8_t* values, long y)
{
    bool visible = false;
    const long first = first_visible(values, 0, box_left);
    if (first < box_left) {
        box_left = first;
        visible = true;
    }
    const long from = box_right > box_left ? box_right : box_left;
    const long end = last_visible_end(values, from, box_width);
    if (end > from) {
        box_right = end;
        visible = true;
    }
    if (!visible && box_left < box_right)
        visible = first_visible(values, box_left, box_right) < box_right;
    if (!visible)
        return;
    if (box_top < 0)
        box_top = y;
    box_bottom = y + 1;
}

VisibleBox visible_box(long width, long height)
{
    if (box_top < 0)
        return VisibleBox{0, 0, width, height};
    return VisibleBox{box_left, box_top, box_right, box_bottom};
}

int copy_visible_rows(FILE* spool, const VisibleBox& box, int depth, size_t row_size, FILE* out)
{
    const long width = box.right - box.left;
    const size_t cut_size = cel_row_size(depth, width);
    if (box.left == 0 && width == box_width) {
        // Whole rows lie one after the other in the spool: copied in large blocks as they are.
        size_t left = row_size * static_cast<size_t>(box.bottom - box.top);
        while (left > 0) {
            const size_t block = left < copy_block ? left : copy_block;
            if (std::fread(full_row, 1, block, spool) != block)
                return 1;
            if (std::fwrite(full_row, 1, block, out) != block)
                return 2;
            left -= block;
        }
        return 0;
    }
    for (long y = box.top; y < box.bottom; ++y) {
        if (std::fread(full_row, 1, row_size, spool) != row_size)
            return 1;
        cut_row(depth, full_row, box.left, width, cut);
        if (std::fwrite(cut, 1, cut_size, out) != cut_size)
            return 2;
    }
    return 0;
}
