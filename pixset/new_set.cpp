/*
 * Turns a layered .ora picture into a new KiSS set: a folder with one cell file for each visible
 * layer that shows something, one colour file and a .cnf. The work runs in two passes over the
 * layers. plan_set reads everything first and settles the screen colour, palette, cell boxes, file
 * names and object positions in a Plan; only then does write_set read each layer again and write
 * from that Plan. Written records the files made, so that make_set_from_layers can take them back
 * when a later step fails. Plan, Written and several row buffers are static, so only one run can
 * be under way at a time.
 */
#include "pixset/new_set.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/platform.h"
#include "kiss/cell_writer.h"
#include "kiss/color_file_reader.h"
#include "kiss/color_file_writer.h"
#include "kiss/header.h"
#include "kiss/set_config.h"
#include "ora/ora_reader.h"
#include "pixset/set_files.h"
#include "png/png_reader.h"

namespace {

// A file name in the new folder: 8 letters, a dot and 3.
constexpr size_t safe_name_size = 13;

// Colours to palette entries, by open addressing; a table far larger than the 256 it holds.
struct ColorIndex {
    // Must stay 1024, or change together with the shift in slot_of: 32 - 22 leaves 10 bits, which
    // is 0 to 1023.
    static constexpr uint32_t slots = 1024;
    uint32_t keys[slots];
    int16_t values[slots];  // -1: free
};

// Packs red, green and blue into 24 bits, so 255,128,0 gives 0xFF8000. Alpha takes no part: two
// pixels that differ only in alpha share an entry.
uint32_t color_key(const uint8_t* rgb)
{
    return static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
}

// The entry of key, or the free slot it would take.
uint32_t slot_of(const ColorIndex& index, uint32_t key)
{
    // The product wraps at 32 bits and its top ten bits pick the slot. On a clash the loop steps
    // to the next slot, wrapping at the end. It ends because at most 256 of the 1024 slots are
    // ever taken, so a free one is always met.
    uint32_t at = (key * 2654435761u) >> 22;
    while (index.values[at] >= 0 && index.keys[at] != key)
        at = (at + 1) % ColorIndex::slots;
    return at;
}

// One layer that becomes a cell: where its visible pixels stand on the canvas.
struct PlannedCell {
    // Index into plan.ora.layers; write_cell uses it to find the PNG again.
    long layer;
    // Canvas coordinates, not the layer's own: a box of left 10 and right 14 is 4 pixels wide.
    long left, top, right, bottom;  // right and bottom one past
    // The number after # in the .cnf, and the index into object_x and object_y. Cells of one layer
    // group share it.
    long object;
    long made_opaque;  // pixels of partial alpha
    long made_clear;
    char file[safe_name_size];
};

// These three are negative so that they can share Plan::outcome with cell indices, which start at
// 0.
constexpr long hidden_layer = -1;
constexpr long empty_layer = -2;
constexpr long the_screen = -3;

// Everything read and decided before the first file is written.
struct Plan {
    OraFile ora;
    // Allocated by plan_set and freed at the end of make_set_from_layers.
    PlannedCell* cells = nullptr;  // malloc'd, one a layer at most
    long cell_count = 0;
    long object_count = 0;
    // The smallest left of the object's cells, as object_y is the smallest top. The offset stored
    // in a cell is its distance from here, so it is never negative.
    int32_t object_x[ora_most_layers];
    int32_t object_y[ora_most_layers];
    // Entry 0 is what transparent pixels are written as in 4- and 8-bit cells, so no visible pixel
    // is ever given it.
    Rgb colors[palette_size];  // the colour file's group 0: made, or -c's
    int color_count = 0;       // made: entries filled; -c: the group's colours
    // One of these entries is entry 0, which leaves 15 or 255 for the layers' colours.
    int color_limit = 0;       // entries a made colour file may hold (16 or 256)
    ColorIndex index;
    bool given_colors = false;
    // Index of the layer taken as the screen, -1 when there is none. That layer makes no cell.
    long screen_layer = -1;
    Rgb screen{255, 255, 255};
    // What became of each layer: the cell it made, or hidden_layer, empty_layer, screen_layer.
    long outcome[ora_most_layers];
    char cnf_name[safe_name_size];
    char kcf_name[safe_name_size];
};

// Clears both numbers too, so that a message never shows those of an earlier failure. Text too
// long for its field is cut.
void set_failure(NewSetFailure* failure, const char* name, const char* detail = "")
{
    std::snprintf(failure->name, sizeof failure->name, "%s", name);
    std::snprintf(failure->detail, sizeof failure->detail, "%s", detail);
    failure->first = 0;
    failure->second = 0;
}

// ORA:ENTRY of the layer's PNG, for messages.
void name_entry(const NewSetRequest& request, const Plan& plan, long entry, NewSetFailure* failure)
{
    // Sets only the name and an empty detail; first and second keep what they held.
    std::snprintf(failure->name, sizeof failure->name, "%s:%s", request.ora_path,
                  ora_entry_name(plan.ora, entry));
    failure->detail[0] = '\0';
}

// Whether stem (lower case, no extension) names an MS-DOS device.
bool names_device(const char* stem)
{
    static const char* const devices[] = {"con", "prn", "aux", "nul", "clock$", nullptr};
    for (const char* const* d = devices; *d; ++d)
        if (std::strcmp(stem, *d) == 0)
            return true;
    // com1 to com9 and lpt1 to lpt9; com0 and com10 pass. The tests run left to right, so a stem
    // of just "com" stops at its end mark and stem[4] is not read.
    return (std::strncmp(stem, "com", 3) == 0 || std::strncmp(stem, "lpt", 3) == 0) &&
           stem[3] >= '1' && stem[3] <= '9' && stem[4] == '\0';
}

// The DOS-safe stem of name (its last path part, a leading "#N " and the extension taken off,
// lower case, letters, digits, '_' and '-', at most 8), or fallback when nothing is left.
void safe_stem(const char* name, const char* fallback, char* stem)
{
    if (const char* slash = std::strrchr(name, '/'))
        name = slash + 1;
    // Takes off "#12 " from "#12 hat". Both a digit and the space are needed: "#hat" is left as it
    // is here and loses its # in the filter below.
    if (name[0] == '#') {
        const char* p = name + 1;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (p > name + 1 && *p == ' ')
            name = p + 1;
    }
    // The last dot starts the extension, except as the first character, where cutting would leave
    // nothing: ".hat" becomes "hat", and "shirt.v2.png" becomes "shirtv2".
    const char* dot = std::strrchr(name, '.');
    const char* end = dot && dot != name ? dot : name + std::strlen(name);
    size_t n = 0;
    // Other characters are dropped, not replaced, and do not count towards the 8: "Red Hat.png"
    // gives "redhat". Each byte of a letter outside ASCII is dropped as well.
    for (const char* c = name; c < end && n < 8; ++c) {
        const char lower = *c >= 'A' && *c <= 'Z' ? static_cast<char>(*c + ('a' - 'A')) : *c;
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') || lower == '_' ||
            lower == '-')
            stem[n++] = lower;
    }
    stem[n] = '\0';
    // stem must have room for 9 bytes, and a fallback longer than 8 letters would be cut.
    if (n == 0)
        std::snprintf(stem, 9, "%s", fallback);
}

// A cell file name from the layer's name, taken by none of the cells before (a number in
// place of its last letters where it is, or where it names a device).
void unique_cell_name(const Plan& plan, const char* layer_name, char* file)
{
    char stem[9];
    safe_stem(layer_name, "layer", stem);
    // Tries the bare stem, then 1, 2 and so on until a name is free. The new cell must not be
    // counted in plan.cell_count yet, or its own slot would be among the names compared.
    for (long number = 0;; ++number) {
        char tried[32];
        if (number == 0) {
            std::snprintf(tried, sizeof tried, "%s", stem);
        } else {
            char digits[24];
            const int width = std::snprintf(digits, sizeof digits, "%ld", number);
            // The precision keeps just enough of the stem for the digits to fit in 8: "ribbonsx"
            // becomes "ribbons1" and, at 10, "ribbon10". A short stem loses nothing, so "hat"
            // becomes "hat1".
            std::snprintf(tried, sizeof tried, "%.*s%s", width < 8 ? 8 - width : 0, stem, digits);
        }
        // At most 8 letters, ".cel" and the end mark: exactly safe_name_size.
        std::snprintf(file, safe_name_size, "%.8s.cel", tried);
        bool taken = names_device(tried);
        for (long i = 0; i < plan.cell_count && !taken; ++i)
            taken = std::strcmp(plan.cells[i].file, file) == 0;
        if (!taken)
            return;
    }
}

// The layer's name as a .cnf comment holds it: printable ASCII, others as '?'.
void comment_text(const char* name, char* out, size_t size)
{
    size_t n = 0;
    for (const char* c = name; *c && n + 1 < size; ++c)
        out[n++] = *c >= 0x20 && *c < 0x7F ? *c : '?';
    out[n] = '\0';
}

// Opens the layer's PNG and starts reading it. Fault::ora_format with a detail for a PNG that
// does not start, else ora_open_entry's.
Fault open_layer_png(const NewSetRequest& request, Plan& plan, long entry, PngReader& reader,
                     FILE** stream, NewSetFailure* failure)
{
    // Named before anything can fail, so both faults below, and damaged_png after them, need only
    // add the detail.
    name_entry(request, plan, entry, failure);
    if (const Fault fault = ora_open_entry(plan.ora, entry, stream); fault != Fault::none) {
        std::snprintf(failure->detail, sizeof failure->detail, "%s", plan.ora.detail);
        return fault;
    }
    // When the PNG does not start, the stream stays open and is the caller's to close. Callers
    // therefore set their stream to nullptr first and close it whenever it is set.
    if (png_read_start(reader, *stream) != PngFault::none) {
        std::snprintf(failure->detail, sizeof failure->detail, "its PNG %s does not read",
                      ora_entry_name(plan.ora, entry));
        return Fault::ora_format;
    }
    return Fault::none;
}

// Fills in the detail alone and leaves failure->name as it stands.
Fault damaged_png(const Plan& plan, long entry, NewSetFailure* failure)
{
    std::snprintf(failure->detail, sizeof failure->detail, "its PNG %s is damaged or cut short",
                  ora_entry_name(plan.ora, entry));
    return Fault::ora_format;
}

// Whether the layer covers the canvas from 0,0 in one opaque colour; *color that colour.
// A PNG that does not read is no screen (the scan that follows names it).
bool is_screen_layer(const NewSetRequest& request, Plan& plan, const OraLayer& layer, Rgb* color,
                     NewSetFailure* failure)
{
    static uint8_t rgba[4 * png_max_side];
    PngReader reader;
    FILE* stream = nullptr;
    if (layer.x != 0 || layer.y != 0 ||
        open_layer_png(request, plan, layer.entry, reader, &stream, failure) != Fault::none) {
        // open_layer_png can fail with the stream already open.
        if (stream)
            std::fclose(stream);
        return false;
    }
    // The size must match exactly: a larger layer that covers the canvas is treated as an ordinary
    // one.
    bool flat = reader.info.width == static_cast<uint32_t>(plan.ora.width) &&
                reader.info.height == static_cast<uint32_t>(plan.ora.height);
    for (uint32_t y = 0; y < reader.info.height && flat; ++y) {
        flat = png_read_rgba_row(reader, rgba) == PngFault::none;
        // The first pixel sets the colour that all others are compared with. The comparison takes
        // an Rgb as three bytes in the order red, green, blue.
        if (flat && y == 0)
            *color = Rgb{rgba[0], rgba[1], rgba[2]};
        for (uint32_t x = 0; x < reader.info.width && flat; ++x)
            flat =
                rgba[4 * size_t(x) + 3] == 255 && std::memcmp(rgba + 4 * size_t(x), color, 3) == 0;
    }
    // Reads the PNG to its end, so that damage after the last row also rules the layer out.
    flat = flat && png_read_end(reader) == PngFault::none;
    std::fclose(stream);
    return flat;
}

// The entry of the colour of a visible pixel in a 4- or 8-bit cell: found, or added to a
// made colour file. -1 with the failure's detail when there is none.
int entry_of(const NewSetRequest& request, Plan& plan, const OraLayer& layer, const uint8_t* rgb,
             long x, long y, NewSetFailure* failure)
{
    const uint32_t key = color_key(rgb);
    const uint32_t at = slot_of(plan.index, key);
    // Colours met before end here, so the palette search and the limit below concern new colours
    // only.
    if (plan.index.values[at] >= 0)
        return plan.index.values[at];
    int entry = -1;
    if (plan.given_colors) {
        // A 4-bit pixel can hold only 0 to 15, so of a 256-colour group just the first 16 entries
        // are searched. The search starts at 1 because entry 0 means transparent; a colour found
        // only there counts as missing. Of equal entries the lowest is taken.
        const int below = request.depth == 4 && plan.color_count > 16 ? 16 : plan.color_count;
        for (int i = 1; i < below && entry < 0; ++i)
            if (std::memcmp(&plan.colors[i], rgb, 3) == 0)
                entry = i;
        if (entry < 0) {
            std::snprintf(failure->detail, sizeof failure->detail,
                          "layer ``%s'' shows #%02x%02x%02x at %ld,%ld, which is no colour of "
                          "``%s'''s group 0%s",
                          layer.name, rgb[0], rgb[1], rgb[2], x, y, request.color_path,
                          request.depth == 4 ? " below entry 16" : "");
            return -1;
        }
    } else {
        // color_count includes entry 0: at depth 4 the sixteenth different colour finds it at 16
        // and fails, hence the 15 in the message.
        if (plan.color_count >= plan.color_limit) {
            std::snprintf(failure->detail, sizeof failure->detail,
                          "the layers show more than %d colours, the most a %d-bit cell holds: "
                          "give %s",
                          plan.color_limit - 1, request.depth,
                          request.depth == 4 ? "-d 8 or -d 32" : "-d 32");
            return -1;
        }
        entry = plan.color_count++;
        plan.colors[entry] = Rgb{rgb[0], rgb[1], rgb[2]};
    }
    // Remembered in both modes, because write_cell looks colours up in the index alone and never
    // searches the palette.
    plan.index.keys[at] = key;
    plan.index.values[at] = static_cast<int16_t>(entry);
    return entry;
}

// Reads the layer once: the box of its visible pixels on the canvas, and in a 4- or 8-bit cell
// the entry of every colour it shows. *visible false when it shows none.
Fault scan_layer(const NewSetRequest& request, Plan& plan, const OraLayer& layer, PlannedCell* cell,
                 bool* visible, NewSetFailure* failure)
{
    static uint8_t rgba[4 * png_max_side];
    PngReader reader;
    FILE* stream = nullptr;
    Fault fault = open_layer_png(request, plan, layer.entry, reader, &stream, failure);
    const bool deep = request.depth == 32;
    // Starts with an inside-out box, which the first visible pixel turns into a real one. If none
    // is found, right stays at 0 and is not above left, which is how *visible is decided.
    cell->left = plan.ora.width;
    cell->top = plan.ora.height;
    cell->right = 0;
    cell->bottom = 0;
    for (uint32_t row = 0; fault == Fault::none && row < reader.info.height; ++row) {
        if (png_read_rgba_row(reader, rgba) != PngFault::none) {
            fault = damaged_png(plan, layer.entry, failure);
            break;
        }
        // Layers may start off the canvas: with layer.x at -10, columns 0 to 9 are passed over and
        // column 10 lands on x 0.
        const long y = layer.y + static_cast<long>(row);
        // Skips the row only after it has been read, since PNG rows come strictly in order.
        if (y < 0 || y >= plan.ora.height)
            continue;
        for (uint32_t column = 0; column < reader.info.width; ++column) {
            const long x = layer.x + static_cast<long>(column);
            const uint8_t* p = rgba + 4 * size_t(column);
            if (x < 0 || x >= plan.ora.width || p[3] == 0)
                continue;
            // Cells of 4 and 8 bits have no partial alpha: 128 to 254 becomes opaque, 1 to 127
            // transparent. At 32 bits alpha is kept, so every pixel above 0 counts as visible.
            if (!deep && p[3] < 255)
                ++(p[3] >= 128 ? cell->made_opaque : cell->made_clear);
            if (!deep && p[3] < 128)
                continue;
            if (!deep && entry_of(request, plan, layer, p, x, y, failure) < 0) {
                fault = Fault::too_many_colors;
                // The fault belongs to the whole picture, not to one PNG, so the name goes back to
                // the .ora itself.
                std::snprintf(failure->name, sizeof failure->name, "%s", request.ora_path);
                // Leaves the column loop only; the fault then stops the row loop through its
                // condition.
                break;
            }
            cell->left = x < cell->left ? x : cell->left;
            cell->right = x + 1 > cell->right ? x + 1 : cell->right;
            cell->top = y < cell->top ? y : cell->top;
            // Rows only go down the canvas, so the latest is the lowest and needs no comparison.
            cell->bottom = y + 1;
        }
    }
    // Asked only after every row was read; it catches a file damaged or cut short behind its
    // pixels.
    if (fault == Fault::none && png_read_end(reader) != PngFault::none)
        fault = damaged_png(plan, layer.entry, failure);
    if (stream)
        std::fclose(stream);
    *visible = cell->right > cell->left;
    return fault;
}

// -c's group 0 into the plan. Fault::open or Fault::read (failure naming it).
Fault load_given_colors(const NewSetRequest& request, Plan& plan, NewSetFailure* failure)
{
    set_failure(failure, request.color_path);
    FILE* stream = std::fopen(request.color_path, "rb");
    if (!stream)
        return Fault::open;
    // Static, so it keeps its contents between calls; start_color_file must come before any use.
    static ColorFileReader reader;
    Fault fault = start_color_file(&reader, stream);
    const long colors = reader.layout.colors_per_group;
    // A file with no group or no colours has no group 0 to take, and counts as unreadable.
    if (fault == Fault::none && (reader.layout.groups < 1 || colors < 1))
        fault = Fault::read;
    // Capped at the size of plan.colors, which read_color_group fills next.
    plan.color_count = static_cast<int>(colors > palette_size ? palette_size : colors);
    if (fault == Fault::none)
        fault = read_color_group(&reader, plan.color_count, plan.colors);
    std::fclose(stream);
    plan.given_colors = true;
    // Whatever goes wrong once the file is open is reported as Fault::read.
    return fault == Fault::none ? Fault::none : Fault::read;
}

// Reads and checks everything: the .ora, -c's colours, every layer; names the cells and
// places the objects.
Fault plan_set(const NewSetRequest& request, Plan& plan, NewSetFailure* failure)
{
    set_failure(failure, request.ora_path);
    FILE* in = std::fopen(request.ora_path, "rb");
    if (!in)
        return Fault::open;
    // The file is closed straight after this; from here on the layers are opened through plan.ora
    // alone.
    Fault fault = ora_read(in, &plan.ora);
    std::fclose(in);
    if (fault != Fault::none) {
        set_failure(failure, request.ora_path, plan.ora.detail);
        return fault;
    }
    if (plan.ora.width > most_screen_side || plan.ora.height > most_screen_side) {
        failure->first = plan.ora.width;
        failure->second = plan.ora.height;
        return Fault::too_large;
    }
    // Two bytes of 0xFF make an int16_t of -1, a free slot. Plan{} leaves zeros, which would read
    // as slots already holding entry 0, so this must come before the first entry_of.
    std::memset(plan.index.values, 0xFF, sizeof plan.index.values);
    plan.color_limit = request.depth == 4 ? 16 : palette_size;
    const long count = plan.ora.layer_count;
    // Only the last layer of the list can be the screen, and only when it is visible.
    if (count > 0 && plan.ora.layers[count - 1].visible &&
        is_screen_layer(request, plan, plan.ora.layers[count - 1], &plan.screen, failure))
        plan.screen_layer = count - 1;
    if (request.color_path) {
        if ((fault = load_given_colors(request, plan, failure)) != Fault::none)
            return fault;
    } else {
        // Counting entry 0 as used makes the first colour of the layers entry 1.
        plan.colors[0] = plan.screen;
        plan.color_count = 1;
    }
    // Asks for at least one element: calloc of none may return null, which would pass for a
    // failure.
    plan.cells = static_cast<PlannedCell*>(std::calloc(count > 0 ? count : 1, sizeof(PlannedCell)));
    if (!plan.cells)
        return Fault::read;
    // The object each group has been given, -1 for none yet. It is static and so must be reset for
    // every run.
    static long group_object[ora_most_layers];
    for (long g = 0; g < plan.ora.group_count; ++g)
        group_object[g] = -1;
    for (long i = 0; i < count; ++i) {
        const OraLayer& layer = plan.ora.layers[i];
        plan.outcome[i] = i == plan.screen_layer ? the_screen : hidden_layer;
        if (i == plan.screen_layer || !layer.visible)
            continue;
        PlannedCell& cell = plan.cells[plan.cell_count];
        cell.layer = i;
        bool visible = false;
        if ((fault = scan_layer(request, plan, layer, &cell, &visible, failure)) != Fault::none)
            return fault;
        // The cell's index is the count before it is raised below.
        plan.outcome[i] = visible ? plan.cell_count : empty_layer;
        if (!visible)
            continue;
        // The first layer of a group that shows something makes the object and later ones join it,
        // so their cells move together. A layer outside any group gets an object of its own.
        if (layer.group >= 0 && group_object[layer.group] >= 0) {
            cell.object = group_object[layer.group];
        } else {
            cell.object = plan.object_count++;
            if (layer.group >= 0)
                group_object[layer.group] = cell.object;
            plan.object_x[cell.object] = static_cast<int32_t>(cell.left);
            plan.object_y[cell.object] = static_cast<int32_t>(cell.top);
        }
        int32_t& ox = plan.object_x[cell.object];
        int32_t& oy = plan.object_y[cell.object];
        // With cells at left 30 and 12 the object ends at 12, and write_cell stores offsets 18 and
        // 0. The offsets are therefore final only after all layers are scanned, one reason why no
        // cell is written in this loop.
        ox = cell.left < ox ? static_cast<int32_t>(cell.left) : ox;
        oy = cell.top < oy ? static_cast<int32_t>(cell.top) : oy;
        // Must come before the count is raised, as unique_cell_name compares with the counted
        // cells only.
        unique_cell_name(plan, layer.name, cell.file);
        ++plan.cell_count;
    }
    char stem[9];
    safe_stem(request.ora_path, "set", stem);
    std::snprintf(plan.cnf_name, sizeof plan.cnf_name, "%s.cnf", stem);
    // Without -c, stem still holds the .ora's name, so "doll.ora" gives doll.cnf and doll.kcf.
    if (request.color_path)
        safe_stem(request.color_path, "colors", stem);
    std::snprintf(plan.kcf_name, sizeof plan.kcf_name, "%s.kcf", stem);
    return Fault::none;
}

// The files written so far, to take back after a failure.
struct Written {
    // Room for a cell from every layer, the colour file and the .cnf.
    char names[ora_most_layers + 2][safe_name_size];
    long count = 0;
    // Whether the folder is this run's own and may be removed after a failure.
    bool made_dir = false;
};

// Opens dir/name for writing, a new file; nullptr (failure naming it) when it does not open.
FILE* create_in(const NewSetRequest& request, Written& written, const char* name,
                NewSetFailure* failure)
{
    char path[4096 + safe_name_size + 1];
    std::snprintf(path, sizeof path, "%s/%s", request.dir, name);
    set_failure(failure, path);
    // The x makes fopen fail when the file exists. Nothing is overwritten, and every name in
    // written is a file this run made and may delete.
    FILE* stream = std::fopen(path, "wbx");
    // Recorded as soon as it is open, so that a half-written file is removed too.
    if (stream)
        std::snprintf(written.names[written.count++], safe_name_size, "%s", name);
    return stream;
}

// Closes the stream in every case. fclose writes out what is still buffered, so a full disk may
// show only there; ferror has to be asked before it, while the stream exists. An earlier fault is
// kept over either.
Fault finish_file(FILE* stream, Fault fault)
{
    const bool failed = std::ferror(stream) != 0;
    const bool closed = std::fclose(stream) == 0;
    return fault != Fault::none ? fault : (failed || !closed ? Fault::write : Fault::none);
}

// Writes the cell of plan.cells[n] from a second reading of its layer.
Fault write_cell(const NewSetRequest& request, Plan& plan, long n, Written& written,
                 NewSetFailure* failure)
{
    static uint8_t rgba[4 * png_max_side];
    static uint8_t indices[max_cell_width];
    static uint8_t rgb[3 * max_cell_width];
    static uint8_t alpha[max_cell_width];
    static uint8_t stored[4 * max_cell_width];
    const PlannedCell& cell = plan.cells[n];
    const OraLayer& layer = plan.ora.layers[cell.layer];
    PngReader reader;
    FILE* in = nullptr;
    Fault fault = open_layer_png(request, plan, layer.entry, reader, &in, failure);
    // The cell file is made only once its PNG has started, so a PNG that fails to open leaves no
    // file behind.
    FILE* out = fault == Fault::none ? create_in(request, written, cell.file, failure) : nullptr;
    if (fault == Fault::none && !out)
        fault = Fault::write;
    const long width = cell.right - cell.left;
    if (fault == Fault::none)
        fault = write_cell_layout(out, request.depth == 32 ? cell32_file_mark : cell_file_mark,
                                  request.depth, width, cell.bottom - cell.top,
                                  cell.left - plan.object_x[cell.object],
                                  cell.top - plan.object_y[cell.object]);
    const size_t row_size = cell_row_size(request.depth, width);
    // Goes through all rows, also those outside the box, because they can only be read in order
    // and png_read_end follows the last one.
    for (uint32_t row = 0; fault == Fault::none && row < reader.info.height; ++row) {
        if (png_read_rgba_row(reader, rgba) != PngFault::none) {
            fault = damaged_png(plan, layer.entry, failure);
            break;
        }
        const long y = layer.y + static_cast<long>(row);
        if (y < cell.top || y >= cell.bottom)
            continue;
        for (long x = cell.left; x < cell.right; ++x) {
            // Undoes the shift made in scan_layer: with layer.x at -10, canvas x 0 is column 10.
            const long column = x - layer.x;
            const bool inside = column >= 0 && column < static_cast<long>(reader.info.width);
            const uint8_t* p = inside ? rgba + 4 * column : nullptr;
            const long i = x - cell.left;
            if (request.depth == 32) {
                std::memcpy(rgb + 3 * i, p ? p : rgba, 3);
                alpha[i] = p ? p[3] : 0;
                if (!p)
                    std::memset(rgb + 3 * i, 0, 3);
            } else {
                // The limit of 128 must equal scan_layer's. It ensures that each colour looked up
                // was indexed there; one that was not would give -1 from a free slot and be stored
                // as 255.
                indices[i] =
                    p && p[3] >= 128
                        ? static_cast<uint8_t>(plan.index.values[slot_of(plan.index, color_key(p))])
                        : 0;
            }
        }
        if (request.depth == 32)
            put_bgra(rgb, alpha, width, stored);
        else if (request.depth == 4)
            pack_indices4(indices, width, stored);
        else
            std::memcpy(stored, indices, static_cast<size_t>(width));
        // A failed write sets the fault, which ends the loop; the file is still closed below.
        if (std::fwrite(stored, 1, row_size, out) != row_size)
            fault = Fault::write;
    }
    if (fault == Fault::none && png_read_end(reader) != PngFault::none)
        fault = damaged_png(plan, layer.entry, failure);
    if (in)
        std::fclose(in);
    if (out) {
        // Takes the fault so far and hands it back, so a close that fails after another fault does
        // not hide the first.
        const Fault closed = finish_file(out, fault);
        if (fault == Fault::none && closed != Fault::none) {
            char path[4096 + safe_name_size + 1];
            std::snprintf(path, sizeof path, "%s/%s", request.dir, cell.file);
            set_failure(failure, path);
        }
        fault = closed;
    }
    return fault;
}

// Writes either a copy of -c's file or a new colour file of one group. With -c the bytes are
// copied, so groups after the first, which the plan does not load, are carried over too.
Fault write_colors(const NewSetRequest& request, const Plan& plan, Written& written,
                   NewSetFailure* failure)
{
    FILE* out = create_in(request, written, plan.kcf_name, failure);
    if (!out)
        return Fault::write;
    Fault fault = Fault::none;
    if (plan.given_colors) {
        // -c's bytes as they are.
        FILE* in = std::fopen(request.color_path, "rb");
        char buffer[65536];
        size_t got = 0;
        while (in && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            if (std::fwrite(buffer, 1, got, out) != got)
                fault = Fault::write;
        if (!in || std::ferror(in))
            fault = Fault::write;
        if (in)
            std::fclose(in);
    } else {
        const ColorFileLayout layout{true, 24, plan.color_limit, 1};
        // A made file always has the full 16 or 256 entries. With 5 colours at depth 4, entries 5
        // to 15 are written from this emptied array.
        Rgb entries[palette_size] = {};
        std::memcpy(entries, plan.colors, sizeof(Rgb) * static_cast<size_t>(plan.color_count));
        fault = write_color_file_start(out, layout);
        if (fault == Fault::none)
            fault = write_color_entries(out, layout, entries, plan.color_limit);
    }
    return finish_file(out, fault);
}

// Writes the comment, the screen size, the colour file, a line for each cell in layer order, then
// the positions of the objects. Single writes are not checked: an error stays on the stream and
// finish_file finds it.
Fault write_cnf(const NewSetRequest& request, const Plan& plan, Written& written,
                NewSetFailure* failure)
{
    FILE* out = create_in(request, written, plan.cnf_name, failure);
    if (!out)
        return Fault::write;
    const char* base = std::strrchr(request.ora_path, '/');
    char text[ora_name_size];
    comment_text(base ? base + 1 : request.ora_path, text, sizeof text);
    // The %% prints the one % that marks a colour file's line in a .cnf.
    std::fprintf(out, "; made by pixset -N from %s\n(%ld,%ld)\n%%%s\n", text, plan.ora.width,
                 plan.ora.height, plan.kcf_name);
    for (long i = 0; i < plan.cell_count; ++i) {
        const PlannedCell& cell = plan.cells[i];
        comment_text(plan.ora.layers[cell.layer].name, text, sizeof text);
        std::fprintf(out, "#%ld %s ; %s\n", cell.object, cell.file, text);
    }
    // The 0 chooses colour group 0, the one the cells' entries were matched with. The positions
    // follow by object number, so their order must not change.
    std::fputs("$0", out);
    // Breaks the line before objects 8, 16 and so on.
    for (long o = 0; o < plan.object_count; ++o)
        std::fprintf(out, "%s%d,%d", o > 0 && o % 8 == 0 ? "\n  " : " ", plan.object_x[o],
                     plan.object_y[o]);
    std::fputs("\n", out);
    return finish_file(out, Fault::none);
}

// Whether dir exists (*exists) and, if so, is a folder holding nothing.
bool usable_folder(const char* dir, bool* exists)
{
    struct stat status {};
    *exists = stat(dir, &status) == 0;
    // A folder that does not exist will do, since it is made later. Any other error, such as a
    // path that may not be searched, refuses it.
    if (!*exists)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return false;
    DIR* folder = opendir(dir);
    if (!folder)
        return false;
    bool empty = true;
    // Every folder lists "." and ".."; any other entry, hidden files included, makes it not empty.
    while (const dirent* entry = readdir(folder))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            empty = false;
    closedir(folder);
    return empty;
}

// Stops at the first fault. The .cnf comes last, so it is not begun before all the files it names
// are complete.
Fault write_set(const NewSetRequest& request, Plan& plan, Written& written, NewSetFailure* failure)
{
    Fault fault = Fault::none;
    for (long i = 0; i < plan.cell_count && fault == Fault::none; ++i)
        fault = write_cell(request, plan, i, written, failure);
    if (fault == Fault::none)
        fault = write_colors(request, plan, written, failure);
    if (fault == Fault::none)
        fault = write_cnf(request, plan, written, failure);
    return fault;
}

// The one run's plan and files, outside the function: a static inside one would need the
// C++ runtime library's guards.
Plan plan;
Written written;

// The line about layer i.
void say_outcome(const Plan& plan, long i, FILE* out)
{
    const char* name = plan.ora.layers[i].name;
    const long outcome = plan.outcome[i];
    if (outcome == the_screen) {
        std::fprintf(out, "layer ``%s'': the screen, colour #%02x%02x%02x\n", name, plan.screen.red,
                     plan.screen.green, plan.screen.blue);
        return;
    }
    if (outcome == hidden_layer || outcome == empty_layer) {
        std::fprintf(out, "layer ``%s'': %s, left out\n", name,
                     outcome == hidden_layer ? "hidden" : "no visible pixel on the canvas");
        return;
    }
    // Past the three negative marks, outcome is an index into plan.cells.
    const PlannedCell& cell = plan.cells[outcome];
    std::fprintf(out, "layer ``%s'': %s, object %ld, %ld x %ld at %ld,%ld", name, cell.file,
                 cell.object, cell.right - cell.left, cell.bottom - cell.top, cell.left, cell.top);
    // Says nothing for 32-bit cells, where scan_layer does not count partial alpha.
    if (cell.made_opaque + cell.made_clear > 0)
        std::fprintf(out, "; of partial alpha %ld pixels made opaque, %ld transparent",
                     cell.made_opaque, cell.made_clear);
    std::fputs("\n", out);
}

}  // namespace

// Checks the folder, plans, makes the folder, writes, then either reports every layer to out or
// undoes the writing. A fault while planning leaves the disk untouched, as the folder is made only
// after it.
Fault make_set_from_layers(const NewSetRequest& request, FILE* out, NewSetFailure* failure)
{
    bool exists = false;
    if (!usable_folder(request.dir, &exists)) {
        set_failure(failure, request.dir);
        return Fault::folder_not_empty;
    }
    // Clears the last run's results, including the pointer to cells already freed.
    plan = Plan{};
    Fault fault = plan_set(request, plan, failure);
    written.count = 0;
    written.made_dir = false;
    if (fault == Fault::none) {
        if (!exists && !make_folder(request.dir)) {
            set_failure(failure, request.dir);
            fault = Fault::write;
        }
        // True only when this run made the folder; an empty one that was there before stays after
        // a failure.
        written.made_dir = !exists && fault == Fault::none;
    }
    if (fault == Fault::none)
        fault = write_set(request, plan, written, failure);
    if (fault != Fault::none) {
        for (long i = 0; i < written.count; ++i) {
            char path[4096 + safe_name_size + 1];
            std::snprintf(path, sizeof path, "%s/%s", request.dir, written.names[i]);
            unlink(path);
        }
        // Comes after the files are deleted, because rmdir removes only an empty folder.
        if (written.made_dir)
            rmdir(request.dir);
    } else {
        for (long i = 0; i < plan.ora.layer_count; ++i)
            say_outcome(plan, i, out);
        // For a made colour file the number of colours includes entry 0.
        std::fprintf(out, "%s/%s: %ld cells of %ld objects, %s of %d colours\n", request.dir,
                     plan.cnf_name, plan.cell_count, plan.object_count, plan.kcf_name,
                     plan.color_count);
    }
    // Reached after success and failure alike. Where planning stopped before the cells were
    // allocated the pointer is null, which free accepts.
    std::free(plan.cells);
    ora_free(&plan.ora);
    return fault;
}
