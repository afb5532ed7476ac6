// pixfold's whole path over PNG on arbitrary bytes: the PNG source's start, then fold_picture on
// the same stream, as pixfold calls them, without and with an align colour file (here the
// picture's first colours as a colour file of its own, so that indices are looked up). The
// input's size picks the depth (-d 8, 4 or 32) and whether -o cuts the margins. The cell is
// checked against a second reading of the same bytes by png_reader: an indexed PNG without
// align keeps every index (0 for a transparent entry) and its palette; otherwise every index
// names the pixel's colour (index 0 for a pixel of alpha below 128); 32-bit pixels hold the
// colour and alpha. A failure of the fold is one of its faults; libspng's budget is left empty.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_stream.h"
#include "kiss/le16.h"
#include "pixfold/fold.h"
#include "png/png_memory.h"
#include "png/png_reader.h"
#include "png/png_source.h"

namespace {

Fold fold_state;
Palette palette;

void expect(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// The picture as png_reader gives it, rows as RGBA and, for an indexed one, as indices; empty
// rows when it does not read whole.
struct Reference {
    bool whole = false;
    PngInfo info;
    std::vector<uint8_t> rgba;
    std::vector<uint8_t> indices;
};

Reference read_reference(const uint8_t* data, size_t size)
{
    Reference ref;
    for (const bool as_indices : {false, true}) {
        FILE* stream = memory_input(data, size);
        PngReader reader;
        bool ok = png_read_start(reader, stream) == PngFault::none;
        ref.info = reader.info;
        if (as_indices && ref.info.color_type != PngColorType::indexed) {
            png_read_end(reader);
            std::fclose(stream);
            break;
        }
        std::vector<uint8_t>& rows = as_indices ? ref.indices : ref.rgba;
        const size_t row_size = size_t(ref.info.width) * (as_indices ? 1 : 4);
        std::vector<uint8_t> row(ok ? row_size : 0);
        for (uint32_t y = 0; ok && y < ref.info.height; ++y) {
            ok = (as_indices ? png_read_index_row(reader, row.data())
                             : png_read_rgba_row(reader, row.data())) == PngFault::none;
            rows.insert(rows.end(), row.begin(), row.end());
        }
        ok = png_read_end(reader) == PngFault::none && ok;
        std::fclose(stream);
        if (!as_indices)
            ref.whole = ok;
    }
    return ref;
}

// Checks a cell written whole: its header, and each pixel against the reference.
void check_cell(const std::string& cell, const Reference& ref, const FoldOptions& options,
                bool align, const Palette& start)
{
    const long width = ref.info.width;
    const long height = ref.info.height;
    expect(cell.size() >= 32);
    const auto* bytes = reinterpret_cast<const uint8_t*>(cell.data());
    const long cell_width = get_le16(bytes + 8);
    const long cell_height = get_le16(bytes + 10);
    const long left = get_le16(bytes + 12);
    const long top = get_le16(bytes + 14);
    expect(bytes[5] == options.depth);
    expect(left + cell_width <= width && top + cell_height <= height);
    if (!options.cut_to_visible)
        expect(cell_width == width && cell_height == height && left == 0 && top == 0);
    const size_t row_size = static_cast<size_t>((options.depth * cell_width + 7) / 8);
    expect(cell.size() == 32 + row_size * static_cast<size_t>(cell_height));
    const bool keeps = ref.info.color_type == PngColorType::indexed && options.depth != 32;
    if (keeps && !align) {
        expect(palette.count == ref.info.palette.count);
        for (int k = 0; k < palette.count; ++k)
            expect(std::memcmp(&palette.entries[k], &ref.info.palette.colors[k], 3) == 0);
    }
    for (long y = 0; y < cell_height; ++y) {
        for (long x = 0; x < cell_width; ++x) {
            const size_t p = static_cast<size_t>((top + y) * width + left + x);
            const uint8_t* rgba = ref.rgba.data() + 4 * p;
            const uint8_t* row = bytes + 32 + row_size * static_cast<size_t>(y);
            if (options.depth == 32) {
                const uint8_t* got = row + 4 * x;
                expect(got[0] == rgba[2] && got[1] == rgba[1] && got[2] == rgba[0] &&
                       got[3] == rgba[3]);
                continue;
            }
            const int index =
                options.depth == 8 ? row[x] : (x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
            const bool clear = ref.info.has_alpha && rgba[3] < 128;
            if (clear) {
                expect(index == 0);
                continue;
            }
            expect(index < palette.count);
            if (keeps && !align) {
                expect(index == ref.indices[p]);
                continue;
            }
            expect(std::memcmp(&palette.entries[index], rgba, 3) == 0);
            // With align, an index the colour file holds the same colour at is kept.
            const int own = keeps ? ref.indices[p] : -1;
            if (own >= 0 && own < start.count && std::memcmp(&start.entries[own], rgba, 3) == 0 &&
                own < (options.depth == 4 ? 16 : 256))
                expect(index == own);
        }
    }
}

void fold(const uint8_t* data, size_t size, const Reference& ref, bool align)
{
    static const int depths[] = {8, 4, 32};
    FoldOptions options;
    options.depth = depths[size % 3];
    options.cut_to_visible = size / 3 % 2 != 0;
    options.aligned = align;
    palette = Palette{};
    // The align file: the colours of the picture's first pixels, some of them twice.
    if (align && ref.whole) {
        for (size_t p = 0; p < ref.rgba.size() / 4 && palette.count < 20; ++p)
            palette.entries[palette.count++] =
                Rgb{ref.rgba[4 * p], ref.rgba[4 * p + 1], ref.rgba[4 * p + 2]};
    }
    const Palette start = palette;
    // Large: as pixfold keeps it, a static would do, but each input needs a fresh reader.
    auto source = std::make_unique<PngSource>();
    CaughtOutput out{};
    catch_output(&out);
    FILE* stream = memory_input(data, size);
    PaletteHints hints{align ? nullptr : &palette, nullptr, false};
    PictureInfo info{};
    const bool header_read = source_of(source.get()).start(stream, &hints, &info) == Fault::none;
    const Fault fault = header_read
                            ? fold_picture(&fold_state, source_of(source.get()), info, &palette,
                                           align || hints.entry0, options, out.stream)
                            : Fault::header;
    std::fclose(stream);
    source.reset();
    const std::string cell = release_output(&out);
    expect(png_memory_in_use() == 0);
    expect(palette.count >= 0 && palette.count <= palette_size);
    if (!header_read) {
        expect(cell.empty());
        return;
    }
    expect(fault == Fault::none || fault == Fault::pixels || fault == Fault::too_many_colors ||
           fault == Fault::temporary_file);
    if (fault == Fault::none) {
        expect(ref.whole);
        check_cell(cell, ref, options, align, start);
    } else if (options.cut_to_visible) {
        expect(cell.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Reference ref = read_reference(data, size);
    fold(data, size, ref, false);
    fold(data, size, ref, true);
    return 0;
}
