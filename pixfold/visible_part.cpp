#include "pixfold/visible_part.h"

#include <cstring>

#include "kiss/cell_writer.h"

namespace {

constexpr size_t copy_block = 1 << 17;  // of whole rows, in full_row
static_assert(copy_block <= sizeof VisiblePart::full_row, "a block fits the row buffer");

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

void start_visible_box(VisiblePart* part, long width)
{
    part->left = width;
    part->right = 0;
    part->top = -1;
    part->bottom = 0;
    part->width = width;
}

// Only the columns outside the box so far are searched at each end: once the box is wide, a
// row costs little more than the look into its middle that tells whether it shows anything.
void note_visible_row(VisiblePart* part, const uint8_t* values, long y)
{
    bool visible = false;
    const long first = first_visible(values, 0, part->left);
    if (first < part->left) {
        part->left = first;
        visible = true;
    }
    const long from = part->right > part->left ? part->right : part->left;
    const long end = last_visible_end(values, from, part->width);
    if (end > from) {
        part->right = end;
        visible = true;
    }
    if (!visible && part->left < part->right)
        visible = first_visible(values, part->left, part->right) < part->right;
    if (!visible)
        return;
    if (part->top < 0)
        part->top = y;
    part->bottom = y + 1;
}

VisibleBox visible_box(const VisiblePart& part, long width, long height)
{
    if (part.top < 0)
        return VisibleBox{0, 0, width, height};
    return VisibleBox{part.left, part.top, part.right, part.bottom};
}

Fault copy_visible_rows(VisiblePart* part, FILE* spool, const VisibleBox& box, int depth,
                        size_t row_size, FILE* out)
{
    const long width = box.right - box.left;
    const size_t cut_size = cell_row_size(depth, width);
    uint8_t* const full_row = part->full_row;
    if (box.left == 0 && width == part->width) {
        // Whole rows lie one after the other in the spool: copied in large blocks as they are.
        size_t left = row_size * static_cast<size_t>(box.bottom - box.top);
        while (left > 0) {
            const size_t block = left < copy_block ? left : copy_block;
            if (std::fread(full_row, 1, block, spool) != block)
                return Fault::temporary_file;
            if (std::fwrite(full_row, 1, block, out) != block)
                return Fault::write;
            left -= block;
        }
        return Fault::none;
    }
    for (long y = box.top; y < box.bottom; ++y) {
        if (std::fread(full_row, 1, row_size, spool) != row_size)
            return Fault::temporary_file;
        cut_row(depth, full_row, box.left, width, part->cut);
        if (std::fwrite(part->cut, 1, cut_size, out) != cut_size)
            return Fault::write;
    }
    return Fault::none;
}
