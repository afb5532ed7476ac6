// pixfold -u on arbitrary bytes: the old cell and the picture (netpbm or PNG, known by its first
// byte) both come from the input, and fold_picture folds the one onto the other as pixfold
// calls it, with the options the input's first byte picks (the depth, -o, -c with colours from
// the input, -m). The input: that byte, the old cell's length (2 bytes, little-endian), the old
// cell, with -c a count and that many colours (3 bytes each), then the picture. Checked, against
// a second reading of the picture: the fault is one -u can give, and before anything is written
// where pixfold says so; the cell written whole has the old cell's layout (without -o its frame),
// every index of a palette cell draws its pixel's colour through the palette the fold made
// (black past its entries, as pixspill draws them; 0 for a transparent pixel, never 0 for an
// opaque one in a picture with alpha), every pixel of the old index's colour keeps that index,
// and a 32-bit pixel is the picture's or, where colour and alpha agree, the old one's.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_stream.h"
#include "kiss/cell_reader.h"
#include "kiss/le16.h"
#include "netpbm/pnm_reader.h"
#include "pixfold/fold.h"
#include "png/png_memory.h"
#include "png/png_source.h"

namespace {

// As pixfold's main holds them.
PnmReader pnm;
Fold fold_state;
OldCell old;
Palette palette;

void expect(bool holds)
{
    if (!holds)
        __builtin_trap();
}

bool same(const Rgb& a, const uint8_t* p)
{
    return a.red == p[0] && a.green == p[1] && a.blue == p[2];
}

// The picture as a second reader gives it: colours, transparency and alpha a pixel.
struct Picture {
    long width = 0;
    long height = 0;
    bool alpha = false;
    bool whole = false;
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> transparent;
    std::vector<uint8_t> alphas;
};

Picture read_picture(const PictureSource& source, FILE* in)
{
    Picture picture;
    PaletteHints none{nullptr, nullptr, false};
    PictureInfo info{};
    if (source.start(in, &none, &info) != Fault::none)
        return picture;
    picture.width = info.width;
    picture.height = info.height;
    picture.alpha = info.alpha;
    for (long y = 0; y < picture.height; ++y) {
        const uint8_t* rgb = nullptr;
        const uint8_t* transparent = nullptr;
        if (source.read_rgb_row(&rgb, &transparent) != Fault::none)
            return picture;
        const uint8_t* alpha = source.alpha_row();
        picture.rgb.insert(picture.rgb.end(), rgb, rgb + 3 * picture.width);
        for (long x = 0; x < picture.width; ++x) {
            picture.transparent.push_back(transparent ? transparent[x] : 0);
            picture.alphas.push_back(alpha[x]);
        }
    }
    picture.whole = true;
    return picture;
}

// What the input asks for.
struct Run {
    FoldOptions options;
    bool aligned;
    CellHeader cell;                  // the old cell's
    std::vector<uint8_t> old_pixels;  // its rows: an index a pixel, or 4 bytes a 32-bit pixel
    bool old_whole;
    Palette start;     // the palette before the fold (the colours of -c, or the hints)
    int seeded_count;  // the entries that the fold starts from and never changes after
    bool own_indices;  // an indexed picture folded into a palette cell
};

// The old cell's rows as indices or 32-bit pixels, read on their own; false when cut short.
bool read_old_pixels(const uint8_t* data, size_t size, Run* run)
{
    FILE* in = memory_input(data, size);
    CellHeader cell{};
    static CellReader reader;
    bool whole = read_cell_header(in, &cell) == Fault::none;
    if (whole)
        start_cell_rows(&reader, in, cell, false);
    for (long y = 0; whole && y < cell.height; ++y) {
        CellRow row{};
        whole = next_cell_row(&reader, &row) == Fault::none;
        if (!whole)
            break;
        if (row.form == CellPixels::packed4) {
            std::vector<uint8_t> unpacked(static_cast<size_t>(row.n));
            unpack_indices4(row.pixels, row.n, unpacked.data());
            run->old_pixels.insert(run->old_pixels.end(), unpacked.begin(), unpacked.end());
        } else {
            const long bytes = row.form == CellPixels::bgra ? 4 * row.n : row.n;
            run->old_pixels.insert(run->old_pixels.end(), row.pixels, row.pixels + bytes);
        }
    }
    std::fclose(in);
    return whole;
}

// The colour index i draws in: the palette's entry, black past its entries.
Rgb drawn(int i)
{
    return i < palette.count ? palette.entries[i] : Rgb{0, 0, 0};
}

// The cell written whole, against the picture and the old cell.
void check_cell(const std::string& cell_bytes, const Run& run, const Picture& picture)
{
    const CellHeader& c = run.cell;
    const int depth = run.options.depth;
    FILE* in = memory_input(reinterpret_cast<const uint8_t*>(cell_bytes.data()), cell_bytes.size());
    CellHeader got{};
    expect(read_cell_header(in, &got) == Fault::none);
    const long header_size = std::ftell(in);
    std::fclose(in);
    expect(got.bits == depth);
    const int own_mark = depth == 32 ? 33 : 32;
    if (depth != c.bits)
        expect(got.mark == own_mark);
    else if (!run.options.cut_to_visible || c.mark != 0)
        expect(got.mark == c.mark);
    // Where the old frame lies in the picture: drawn with the offset, or alone.
    const bool with_offset =
        picture.width == c.x_offset + c.width && picture.height == c.y_offset + c.height;
    const long frame_left = with_offset ? c.x_offset : 0;
    const long frame_top = with_offset ? c.y_offset : 0;
    if (!run.options.cut_to_visible)
        expect(got.width == c.width && got.height == c.height && got.x_offset == c.x_offset &&
               got.y_offset == c.y_offset);
    const long left = got.x_offset - c.x_offset + frame_left;
    const long top = got.y_offset - c.y_offset + frame_top;
    expect(left >= 0 && top >= 0 && left + got.width <= picture.width &&
           top + got.height <= picture.height);
    const size_t row_size = depth == 4 ? static_cast<size_t>((got.width + 1) / 2)
                                       : static_cast<size_t>(got.width) * (depth == 32 ? 4 : 1);
    expect(cell_bytes.size() ==
           static_cast<size_t>(header_size) + row_size * static_cast<size_t>(got.height));
    const int limit = depth == 4 ? 16 : 256;
    bool used[palette_size] = {};
    for (long y = 0; y < got.height; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(cell_bytes.data()) + header_size +
                          row_size * static_cast<size_t>(y);
        for (long x = 0; x < got.width; ++x) {
            const long px = left + x;
            const long py = top + y;
            const size_t p = static_cast<size_t>(py * picture.width + px);
            const uint8_t* rgb = picture.rgb.data() + 3 * p;
            const bool transparent = picture.transparent[p] != 0;
            // The old cell's pixel there, when the pixel lies in its frame.
            const long ox = px - frame_left;
            const long oy = py - frame_top;
            const bool in_old = ox >= 0 && oy >= 0 && ox < c.width && oy < c.height;
            const size_t o = static_cast<size_t>(oy * c.width + ox);
            if (depth == 32) {
                const uint8_t* got_pixel = row + 4 * x;
                if (in_old && c.bits == 32) {
                    const uint8_t* was = run.old_pixels.data() + 4 * o;
                    // Kept where its colour is the picture's, and where both are transparent,
                    // whatever colour the picture holds under its alpha 0.
                    const bool both_transparent =
                        picture.alpha && was[3] == 0 && picture.alphas[p] == 0;
                    if ((was[0] == rgb[2] && was[1] == rgb[1] && was[2] == rgb[0] &&
                         (!picture.alpha || was[3] == picture.alphas[p])) ||
                        both_transparent) {
                        expect(std::memcmp(got_pixel, was, 4) == 0);
                        continue;
                    }
                }
                expect(got_pixel[0] == rgb[2] && got_pixel[1] == rgb[1] && got_pixel[2] == rgb[0]);
                // The drawn margin, black in a picture without alpha, is no pixel.
                const bool margin =
                    !picture.alpha && c.bits == 32 && !in_old && (rgb[0] | rgb[1] | rgb[2]) == 0;
                expect(got_pixel[3] == (margin ? 0 : picture.alphas[p]));
                continue;
            }
            const int index = depth == 8 ? row[x] : (x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
            expect(index < limit);
            used[index] = true;
            if (transparent) {
                expect(index == 0);
                continue;
            }
            if (picture.alpha)
                expect(index != 0);
            if (!run.options.snap)
                expect(same(drawn(index), rgb));
            // An indexed picture's index is the artist's choice where its palette holds.
            if (!in_old || c.bits == 32 || run.own_indices)
                continue;
            // The old index, where the pixel has its colour, is kept.
            const int was = run.old_pixels[o];
            if (was >= limit || (picture.alpha && was == 0))
                continue;
            if (was < run.seeded_count ? same(run.start.entries[was], rgb)
                                       : was >= palette.count && (rgb[0] | rgb[1] | rgb[2]) == 0)
                expect(index == was);
        }
    }
    // A colour joins the palette only for a pixel of the cell that keeps no old index (the
    // frame is the whole cell without -o; -m adds none; an indexed picture's own indices are
    // looked up apart).
    if (depth == 32 || run.options.cut_to_visible || run.options.snap || run.own_indices)
        return;
    for (int k = run.seeded_count > 0 ? run.seeded_count : 1; k < palette.count; ++k)
        expect(used[k]);
}

// The pixel named outside the old frame lies outside it and shows: not transparent and, in a
// picture without alpha, not of the margin's colour (entry 0's; black for a 32-bit cell).
void check_outside(const Run& run, const Picture& picture)
{
    const CellHeader& c = run.cell;
    const long x = old.outside_x;
    const long y = old.outside_y;
    expect(x >= 0 && y >= 0 && x < picture.width && y < picture.height);
    const bool with_offset =
        picture.width == c.x_offset + c.width && picture.height == c.y_offset + c.height;
    const long left = with_offset ? c.x_offset : 0;
    const long top = with_offset ? c.y_offset : 0;
    expect(x < left || y < top || x >= left + c.width || y >= top + c.height);
    const size_t p = static_cast<size_t>(y * picture.width + x);
    if (p >= picture.transparent.size())
        return;  // a row the second reading did not get whole
    const uint8_t* rgb = picture.rgb.data() + 3 * p;
    if (run.options.depth == 32)
        expect(picture.alpha ? picture.alphas[p] != 0 : (rgb[0] | rgb[1] | rgb[2]) != 0);
    else
        expect(picture.alpha ? picture.transparent[p] == 0 : !same(old.margin_color, rgb));
}

void fold(const uint8_t* data, size_t size)
{
    if (size < 3)
        return;
    const uint8_t flags = data[0];
    const size_t cell_size = get_le16(data + 1);
    data += 3;
    size -= 3;
    if (cell_size > size)
        return;
    Run run{};
    run.old_whole = read_old_pixels(data, cell_size, &run);
    FILE* cell_in = memory_input(data, cell_size);
    const bool cell_read = read_cell_header(cell_in, &old.cell) == Fault::none;
    data += cell_size;
    size -= cell_size;
    if (!cell_read) {
        std::fclose(cell_in);
        return;
    }
    old.in = cell_in;
    run.cell = old.cell;
    static const int depths[] = {0, 4, 8, 32};
    run.options = FoldOptions{};
    run.options.depth = depths[flags & 3] ? depths[flags & 3] : old.cell.bits;
    run.options.cut_to_visible = (flags & 4) != 0;
    run.aligned = (flags & 8) != 0;
    run.options.aligned = run.aligned;
    palette = Palette{};
    if (run.aligned && size > 0) {
        // The -c colours, one group of them.
        const size_t count = data[0];
        size_t taken = 1;
        for (size_t i = 0; i < count && taken + 3 <= size; ++i, taken += 3)
            palette.entries[palette.count++] = Rgb{data[taken], data[taken + 1], data[taken + 2]};
        palette.colors_per_group = palette.count;
        data += taken;
        size -= taken;
        run.options.snap = (flags & 16) != 0;
        run.options.group_end = palette.count;
    }

    FILE* in = memory_input(data, size);
    const bool is_png = size > 0 && data[0] == 0x89;
    auto png = std::make_unique<PngSource>();
    const PictureSource source = is_png ? source_of(png.get()) : source_of(&pnm);
    PaletteHints hints{run.aligned ? nullptr : &palette, nullptr, false};
    PictureInfo info{};
    const bool header_read = source.start(in, &hints, &info) == Fault::none;
    run.start = palette;
    const PictureColors* own = header_read ? info.own_palette : nullptr;
    run.own_indices = own && run.options.depth != 32;
    run.seeded_count = own && !run.aligned && run.options.depth != 32 ? own->count : palette.count;
    if (own && !run.aligned && run.options.depth != 32)
        for (int k = 0; k < own->count; ++k)
            run.start.entries[k] = own->colors[k];
    CaughtOutput out{};
    catch_output(&out);
    const Fault fault =
        header_read ? fold_picture(&fold_state, source, info, &palette, run.aligned || hints.entry0,
                                   run.options, out.stream, &old)
                    : Fault::header;
    std::fclose(in);
    std::fclose(cell_in);
    png.reset();
    const std::string cell = release_output(&out);
    expect(palette.count >= 0 && palette.count <= palette_size);
    if (!header_read) {
        expect(cell.empty());
        expect(png_memory_in_use() == 0);
        return;
    }
    expect(fault == Fault::none || fault == Fault::pixels || fault == Fault::too_many_colors ||
           fault == Fault::temporary_file || fault == Fault::wrong_size ||
           fault == Fault::outside_frame || fault == Fault::no_colors ||
           fault == Fault::foreign_palette || fault == Fault::short_cell ||
           fault == Fault::offset_range || fault == Fault::flattened);
    // Refused before anything is written, and -o writes nothing before the whole picture.
    if (fault == Fault::wrong_size || fault == Fault::no_colors || fault == Fault::outside_frame ||
        fault == Fault::flattened || fault == Fault::foreign_palette ||
        (fault != Fault::none && run.options.cut_to_visible))
        expect(cell.empty());
    if (fault != Fault::none && fault != Fault::outside_frame)
        return;

    // The second reading, from the same bytes.
    FILE* again = memory_input(data, size);
    auto png_again = std::make_unique<PngSource>();
    static PnmReader pnm_again;
    const Picture picture =
        read_picture(is_png ? source_of(png_again.get()) : source_of(&pnm_again), again);
    std::fclose(again);
    png_again.reset();
    expect(png_memory_in_use() == 0);
    if (fault == Fault::outside_frame) {
        check_outside(run, picture);
        return;
    }
    expect(run.old_whole && picture.whole);
    check_cell(cell, run, picture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fold(data, size);
    return 0;
}
