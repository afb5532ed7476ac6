// PNG reader on arbitrary bytes, twice: the rows as RGBA, then, for an indexed picture, as
// indices. Both runs must end alike, with the same header and the same fault, and tell the same
// picture: each index below the palette's count and its entry's colour and alpha the RGBA of
// the pixel. The RGBA must fit the colour type: grey pixels grey, alpha 255 where the picture
// has none, 0 or 255 where only a tRNS colour gives it. libspng must stay within its budget and
// hold nothing once the reader is done.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz_stream.h"
#include "png/png_memory.h"
#include "png/png_reader.h"

namespace {

void expect(bool holds)
{
    if (!holds)
        __builtin_trap();
}

uint8_t rgba_rows[4 * 65535];
uint8_t index_row[65535];

bool same_info(const PngInfo& a, const PngInfo& b)
{
    return a.width == b.width && a.height == b.height && a.color_type == b.color_type &&
           a.bit_depth == b.bit_depth && a.interlaced == b.interlaced &&
           a.has_alpha == b.has_alpha && a.palette.count == b.palette.count &&
           std::memcmp(a.palette.colors, b.palette.colors, sizeof a.palette.colors) == 0 &&
           std::memcmp(a.palette.alpha, b.palette.alpha, sizeof a.palette.alpha) == 0 &&
           a.transparent.present == b.transparent.present;
}

// The header as libspng checked it.
void check_info(const PngInfo& info)
{
    expect(info.width >= 1 && info.width <= png_max_side);
    expect(info.height >= 1 && info.height <= png_max_side);
    const int depth = info.bit_depth;
    expect(depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16);
    const bool indexed = info.color_type == PngColorType::indexed;
    expect(indexed ? depth <= 8 && info.palette.count >= 1 && info.palette.count <= (1 << depth) &&
                         !info.transparent.present
                   : info.palette.count == 0);
    const bool alpha_sample =
        info.color_type == PngColorType::grey_alpha || info.color_type == PngColorType::rgba;
    expect(!alpha_sample || info.has_alpha);
    expect(!info.transparent.present || info.has_alpha);
}

// One RGBA row against the colour type.
void check_rgba(const PngInfo& info, const uint8_t* rgba)
{
    const bool grey =
        info.color_type == PngColorType::grey || info.color_type == PngColorType::grey_alpha;
    for (uint32_t x = 0; x < info.width; ++x) {
        const uint8_t* p = rgba + 4 * size_t(x);
        if (grey)
            expect(p[0] == p[1] && p[1] == p[2]);
        if (!info.has_alpha)
            expect(p[3] == 255);
        if (info.transparent.present)
            expect(p[3] == 0 || p[3] == 255);
    }
}

struct Run {
    PngFault fault = PngFault::none;
    PngInfo info;
    uint32_t rows = 0;
};

// The whole reading of data, rows as RGBA or as indices; each RGBA row checked, each index row
// checked against the RGBA row of the same number from the first run (rows of that run are kept
// only while the picture is small).
Run read_all(const uint8_t* data, size_t size, bool as_indices, const uint8_t* rgba_of_run)
{
    FILE* stream = memory_input(data, size);
    Run run;
    {
        PngReader reader;
        run.fault = png_read_start(reader, stream);
        run.info = reader.info;
        if (run.fault == PngFault::none)
            check_info(run.info);
        const PngInfo& info = reader.info;
        const size_t row_size = 4 * size_t(info.width);
        const bool keep = row_size * info.height <= sizeof rgba_rows;
        while (run.fault == PngFault::none && run.rows < info.height) {
            if (as_indices) {
                run.fault = png_read_index_row(reader, index_row);
                if (run.fault != PngFault::none)
                    break;
                const uint8_t* rgba = keep ? rgba_of_run + row_size * run.rows : nullptr;
                for (uint32_t x = 0; x < info.width; ++x) {
                    const int i = index_row[x];
                    expect(i < info.palette.count);
                    const Rgb& c = info.palette.colors[i];
                    const uint8_t* p = rgba ? rgba + 4 * size_t(x) : nullptr;
                    if (p)
                        expect(p[0] == c.red && p[1] == c.green && p[2] == c.blue &&
                               p[3] == info.palette.alpha[i]);
                }
            } else {
                uint8_t* rgba = rgba_rows + (keep ? row_size * run.rows : 0);
                run.fault = png_read_rgba_row(reader, rgba);
                if (run.fault != PngFault::none)
                    break;
                check_rgba(info, rgba);
            }
            ++run.rows;
        }
        const PngFault end = png_read_end(reader);
        if (run.fault == PngFault::none)
            run.fault = end;
        else
            expect(end == run.fault);
    }
    std::fclose(stream);
    expect(png_memory_in_use() == 0);
    expect(png_memory_peak() <= png_memory_budget);
    // A fault comes with the phase that found it: no rows before a header fault.
    expect(run.fault == PngFault::header || run.fault == PngFault::too_large ? run.rows == 0
                                                                             : true);
    expect(run.fault != PngFault::write);
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Run rgba = read_all(data, size, false, nullptr);
    if (rgba.fault == PngFault::header || rgba.fault == PngFault::too_large ||
        rgba.info.color_type != PngColorType::indexed)
        return 0;
    const Run indices = read_all(data, size, true, rgba_rows);
    expect(same_info(rgba.info, indices.info));
    expect(indices.fault == rgba.fault && indices.rows == rgba.rows);
    return 0;
}
