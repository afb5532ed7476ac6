#include "pixset/layer_folds.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "common/open_file.h"
#include "common/replace_file.h"
#include "common/staged_files.h"
#include "common/stream_io.h"
#include "kiss/cell_reader.h"
#include "ora/ora_reader.h"
#include "pixset/cell_folds.h"
#include "pixset/cell_pictures.h"
#include "pixset/layers.h"
#include "pixset/page_colors.h"
#include "png/png_source.h"

namespace {

alignas(PngSource) unsigned char png_storage[sizeof(PngSource)];

// A box of pixels, empty when x1 <= x0.
struct Box {
    long x0;
    long y0;
    long x1;
    long y1;
};

bool empty(const Box& box)
{
    return box.x1 <= box.x0 || box.y1 <= box.y0;
}

void take(Box* box, long x, long y)
{
    if (empty(*box)) {
        *box = Box{x, y, x + 1, y + 1};
        return;
    }
    box->x0 = x < box->x0 ? x : box->x0;
    box->y0 = y < box->y0 ? y : box->y0;
    box->x1 = x + 1 > box->x1 ? x + 1 : box->x1;
    box->y1 = y + 1 > box->y1 ? y + 1 : box->y1;
}

// A layer decoded: its RGBA pixels (malloc'd), where it stands and its visible box (in its own
// pixels).
struct Picture {
    uint8_t* rgba = nullptr;
    long width = 0;
    long height = 0;
    long x = 0;
    long y = 0;
    Box visible{0, 0, 0, 0};
};

// Decodes the layer's PNG. Fault::none; as ora_open_entry; Fault::header for a PNG that does
// not read; Fault::ora_limit past most_layer_pixels; Fault::read when memory is short.
Fault decode_layer(OraFile& ora, const OraLayer& layer, Picture* picture)
{
    FILE* stream = nullptr;
    Fault fault = ora_open_entry(ora, layer.entry, &stream);
    if (fault != Fault::none)
        return fault;
    // Default-initialised: its row buffers are written before they are read, and zeroing
    // them for each layer would cost more than the fold.
    PngSource* png = new (png_storage) PngSource;
    PictureInfo info{};
    const PictureSource source = source_of(png);
    fault = starts_png(peek_byte(stream)) ? source.start(stream, nullptr, &info) : Fault::header;
    if (fault == Fault::none && info.width * info.height > most_layer_pixels)
        fault = Fault::ora_limit;
    if (fault == Fault::none) {
        picture->rgba = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(
            4 * (info.width * info.height > 0 ? info.width * info.height : 1))));
        fault = picture->rgba ? Fault::none : Fault::read;
    }
    picture->width = info.width;
    picture->height = info.height;
    picture->x = layer.x;
    picture->y = layer.y;
    picture->visible = Box{0, 0, 0, 0};
    for (long y = 0; y < info.height && fault == Fault::none; ++y) {
        const uint8_t* row = nullptr;
        if (source.read_rgba8_row(&row) != Fault::none) {
            fault = Fault::header;
            break;
        }
        uint8_t* to = picture->rgba + 4 * info.width * y;
        std::memcpy(to, row, static_cast<size_t>(4 * info.width));
        long x0 = 0;
        while (x0 < info.width && row[4 * x0 + 3] == 0)
            ++x0;
        if (x0 == info.width)
            continue;
        long x1 = info.width - 1;
        while (row[4 * x1 + 3] == 0)
            --x1;
        take(&picture->visible, x0, y);
        take(&picture->visible, x1, y);
    }
    png->~PngSource();
    std::fclose(stream);
    return fault;
}

// Whether pixel x of a cell's row is visible (value or alpha not 0).
bool visible_at(const CellRow& row, long x)
{
    if (row.form == CellPixels::bgra)
        return row.pixels[4 * x + 3] != 0;
    return cell_value(row, x) != 0;
}

// The cell of cell line index: its layout and the box of its visible pixels (value or alpha
// not 0). Faults as open_cell_line, Fault::pixels for rows cut short.
Fault cell_box(const SetConfig& config, const SetFolder& folder, int index, int group,
               PageColors* colors, CellLayout* layout, Box* box, SetFailure* failure)
{
    static CellReader reader;
    char path[set_path_size];
    FILE* in = nullptr;
    Fault fault = open_cell_line(config, folder, index, group, colors, path, layout, &in, failure);
    *box = Box{0, 0, 0, 0};
    if (fault == Fault::none) {
        const CellHeader& cell = layout->cell;
        start_cell_rows(&reader, in, cell, false);
        for (long y = 0; y < cell.height && fault == Fault::none; ++y) {
            CellRow row{};
            if (next_cell_row(&reader, &row) != Fault::none) {
                fault = Fault::pixels;
                *failure = SetFailure{set_name(config, config.cells[index].name),
                                      config.cells[index].line, 0, 0};
                break;
            }
            long x0 = 0;
            while (x0 < row.n && !visible_at(row, x0))
                ++x0;
            if (x0 == row.n)
                continue;
            long x1 = row.n - 1;
            while (!visible_at(row, x1))
                --x1;
            take(box, x0, y);
            take(box, x1, y);
        }
    }
    if (in)
        std::fclose(in);
    return fault;
}

// A layer matched to a cell line, and what it says.
struct Match {
    int layer;  // of the file's layers
    Picture picture;
    CellLayout layout;
    Box cell;   // the cell's visible box, in its frame
    bool says;  // it says a move
    long dx;    // the move it says
    long dy;
};

// What an object's layers say: no move, a move, or moves unlike one another.
struct ObjectMove {
    bool said;
    bool unlike;
    long dx;
    long dy;
    long other_dx;
    long other_dy;
};

// Whether the layer's visible pixels all lie in its cell's frame, the frame's top left at
// (fx, fy) on the canvas; when not, the first visible pixel outside it (row by row) in
// (*out_x, *out_y), in the frame's own pixels.
bool inside_frame(const Picture& picture, const CellHeader& cell, long fx, long fy, long* out_x,
                  long* out_y)
{
    const Box& v = picture.visible;
    if (empty(v) || (picture.x + v.x0 >= fx && picture.y + v.y0 >= fy &&
                     picture.x + v.x1 <= fx + cell.width && picture.y + v.y1 <= fy + cell.height))
        return true;
    for (long y = v.y0; y < v.y1; ++y)
        for (long x = v.x0; x < v.x1; ++x) {
            if (picture.rgba[4 * (picture.width * y + x) + 3] == 0)
                continue;
            const long cx = picture.x + x - fx;
            const long cy = picture.y + y - fy;
            if (cx < 0 || cy < 0 || cx >= cell.width || cy >= cell.height) {
                *out_x = cx;
                *out_y = cy;
                return false;
            }
        }
    return true;
}

// The layer's pixels placed into its cell's frame (transparent black where the layer has
// none), read as a picture: what a PAM of RGB_ALPHA, maxval 255, of the frame would give,
// each row made from the layer as it is asked for. Its rows are as wide as a cell may be: one
// lives as a static.
struct FrameSource {
    // Starts the frame of cell.width x cell.height at (fx, fy) on the canvas over picture.
    void frame(const Picture* of, long width, long height, long fx, long fy)
    {
        picture = of;
        frame_width = width;
        frame_height = height;
        frame_x = fx;
        frame_y = fy;
    }

    Fault start(FILE*, PaletteHints*, PictureInfo* info)
    {
        y = 0;
        *info = PictureInfo{frame_width, frame_height, 255, true, true, nullptr};
        return Fault::none;
    }
    Fault read_rgba8_row(const uint8_t** row)
    {
        if (y >= frame_height)
            return Fault::pixels;
        const long ly = frame_y + y - picture->y;
        long x0 = picture->x - frame_x;
        x0 = x0 > 0 ? x0 : 0;
        long x1 = picture->x + picture->width - frame_x;
        x1 = x1 < frame_width ? x1 : frame_width;
        if (ly < 0 || ly >= picture->height || x1 <= x0) {
            std::memset(rgba, 0, static_cast<size_t>(4 * frame_width));
        } else {
            std::memset(rgba, 0, static_cast<size_t>(4 * x0));
            std::memcpy(rgba + 4 * x0,
                        picture->rgba + 4 * (picture->width * ly + (frame_x + x0 - picture->x)),
                        static_cast<size_t>(4 * (x1 - x0)));
            std::memset(rgba + 4 * x1, 0, static_cast<size_t>(4 * (frame_width - x1)));
        }
        ++y;
        *row = rgba;
        return Fault::none;
    }
    Fault read_rgb_row(const uint8_t** rgb_out, const uint8_t** transparent_out)
    {
        const uint8_t* p = nullptr;
        if (read_rgba8_row(&p) != Fault::none)
            return Fault::pixels;
        for (long x = 0; x < frame_width; ++x, p += 4) {
            rgb[3 * x] = p[0];
            rgb[3 * x + 1] = p[1];
            rgb[3 * x + 2] = p[2];
            transparent[x] = p[3] * 2 < 255;
        }
        *rgb_out = rgb;
        *transparent_out = transparent;
        return Fault::none;
    }
    const uint8_t* alpha_row()
    {
        for (long x = 0; x < frame_width; ++x)
            alpha[x] = rgba[4 * x + 3];
        return alpha;
    }
    Fault read_index_row(const uint8_t**)
    {
        return Fault::pixels;
    }

    const Picture* picture;
    long frame_width;
    long frame_height;
    long frame_x;
    long frame_y;
    long y;  // the next row
    uint8_t rgba[4 * max_cell_width];
    uint8_t rgb[3 * max_cell_width];
    uint8_t transparent[max_cell_width];
    uint8_t alpha[max_cell_width];
};

FrameSource frame_source;

// Whether two streams hold the same bytes; both are rewound after.
bool same_bytes(FILE* a, FILE* b)
{
    static uint8_t block_a[1 << 16];
    static uint8_t block_b[1 << 16];
    std::rewind(a);
    std::rewind(b);
    bool same = true;
    for (;;) {
        const size_t na = std::fread(block_a, 1, sizeof block_a, a);
        const size_t nb = std::fread(block_b, 1, sizeof block_b, b);
        if (na != nb || std::memcmp(block_a, block_b, na) != 0) {
            same = false;
            break;
        }
        if (na == 0)
            break;
    }
    std::rewind(a);
    std::rewind(b);
    return same;
}

// Folds the layer of match onto the cell of cell line index, its frame at the page position
// plus move, into *result; shown names it in messages. Faults as fold_onto_cell.
Fault fold_match(const SetConfig& config, const SetFolder& folder, int page, int index,
                 const Match& match, const ObjectMove& move, const FoldRules& rules,
                 const char* shown, PageColors* colors, CellFold* result, SetFailure* failure)
{
    const SetCell& cell = config.cells[index];
    const SetPosition& position = config.pages[page].positions[cell.object];
    const CellHeader& header = match.layout.cell;
    const long fx = position.x + header.x_offset + (move.said ? move.dx : 0);
    const long fy = position.y + header.y_offset + (move.said ? move.dy : 0);
    long out_x = 0;
    long out_y = 0;
    if (!inside_frame(match.picture, header, fx, fy, &out_x, &out_y)) {
        result->folded = Folded::refused;
        result->cell = nullptr;
        std::snprintf(result->text, sizeof result->text,
                      "``%s'' shows pixel (%ld, %ld) outside the frame of ``%s'' (%ld x %ld at "
                      "%ld, %ld)!",
                      shown, out_x + header.x_offset, out_y + header.y_offset,
                      set_name(config, cell.name), header.width, header.height, header.x_offset,
                      header.y_offset);
        return Fault::none;
    }
    if (header.width < 1 || header.height < 1) {
        // A cell of no pixels, and a layer of none visible: nothing to fold.
        result->folded = Folded::unchanged;
        result->cell = nullptr;
        return Fault::none;
    }
    frame_source.frame(&match.picture, header.width, header.height, fx, fy);
    return fold_source_onto_cell(config, folder, index, config.pages[page].group, rules,
                                 source_of(&frame_source), nullptr, shown, colors, result, failure);
}

// The byte spans of the position tokens of a page line and its continuation lines: for each
// object from 0, where its "X,Y" or "*" starts and ends in the .cnf's bytes.
struct Span {
    size_t at;
    size_t end;
};

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// Reads a signed number at *at (below end); false when there is none.
bool skip_signed(const char* text, size_t end, size_t* at)
{
    size_t i = *at;
    if (i < end && (text[i] == '-' || text[i] == '+'))
        ++i;
    const size_t digits = i;
    while (i < end && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == digits)
        return false;
    *at = i;
    return true;
}

// The position tokens of one line's text from at to end (its comment cut off), for objects
// from *object on, into spans (set_object_count of them); stops at a form not read, as the
// .cnf's reader does.
void line_spans(const char* text, size_t at, size_t end, long* object, Span* spans)
{
    while (at < end && blank(text[at]))
        ++at;
    while (at < end && *object < set_object_count) {
        const size_t start = at;
        if (text[at] == '*') {
            ++at;
        } else {
            if (!skip_signed(text, end, &at))
                return;
            while (at < end && blank(text[at]))
                ++at;
            if (at >= end || text[at] != ',')
                return;
            ++at;
            while (at < end && blank(text[at]))
                ++at;
            if (!skip_signed(text, end, &at))
                return;
        }
        if (at < end && !blank(text[at]))
            return;
        spans[(*object)++] = Span{start, at};
        while (at < end && blank(text[at]))
            ++at;
    }
}

// Finds the spans of the page line numbered line (from 1, lines ending in LF, CR LF or CR) and
// the lines beginning with a blank after it; *count the objects found.
void page_spans(const char* text, size_t size, long line, Span* spans, long* count)
{
    *count = 0;
    long number = 1;
    size_t at = 0;
    bool in_page = false;
    while (at < size) {
        size_t end = at;
        while (end < size && text[end] != '\n' && text[end] != '\r')
            ++end;
        const char* comment = static_cast<const char*>(std::memchr(text + at, ';', end - at));
        const size_t stop = comment ? static_cast<size_t>(comment - text) : end;
        if (number == line) {
            in_page = true;
            size_t i = at + 1;  // past '$'
            while (i < stop && blank(text[i]))
                ++i;
            while (i < stop && text[i] >= '0' && text[i] <= '9')
                ++i;
            line_spans(text, i, stop, count, spans);
        } else if (in_page) {
            if (end == at || !blank(text[at]))
                return;
            line_spans(text, at, stop, count, spans);
        }
        at = end;
        if (at < size && text[at] == '\r') {
            ++at;
            if (at < size && text[at] == '\n')
                ++at;
        } else if (at < size) {
            ++at;
        }
        ++number;
    }
}

// The .cnf anew: its bytes with the moved objects' spans written as their new positions.
struct NewConfig {
    const char* text;
    size_t size;
    const Span* spans;
    const bool* moved;
    const SetPosition* positions;
    long count;
};

Fault write_new_config(FILE* out, const void* context)
{
    const NewConfig& c = *static_cast<const NewConfig*>(context);
    size_t at = 0;
    for (long object = 0; object < c.count; ++object) {
        if (!c.moved[object])
            continue;
        const Span& span = c.spans[object];
        if (std::fwrite(c.text + at, 1, span.at - at, out) != span.at - at ||
            std::fprintf(out, "%d,%d", c.positions[object].x, c.positions[object].y) < 0)
            return Fault::write;
        at = span.end;
    }
    return std::fwrite(c.text + at, 1, c.size - at, out) == c.size - at ? Fault::none
                                                                        : Fault::write;
}

// Reads the whole file at path into *bytes (malloc'd). Fault::open, Fault::read.
Fault read_whole(const char* path, char** bytes, size_t* size)
{
    FILE* in = open_file(path, true);
    if (!in)
        return Fault::open;
    *bytes = nullptr;
    *size = 0;
    size_t room = 0;
    Fault fault = Fault::none;
    for (;;) {
        if (*size == room) {
            room = room ? 2 * room : 1 << 16;
            char* grown = static_cast<char*>(std::realloc(*bytes, room));
            if (!grown) {
                fault = Fault::read;
                break;
            }
            *bytes = grown;
        }
        const size_t n = std::fread(*bytes + *size, 1, room - *size, in);
        *size += n;
        if (n == 0)
            break;
    }
    if (std::ferror(in))
        fault = Fault::read;
    std::fclose(in);
    return fault;
}

// The run's state, kept in fixed memory beside the file read.
struct LayerRun {
    int first[set_cell_count];     // each cell line's first line of its cell file
    int line_of[ora_most_layers];  // each layer's cell line, or -1
    int layer_of[set_cell_count];  // each cell line's layer, or -1
    ObjectMove moves[set_object_count];
    bool moved[set_object_count];
    SetPosition positions[set_object_count];
    Span spans[set_object_count];
    Match matches[set_cell_count];  // each matched cell line's layer, decoded
    CellFold kept;
    CellFold next;
    PageColors colors;
    char shown[2][set_path_size];
};

// The name a layer is shown under in messages: "FILE.ora:NAME".
const char* shown_name(const char* ora_path, const char* name, char* shown)
{
    std::snprintf(shown, set_path_size, "%s:%s", ora_path, name);
    return shown;
}

// Decodes the layer of cell line index and finds what it says of a move, into match.
Fault read_match(const SetConfig& config, const SetFolder& folder, int page, OraFile& ora,
                 int index, int layer, PageColors* colors, Match* match, SetFailure* failure)
{
    std::free(match->picture.rgba);
    match->picture = Picture{};
    match->layer = layer;
    Fault fault = cell_box(config, folder, index, config.pages[page].group, colors, &match->layout,
                           &match->cell, failure);
    if (fault != Fault::none)
        return fault;
    fault = decode_layer(ora, ora.layers[layer], &match->picture);
    if (fault != Fault::none) {
        *failure = SetFailure{ora.layers[layer].name, 0, 0, 0};
        return fault;
    }
    const SetCell& cell = config.cells[index];
    const SetPosition& position = config.pages[page].positions[cell.object];
    const Box& l = match->picture.visible;
    const Box& c = match->cell;
    match->says =
        !empty(l) && !empty(c) && l.x1 - l.x0 == c.x1 - c.x0 && l.y1 - l.y0 == c.y1 - c.y0;
    match->dx = match->picture.x + l.x0 - (position.x + match->layout.cell.x_offset + c.x0);
    match->dy = match->picture.y + l.y0 - (position.y + match->layout.cell.y_offset + c.y0);
    return Fault::none;
}

void free_match(Match* match)
{
    std::free(match->picture.rgba);
    match->picture = Picture{};
}

// Matches the layers to cell lines, top first.
void match_layers(const SetConfig& config, const OraFile& ora, int page, LayerRun* r)
{
    for (int i = 0; i < config.cell_count; ++i)
        r->layer_of[i] = -1;
    for (long k = 0; k < ora.layer_count; ++k) {
        r->line_of[k] = -1;
        const OraLayer& layer = ora.layers[k];
        int object = 0;
        const char* cell_name = nullptr;
        if (std::strcmp(layer.name, "screen") == 0 || !layer.visible ||
            !layer_cell_line(layer.name, &object, &cell_name))
            continue;
        for (int i = 0; i < config.cell_count; ++i) {
            const SetCell& cell = config.cells[i];
            if (r->layer_of[i] >= 0 || cell.object != object ||
                !cell_shows_on(config, cell, page) ||
                !config.pages[page].positions[cell.object].given)
                continue;
            if (std::strcmp(set_name(config, cell.name), cell_name) == 0) {
                r->layer_of[i] = static_cast<int>(k);
                r->line_of[k] = i;
                break;
            }
        }
    }
}

// What every matched layer says of its object's move, into r->moves.
Fault find_moves(const SetConfig& config, const SetFolder& folder, int page, OraFile& ora,
                 LayerRun* r, SetFailure* failure)
{
    for (ObjectMove& move : r->moves)
        move = ObjectMove{false, false, 0, 0, 0, 0};
    for (int i = 0; i < config.cell_count; ++i) {
        if (r->layer_of[i] < 0)
            continue;
        Match& match = r->matches[i];
        const Fault fault =
            read_match(config, folder, page, ora, i, r->layer_of[i], &r->colors, &match, failure);
        if (fault != Fault::none)
            return fault;
        if (!match.says)
            continue;
        ObjectMove& move = r->moves[config.cells[i].object];
        if (!move.said) {
            move = ObjectMove{true, false, match.dx, match.dy, 0, 0};
        } else if (!move.unlike && (move.dx != match.dx || move.dy != match.dy)) {
            move.unlike = true;
            move.other_dx = match.dx;
            move.other_dy = match.dy;
        }
    }
    return Fault::none;
}

// Folds the layers of the cell file first named on line file; writes its line and stages it.
Fault fold_cell_file(const SetConfig& config, const SetFolder& folder, int page, OraFile& ora,
                     int file, const LayerFoldRun& run, const GuardedFiles& guarded, LayerRun* r,
                     FILE* out, long* refused, SetFailure* failure)
{
    bool kept = false;
    int kept_layer = -1;
    bool unlike = false;
    int unlike_layer = -1;
    Fault fault = Fault::none;
    for (int i = file; i < config.cell_count && fault == Fault::none; ++i) {
        if (r->first[i] != file || r->layer_of[i] < 0)
            continue;
        const ObjectMove& move = r->moves[config.cells[i].object];
        if (move.unlike)
            continue;  // the object is refused
        const int layer = r->layer_of[i];
        CellFold* result = kept ? &r->next : &r->kept;
        const char* shown =
            shown_name(run.ora_path, ora.layers[layer].name, r->shown[kept ? 1 : 0]);
        fault = fold_match(config, folder, page, i, r->matches[i], move, run.rules, shown,
                           &r->colors, result, failure);
        if (fault != Fault::none)
            break;
        if (!kept) {
            kept = true;
            kept_layer = layer;
            if (r->kept.folded == Folded::refused)
                break;
            continue;
        }
        const bool same =
            r->next.folded != Folded::refused && r->next.folded == r->kept.folded &&
            (!r->next.cell || !r->kept.cell || same_bytes(r->next.cell, r->kept.cell));
        if (r->next.folded == Folded::refused) {
            // Its own refusal says more than the unlikeness.
            if (r->kept.cell)
                std::fclose(r->kept.cell);
            std::swap(r->kept, r->next);
            r->next.cell = nullptr;
        } else if (!same) {
            unlike = true;
            unlike_layer = layer;
        }
        if (r->next.cell)
            std::fclose(r->next.cell);
        r->next.cell = nullptr;
        if (!same)
            break;
    }
    const char* name = set_name(config, config.cells[file].name);
    if (fault == Fault::none && kept) {
        if (unlike) {
            std::fprintf(out, "%s: refused: layers ``%s'' and ``%s'' give unlike cells\n", name,
                         ora.layers[kept_layer].name, ora.layers[unlike_layer].name);
            ++*refused;
        } else {
            write_fold_line(name, r->kept, out);
            if (r->kept.folded == Folded::refused)
                ++*refused;
            else if (r->kept.folded == Folded::changed && !run.dry_run) {
                fault = stage_folded_cell(r->kept, guarded);
                if (fault != Fault::none)
                    *failure = SetFailure{r->kept.cell_path, 0, 0, 0};
            }
        }
    } else if (fault == Fault::none && folder.verbose) {
        std::fprintf(out, "%s: no layer, left as it is\n", name);
    }
    if (r->kept.cell)
        std::fclose(r->kept.cell);
    r->kept.cell = nullptr;
    return fault;
}

// With -M, stages the .cnf with the moved positions; writes its line.
Fault stage_moves(const SetConfig& config, int page, const LayerFoldRun& run,
                  const GuardedFiles& guarded, long moves, LayerRun* r, FILE* out,
                  SetFailure* failure)
{
    char* text = nullptr;
    size_t size = 0;
    Fault fault = read_whole(run.cnf_path, &text, &size);
    if (fault != Fault::none) {
        std::free(text);
        *failure = SetFailure{run.cnf_path, 0, 0, 0};
        return fault;
    }
    long count = 0;
    page_spans(text, size, config.pages[page].line, r->spans, &count);
    const NewConfig context{text, size, r->spans, r->moved, r->positions, count};
    if (!run.dry_run)
        fault = stage_file(run.cnf_path, guarded, write_new_config, &context);
    if (fault != Fault::none)
        *failure = SetFailure{run.cnf_path, 0, 0, 0};
    else
        std::fprintf(out, "%s: page %d: %ld position%s written\n", run.cnf_path, page, moves,
                     moves == 1 ? "" : "s");
    std::free(text);
    return fault;
}

Fault run_layers(const SetConfig& config, const SetFolder& folder, int page,
                 const LayerFoldRun& run, OraFile& ora, const GuardedFiles& guarded, LayerRun* r,
                 FILE* out, long* refused, SetFailure* failure)
{
    match_layers(config, ora, page, r);
    Fault fault = find_moves(config, folder, page, ora, r, failure);
    for (int i = 0; i < config.cell_count && fault == Fault::none; ++i)
        if (r->first[i] == i)
            fault = fold_cell_file(config, folder, page, ora, i, run, guarded, r, out, refused,
                                   failure);
    for (int i = 0; i < config.cell_count; ++i)
        free_match(&r->matches[i]);
    if (fault != Fault::none)
        return fault;
    long moves = 0;
    for (int object = 0; object < set_object_count; ++object) {
        const ObjectMove& move = r->moves[object];
        r->moved[object] = false;
        if (move.unlike) {
            std::fprintf(out,
                         "#%d: refused: its layers moved unlike one another (by %ld,%ld and "
                         "%ld,%ld)\n",
                         object, move.dx, move.dy, move.other_dx, move.other_dy);
            ++*refused;
        } else if (move.said && (move.dx != 0 || move.dy != 0)) {
            const SetPosition& old = config.pages[page].positions[object];
            r->positions[object] = SetPosition{static_cast<int32_t>(old.x + move.dx),
                                               static_cast<int32_t>(old.y + move.dy), true};
            r->moved[object] = true;
            ++moves;
            std::fprintf(out, "#%d: moved by %ld,%ld to %d,%d on page %d\n", object, move.dx,
                         move.dy, r->positions[object].x, r->positions[object].y, page);
        }
    }
    for (long k = 0; k < ora.layer_count; ++k) {
        const OraLayer& layer = ora.layers[k];
        if (r->line_of[k] >= 0)
            continue;
        if (std::strcmp(layer.name, "screen") == 0)
            std::fprintf(out, "%s: the screen layer, left alone\n", layer.name);
        else if (!layer.visible)
            std::fprintf(out, "%s: hidden, left alone\n", layer.name);
        else
            std::fprintf(out, "%s: no cell line of page %d, left alone\n", layer.name, page);
    }
    if (moves > 0 && run.write_moves && *refused == 0)
        fault = stage_moves(config, page, run, guarded, moves, r, out, failure);
    return fault;
}

// The run's state: at namespace scope, as a local static would need the C++ runtime library's
// guard; initialized from {} so that it is constant-initialized (zero, its pages untouched until
// used) rather than written over by a constructor at start-up.
LayerRun r{};

}  // namespace

Fault fold_layers(const SetConfig& config, const SetFolder& folder, int page,
                  const LayerFoldRun& run, FILE* out, long* refused, SetFailure* failure,
                  char* detail, size_t detail_size)
{
    *refused = 0;
    detail[0] = '\0';
    if (const Fault fault = plan_page_cells(config, folder, page, r.first, &r.colors, failure);
        fault != Fault::none)
        return fault;
    FILE* in = open_file(run.ora_path, true);
    if (!in) {
        *failure = SetFailure{run.ora_path, 0, 0, 0};
        return Fault::open;
    }
    const GuardedFiles guarded = guarded_files(fileno(in));
    OraFile ora;
    Fault fault = ora_read(in, &ora);
    std::fclose(in);
    if (fault != Fault::none) {
        std::snprintf(detail, detail_size, "%s", ora.detail);
        ora_free(&ora);
        *failure = SetFailure{run.ora_path, 0, 0, 0};
        return fault;
    }
    if (!run.dry_run)
        begin_staging();
    fault = run_layers(config, folder, page, run, ora, guarded, &r, out, refused, failure);
    if (fault != Fault::none && ora.detail[0])
        std::snprintf(detail, detail_size, "%s", ora.detail);
    ora_free(&ora);
    return finish_staged_folds(run.dry_run, fault, *refused, failure);
}
