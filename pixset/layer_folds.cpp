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
        for (long x = 0; x < info.width; ++x)
            if (row[4 * x + 3] != 0)
                take(&picture->visible, x, y);
    }
    png->~PngSource();
    std::fclose(stream);
    return fault;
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
            for (long x = 0; x < row.n; ++x) {
                int value = 0;
                if (row.form == CellPixels::bgra)
                    value = row.pixels[4 * x + 3];
                else if (row.form == CellPixels::packed4)
                    value = x % 2 ? row.pixels[x / 2] & 0x0F : row.pixels[x / 2] >> 4;
                else
                    value = row.pixels[x];
                if (value != 0)
                    take(box, x, y);
            }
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

// The layer's pixels placed into its cell's frame, the frame's top left at (fx, fy) on the
// canvas, as a PAM of RGB_ALPHA in *bytes (malloc'd, *size bytes). Returns false, with the
// first visible pixel outside the frame in (*out_x, *out_y) in the frame's own pixels, when one
// is; Fault::read when memory is short.
enum class Framed { whole, outside, no_memory };
Framed frame_pam(const Picture& picture, const CellHeader& cell, long fx, long fy, char** bytes,
                 size_t* size, long* out_x, long* out_y)
{
    *bytes = nullptr;
    for (long y = picture.visible.y0; y < picture.visible.y1; ++y)
        for (long x = picture.visible.x0; x < picture.visible.x1; ++x) {
            if (picture.rgba[4 * (picture.width * y + x) + 3] == 0)
                continue;
            const long cx = picture.x + x - fx;
            const long cy = picture.y + y - fy;
            if (cx < 0 || cy < 0 || cx >= cell.width || cy >= cell.height) {
                *out_x = cx;
                *out_y = cy;
                return Framed::outside;
            }
        }
    char header[128];
    const int head = std::snprintf(header, sizeof header,
                                   "P7\nWIDTH %ld\nHEIGHT %ld\nDEPTH 4\nMAXVAL 255\nTUPLTYPE "
                                   "RGB_ALPHA\nENDHDR\n",
                                   cell.width, cell.height);
    const size_t pixels = static_cast<size_t>(4 * cell.width * cell.height);
    *size = static_cast<size_t>(head) + pixels;
    *bytes = static_cast<char*>(std::calloc(*size, 1));
    if (!*bytes)
        return Framed::no_memory;
    std::memcpy(*bytes, header, static_cast<size_t>(head));
    uint8_t* to = reinterpret_cast<uint8_t*>(*bytes + head);
    for (long y = 0; y < cell.height; ++y) {
        const long ly = fy + y - picture.y;
        if (ly < 0 || ly >= picture.height)
            continue;
        long x0 = picture.x - fx;
        x0 = x0 > 0 ? x0 : 0;
        long x1 = picture.x + picture.width - fx;
        x1 = x1 < cell.width ? x1 : cell.width;
        if (x1 > x0)
            std::memcpy(to + 4 * (cell.width * y + x0),
                        picture.rgba + 4 * (picture.width * ly + (fx + x0 - picture.x)),
                        static_cast<size_t>(4 * (x1 - x0)));
    }
    return Framed::whole;
}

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
                 const Match& match, const ObjectMove& move, bool snap, const char* shown,
                 PageColors* colors, CellFold* result, SetFailure* failure)
{
    const SetCell& cell = config.cells[index];
    const SetPosition& position = config.pages[page].positions[cell.object];
    const CellHeader& header = match.layout.cell;
    const long fx = position.x + header.x_offset + (move.said ? move.dx : 0);
    const long fy = position.y + header.y_offset + (move.said ? move.dy : 0);
    char* bytes = nullptr;
    size_t size = 0;
    long out_x = 0;
    long out_y = 0;
    const Framed framed = frame_pam(match.picture, header, fx, fy, &bytes, &size, &out_x, &out_y);
    if (framed == Framed::no_memory) {
        *failure = SetFailure{shown, 0, 0, 0};
        return Fault::read;
    }
    if (framed == Framed::outside) {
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
        std::free(bytes);
        result->folded = Folded::unchanged;
        result->cell = nullptr;
        return Fault::none;
    }
    FILE* stream = fmemopen(bytes, size, "rb");
    if (!stream) {
        std::free(bytes);
        *failure = SetFailure{shown, 0, 0, 0};
        return Fault::read;
    }
    const Fault fault = fold_onto_cell(config, folder, index, config.pages[page].group, snap,
                                       stream, shown, colors, result, failure);
    std::fclose(stream);
    std::free(bytes);
    return fault;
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
        if (std::strcmp(layer.name, "screen") == 0 || !layer.visible)
            continue;
        for (int i = 0; i < config.cell_count; ++i) {
            const SetCell& cell = config.cells[i];
            if (r->layer_of[i] >= 0 || !cell_shows_on(config, cell, page) ||
                !config.pages[page].positions[cell.object].given)
                continue;
            char name[set_name_size + 16];
            std::snprintf(name, sizeof name, "#%d %s", cell.object, set_name(config, cell.name));
            if (std::strcmp(name, layer.name) == 0) {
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
        fault = fold_match(config, folder, page, i, r->matches[i], move, run.snap, shown,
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
// guard.
LayerRun r;

}  // namespace

Fault fold_layers(const SetConfig& config, const SetFolder& folder, int page,
                  const LayerFoldRun& run, FILE* out, long* refused, SetFailure* failure,
                  char* detail, size_t detail_size)
{
    *refused = 0;
    detail[0] = '\0';
    if (page < 0 || page >= config.page_count) {
        *failure = SetFailure{nullptr, 0, page, 0};
        return Fault::no_page;
    }
    if (const Fault fault = plan_cell_pictures(config, folder, r.first, failure);
        fault != Fault::none)
        return fault;
    std::memset(r.colors.loaded, 0, sizeof r.colors.loaded);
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
    if (run.dry_run)
        return fault;
    if (fault != Fault::none || *refused > 0) {
        discard_staged();
        return fault;
    }
    const char* target = nullptr;
    fault = commit_staged(&target);
    if (fault != Fault::none)
        *failure = SetFailure{target, 0, 0, 0};
    return fault;
}
