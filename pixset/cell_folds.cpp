/*
 * Folds edited pictures back onto the cell files of a set, all of them or none. fold_cell_pictures
 * plans a page's cells, finds the PNG of each distinct cell file and has fold_picture_onto_cell
 * build the new cell in a temporary stream, compare it with the old one and call it unchanged,
 * changed or refused. Changed cells are staged, and finish_staged_folds commits them together or
 * discards them. The same folding serves outside callers through fold_onto_cell and
 * fold_source_onto_cell. Readers, palettes and buffers are static, so folds must run one after
 * another.
 */
#include "pixset/cell_folds.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "common/open_file.h"
#include "common/platform.h"
#include "common/replace_file.h"
#include "common/staged_files.h"
#include "common/stream_io.h"
#include "kiss/cell_reader.h"
#include "netpbm/pnm_reader.h"
#include "pixfold/fold.h"
#include "pixset/cell_pictures.h"
#include "pixset/page_colors.h"
#include "png/png_source.h"

namespace {

// The PNG source, made fresh for each picture (a reader reads one picture) in storage of its
// own, and its context freed after it; a local static would need the C++ runtime library's
// guard.
alignas(PngSource) unsigned char png_storage[sizeof(PngSource)];

// Builds the object in png_storage, so the one before must have been destroyed by then;
// fold_picture_onto_cell calls the destructor by hand once its fold is over.
PngSource* fresh_png_source()
{
    return new (png_storage) PngSource();
}

// stat follows symbolic links, so a link to a regular file counts; a missing path or a folder does
// not.
bool is_file(const char* path)
{
    struct stat status {};
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

bool same_rgb(const Rgb& a, const Rgb& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Adds the differences of one row to the totals. A pixel goes to at most one of transparent,
// opaque and new_color, but unknown is counted besides these. With 16 known colours, a pixel going
// from value 3 to 20 adds to changed and unknown, and to new_color if the two entries differ. A
// value moved to another entry of the same colour adds to changed alone, so the parts may sum to
// less than changed.
void count_row(const CellRow& before, const CellRow& after, const Rgb* entries, int known,
               Changes* changes)
{
    for (long x = 0; x < before.n; ++x) {
        if (before.form == CellPixels::bgra) {
            const uint8_t* o = before.pixels + 4 * x;
            const uint8_t* n = after.pixels + 4 * x;
            if (std::memcmp(o, n, 4) == 0)
                continue;
            ++changes->changed;
            // Only an alpha of exactly 0 counts as transparent: a change from 128 to 255 is a new
            // color, and so is a change of the colour bytes under an alpha that stays 0.
            if (n[3] == 0 && o[3] != 0)
                ++changes->transparent;
            else if (o[3] == 0 && n[3] != 0)
                ++changes->opaque;
            else
                ++changes->new_color;
            continue;
        }
        const int o = cell_value(before, x);
        const int n = cell_value(after, x);
        if (o == n)
            continue;
        ++changes->changed;
        if (n >= known)
            ++changes->unknown;
        if (n == 0)
            ++changes->transparent;
        else if (o == 0)
            ++changes->opaque;
        else if (!same_rgb(entries[o], entries[n]))
            ++changes->new_color;
    }
}

// Compares the new cell in folded (a cell of the old one's layout, at its start) with the old
// cell at cell_path, pixel by pixel, a palette cell's values through entries, of which known
// are the colour file's. Fault::pixels when either is cut short.
Fault count_changes(const SetFolder& folder, const char* cell_path, FILE* folded,
                    const Rgb* entries, int known, Changes* changes)
{
    static CellReader old_reader;
    static CellReader new_reader;
    *changes = Changes{0, 0, 0, 0, 0};
    CellLayout layout{};
    FILE* old = nullptr;
    CellHeader header{};
    // The old cell is opened afresh, as the fold has read and closed its own stream of it.
    Fault fault =
        open_cell(SetFolder{folder.cnf_path, false, folder.archive}, cell_path, &layout, &old);
    if (fault == Fault::none)
        fault = read_cell_header(folded, &header);
    // The rows are compared in step, with the old row's length used for both, so width, height and
    // bits must agree first.
    if (fault == Fault::none &&
        (header.width != layout.cell.width || header.height != layout.cell.height ||
         header.bits != layout.cell.bits))
        fault = Fault::format;
    if (fault == Fault::none) {
        start_cell_rows(&old_reader, old, layout.cell, false);
        start_cell_rows(&new_reader, folded, header, false);
        for (long y = 0; y < header.height && fault == Fault::none; ++y) {
            CellRow before{};
            CellRow after{};
            if (next_cell_row(&old_reader, &before) != Fault::none ||
                next_cell_row(&new_reader, &after) != Fault::none)
                fault = Fault::pixels;
            else
                count_row(before, after, entries, known, changes);
        }
    }
    // Only the old cell is closed here; folded still belongs to the caller. old is null when
    // opening failed.
    if (old)
        std::fclose(old);
    return fault;
}

// Copies the new cell, a whole stream, to its staged file.
Fault copy_stream(FILE* to, const void* context)
{
    // The const is there for stage_file's callback type; the stream itself is moved. Rewinding
    // starts the copy at the first byte wherever earlier reading stopped, and clears the error
    // flag, so the ferror below tells of this copy alone.
    FILE* from = static_cast<FILE*>(const_cast<void*>(context));
    std::rewind(from);
    static uint8_t block[1 << 16];
    for (size_t n = 0; (n = read_block(block, sizeof block, from)) > 0;)
        if (std::fwrite(block, 1, n, to) != n)
            return Fault::write;
    return std::ferror(from) ? Fault::write : Fault::none;
}

// What pixfold -u would say of a fold that failed, into text (size bytes); key_name is -T's
// word.
void refusal_text(Fault fault, const char* png, const char* cell_path, const CellHeader& cell,
                  const PictureInfo& picture, const OldCell& old, const char* key_name, char* text,
                  size_t size)
{
    // A cell with an offset has two sizes to name in the wrong_size text: width 40 at x offset 10
    // gives 50 with its offset and 40 alone.
    const bool offset = cell.x_offset != 0 || cell.y_offset != 0;
    switch (fault) {
    case Fault::header:
        std::snprintf(text, size, "``%s'' ppm header read error!", png);
        break;
    case Fault::too_many_colors:
        std::snprintf(text, size, "over %d colors! ``%s'' convert error!",
                      cell.bits == 4 ? 16 : palette_size, png);
        break;
    case Fault::wrong_size:
        if (offset)
            std::snprintf(
                text, size,
                "``%s'' is %ld x %ld, not %ld x %ld (``%s'' with its offset) or %ld x %ld "
                "(alone)!",
                png, picture.width, picture.height, cell.x_offset + cell.width,
                cell.y_offset + cell.height, cell_path, cell.width, cell.height);
        else
            std::snprintf(text, size, "``%s'' is %ld x %ld, not %ld x %ld (``%s'')!", png,
                          picture.width, picture.height, cell.width, cell.height, cell_path);
        break;
    case Fault::outside_frame:
        std::snprintf(text, size,
                      "``%s'' shows pixel (%ld, %ld) outside the frame of ``%s'' (%ld x %ld at "
                      "%ld, %ld): give -o!",
                      png, old.outside_x, old.outside_y, cell_path, cell.width, cell.height,
                      cell.x_offset, cell.y_offset);
        break;
    case Fault::flattened:
        std::snprintf(text, size,
                      "``%s'' was flattened: no pixel has the color of ``%s'''s transparent "
                      "pixels: give -T with the background color!",
                      png, cell_path);
        break;
    case Fault::key_color:
        std::snprintf(text, size, "``%s'' has no color %s: its samples go up to %d!", png, key_name,
                      picture.maxval);
        break;
    default:
        std::snprintf(text, size, "``%s'' convert error!", png);
        break;
    }
}

// Folds the PNG at png onto the cell file of cell line index, in group; writes its line to out
// and stages the new cell unless run.dry_run. Fault::none for each end of *folded; else a
// failure of the set's files (failure naming it), as fold_cell_pictures.
Fault fold_cell(const SetConfig& config, const SetFolder& folder, int index, int group,
                const FoldRun& run, const char* png, PageColors* colors, FILE* out, Folded* folded,
                SetFailure* failure)
{
    // Static, so its cell pointer outlives the call; that is why it is closed and set to nullptr
    // at the end.
    static CellFold result;
    FILE* picture_in = open_file(png, true);
    if (!picture_in) {
        *failure = SetFailure{png, 0, 0, 0};
        return Fault::open;
    }
    // Taken from the open descriptor, so it has to come before the fclose below; stage_file gets
    // it later.
    const GuardedFiles guarded = guarded_files(fileno(picture_in));
    Fault fault = fold_onto_cell(config, folder, index, group, run.rules, picture_in, png, colors,
                                 &result, failure);
    std::fclose(picture_in);
    if (fault != Fault::none)
        return fault;
    *folded = result.folded;
    const char* name = set_name(config, config.cells[index].name);
    write_fold_line(name, result, out);
    // A dry run has its line written but stages nothing. The staged file is a copy, so the
    // temporary stream can be closed afterwards whether the cell changed or not.
    if (result.folded == Folded::changed && !run.dry_run) {
        fault = stage_file(result.cell_path, guarded, copy_stream, result.cell);
        if (fault != Fault::none)
            *failure = SetFailure{result.cell_path, 0, 0, 0};
    }
    if (result.cell)
        std::fclose(result.cell);
    result.cell = nullptr;
    return fault;
}

// Whether entry, a name in the folder, is the PNG of a planned cell file: one of hashes (of
// count picture names) and then its name.
bool planned_picture(const SetConfig& config, const int* first, const char* entry)
{
    static char picture[set_name_size + 4];
    for (int i = 0; i < config.cell_count; ++i) {
        // Only a line whose entry in first is its own index stands for a cell file;
        // fold_cell_pictures passes over the others by the same test.
        if (first[i] != i)
            continue;
        cell_picture_name(set_name(config, config.cells[i].name), picture, sizeof picture);
        if (std::strcmp(picture, entry) == 0)
            return true;
    }
    return false;
}

// The name must have something before the ending, so \".png\" alone fails, and the case must
// match: \"a.PNG\" is passed over.
bool ends_in_png(const char* name)
{
    const size_t length = std::strlen(name);
    return length > 4 && std::strcmp(name + length - 4, ".png") == 0;
}

// "<dir>/<name>: no cell file of the set" for each PNG file of dir that is no planned cell
// file's, in byte order: the folder is listed once for each, keeping no names.
void name_strangers(const SetConfig& config, const int* first, const char* dir, FILE* out)
{
    static char last[256];
    static char next[256];
    static char path[set_path_size];
    last[0] = '\0';
    bool started = false;
    for (;;) {
        DIR* listing = opendir(dir);
        if (!listing)
            return;
        bool found = false;
        while (const dirent* entry = readdir(listing)) {
            const char* name = entry->d_name;
            // Names too long for next are skipped before any copying. Asking for names strictly
            // above last is what makes the loop end, as last grows with each pass.
            if (!ends_in_png(name) || std::strlen(name) >= sizeof next ||
                (started && std::strcmp(name, last) <= 0) ||
                (found && std::strcmp(name, next) >= 0))
                continue;
            std::snprintf(path, sizeof path, "%s/%s", dir, name);
            // Left to the end because it asks the file system and goes through the cells, while
            // the tests above only compare strings.
            if (!is_file(path) || planned_picture(config, first, name))
                continue;
            std::memcpy(next, name, std::strlen(name) + 1);
            found = true;
        }
        closedir(listing);
        if (!found)
            return;
        std::fprintf(out, "%s/%s: no cell file of the set\n", dir, next);
        std::memcpy(last, next, sizeof last);
        started = true;
    }
}

}  // namespace

namespace {

// fold_onto_cell, of given's picture when given is not nullptr.
Fault fold_picture_onto_cell(const SetConfig& config, const SetFolder& folder, int index, int group,
                             const FoldRules& rules, const PictureSource* given, FILE* picture_in,
                             const char* shown, PageColors* colors, CellFold* result,
                             SetFailure* failure)
{
    static Fold fold;
    static OldCell old;
    static PnmReader pnm;
    static Palette palette;
    // Refused until the end shows otherwise, so an early return leaves a result without a cell.
    // The old cell pointer is overwritten, not closed: a caller that reuses a result must close
    // its stream first.
    result->folded = Folded::refused;
    result->changes = Changes{0, 0, 0, 0, 0};
    result->cell = nullptr;
    result->text[0] = '\0';
    const SetCell& cell = config.cells[index];
    const char* name = set_name(config, cell.name);
    char* cell_path = result->cell_path;
    CellLayout layout{};
    FILE* in = nullptr;
    Fault fault =
        open_cell_line(config, folder, index, group, colors, cell_path, &layout, &in, failure);
    // open_cell_line can fail with the cell already open, hence the close.
    if (fault != Fault::none) {
        if (in)
            std::fclose(in);
        return fault;
    }
    // A 32-bit cell has no colour table, so its palette stays zeroed and the options keep their
    // defaults apart from depth. Any other depth works from the colour file's entries.
    const bool palette_cell = layout.cell.bits != 32;
    std::memset(&palette, 0, sizeof palette);
    FoldOptions options;
    options.depth = layout.cell.bits;
    if (palette_cell) {
        const ColorGroup& table = colors->groups[cell.color_file];
        std::memcpy(palette.entries, table.entries, sizeof palette.entries);
        palette.count = table.colors;
        palette.colors_per_group = static_cast<int>(table.per_group);
        options.aligned = true;
        options.snap = rules.snap;
        // Held to the palette's size: groups of 16 colours end at 16, groups of 1024 would end at
        // 256.
        options.group_end =
            table.per_group < palette_size ? static_cast<int>(table.per_group) : palette_size;
    }
    // Kept from before the fold, which gets the palette to write to; count_changes needs the
    // number of colours the colour file itself has.
    const int colors_before = palette.count;

    FILE* folded_cell = temporary_stream();
    if (!folded_cell) {
        std::fclose(in);
        *failure = SetFailure{shown, 0, 0, 0};
        return Fault::write;
    }
    old.in = in;
    old.cell = layout.cell;
    PictureInfo picture{};
    // A given source is used as it is, without a look at the first byte; otherwise that byte
    // chooses between PNG and PNM.
    const int first = given ? EOF : peek_byte(picture_in);
    // Stays so for a picture that is neither PNG nor PNM, which is then refused with the header
    // text.
    Fault folding = Fault::header;
    PngSource* png_source = starts_png(first) ? fresh_png_source() : nullptr;
    if (given || png_source || starts_pnm(first)) {
        const PictureSource source = given        ? *given
                                     : png_source ? source_of(png_source)
                                                  : source_of(&pnm);
        PaletteHints hints{palette_cell ? nullptr : &palette, nullptr, false};
        folding = source.start(picture_in, &hints, &picture);
        // -T: the picture through a source that makes the key colour's pixels transparent.
        static KeyedSource keyed;
        // The plain source unless a key is named; key_source then puts its own in place. A failure
        // there skips the fold and ends as a refusal.
        PictureSource folded = source;
        if (folding == Fault::none && rules.key_name)
            folding = key_source(&keyed, source, rules.key, &picture, &folded);
        if (folding == Fault::none)
            folding = fold_picture(&fold, folded, picture, &palette, palette_cell || hints.entry0,
                                   options, folded_cell, &old);
    }
    // The storage is static, so no destructor would run before the next picture is built in it.
    // This has to come after fold_picture, which reads through the source.
    if (png_source)
        png_source->~PngSource();
    std::fclose(in);
    // A cut-short old cell is a fault of the set, so it is returned as a failure with the cell's
    // line. Other folding faults become a refusal text, and the function still returns
    // Fault::none.
    if (folding == Fault::short_cell) {
        std::fclose(folded_cell);
        *failure = SetFailure{name, cell.line, 0, 0};
        return Fault::pixels;
    }

    Changes& changes = result->changes;
    if (folding == Fault::none) {
        std::rewind(folded_cell);
        // New values from this number up count as unknown. With 32 bits the number doesn't matter,
        // as rows of bgra pixels are compared without it.
        const int known = palette_cell ? colors_before : palette_size;
        if (count_changes(folder, cell_path, folded_cell, palette.entries, known, &changes) !=
            Fault::none) {
            std::fclose(folded_cell);
            *failure = SetFailure{name, cell.line, 0, 0};
            return Fault::pixels;
        }
    }
    if (folding != Fault::none) {
        refusal_text(folding, shown, cell_path, layout.cell, picture, old, rules.key_name,
                     result->text, sizeof result->text);
    } else if (changes.unknown > 0) {
        // A new index past the colour file's colours would draw black on the set's pages.
        std::snprintf(result->text, sizeof result->text,
                      "``%s'' has %ld pixels of colors that ``%s'' lacks from group %d on: give "
                      "-m!",
                      shown, changes.unknown,
                      set_name(config, config.color_files[cell.color_file].name),
                      colors->groups[cell.color_file].group);
    } else {
        result->folded = changes.changed == 0 ? Folded::unchanged : Folded::changed;
    }
    // A refusal is no failure to the caller: the stream is closed, result->cell stays nullptr and
    // the reason is in result->text.
    if (result->folded == Folded::refused) {
        std::fclose(folded_cell);
        return Fault::none;
    }
    // From here the caller owns the stream and must close it, for an unchanged cell as well as a
    // changed one.
    std::rewind(folded_cell);
    result->cell = folded_cell;
    return Fault::none;
}

}  // namespace

// Takes the picture's kind from its first byte, so picture_in must stand at the start of the
// picture.
Fault fold_onto_cell(const SetConfig& config, const SetFolder& folder, int index, int group,
                     const FoldRules& rules, FILE* picture_in, const char* shown,
                     PageColors* colors, CellFold* result, SetFailure* failure)
{
    return fold_picture_onto_cell(config, folder, index, group, rules, nullptr, picture_in, shown,
                                  colors, result, failure);
}

// Leaves the choice of reader to the caller; picture_in is still handed to the source's start.
Fault fold_source_onto_cell(const SetConfig& config, const SetFolder& folder, int index, int group,
                            const FoldRules& rules, const PictureSource& source, FILE* picture_in,
                            const char* shown, PageColors* colors, CellFold* result,
                            SetFailure* failure)
{
    return fold_picture_onto_cell(config, folder, index, group, rules, &source, picture_in, shown,
                                  colors, result, failure);
}

void write_fold_line(const char* name, const CellFold& result, FILE* out)
{
    const Changes& changes = result.changes;
    if (result.folded == Folded::unchanged)
        std::fprintf(out, "%s: unchanged\n", name);
    else if (result.folded == Folded::changed)
        std::fprintf(out,
                     "%s: %ld pixels changed (of them %ld to a new color, %ld made "
                     "transparent, %ld made opaque)\n",
                     name, changes.changed, changes.new_color, changes.transparent, changes.opaque);
    else if (result.folded == Folded::refused)
        std::fprintf(out, "%s: refused: %s\n", name, result.text);
}

// For a result whose cell is open, that is, one not refused. The stream is copied from its start
// and left open, so the caller still closes it.
Fault stage_folded_cell(const CellFold& result, const GuardedFiles& guarded)
{
    return stage_file(result.cell_path, guarded, copy_stream, result.cell);
}

// One refusal is enough to drop the whole batch: with nine cells staged and one refused, no file
// is replaced, yet the return is Fault::none, so the caller has to look at refused too. A dry run
// returns first, since it staged nothing to commit or discard.
Fault finish_staged_folds(bool dry_run, Fault fault, long refused, SetFailure* failure)
{
    if (dry_run)
        return fault;
    if (fault != Fault::none || refused > 0) {
        discard_staged();
        return fault;
    }
    const char* target = nullptr;
    fault = commit_staged(&target);
    if (fault != Fault::none)
        *failure = SetFailure{target, 0, 0, 0};
    return fault;
}

// Goes on past refusals, so one run reports each of them, but stops at the first failure. Planning
// comes before begin_staging, so a failed plan returns with nothing to discard; from then on the
// way out is through finish_staged_folds.
Fault fold_cell_pictures(const SetConfig& config, const SetFolder& folder, int page,
                         const FoldRun& run, FILE* out, long* refused, SetFailure* failure)
{
    *refused = 0;
    static int first[set_cell_count];
    static PageColors colors;
    if (const Fault fault = plan_page_cells(config, folder, page, first, &colors, failure);
        fault != Fault::none)
        return fault;
    if (!run.dry_run)
        begin_staging();
    Fault fault = Fault::none;
    for (int i = 0; i < config.cell_count && fault == Fault::none; ++i) {
        if (first[i] != i)
            continue;
        static PicturePath png;  // failure may name it
        fault = cell_picture_path(config, i, run.dir, &png, failure);
        if (fault != Fault::none)
            break;
        // A cell without a picture is no error, so a folder may hold only the pictures that were
        // edited.
        if (!is_file(png.path)) {
            if (folder.verbose)
                std::fprintf(out, "%s: no PNG, left as it is\n",
                             set_name(config, config.cells[i].name));
            continue;
        }
        // fold_cell sets this only when it succeeds, so a failed fold isn't counted as refused.
        Folded folded = Folded::unchanged;
        fault = fold_cell(config, folder, i, config.pages[page].group, run, png.path, &colors, out,
                          &folded, failure);
        if (folded == Folded::refused)
            ++*refused;
    }
    // Refusals don't hold this back, but after a failure the list is left out.
    if (fault == Fault::none)
        name_strangers(config, first, run.dir, out);
    return finish_staged_folds(run.dry_run, fault, *refused, failure);
}
