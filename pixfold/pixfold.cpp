// pixfold: indexes a netpbm or PNG picture into a KiSS cell of 4 or 8 bits, keeping palette order,
// or stores its colours in a 32-bit cell, and can write the palette as a KiSS colour file.
// With -u it folds a touched-up picture back onto the cell it was drawn from.
#include <cstdio>
#include <cstring>

#include "common/command_line.h"
#include "common/open_file.h"
#include "common/platform.h"
#include "common/replace_file.h"
#include "common/report.h"
#include "common/stream_io.h"
#include "common/terminal.h"
#include "kiss/cell_reader.h"
#include "kiss/color_file_reader.h"
#include "kiss/color_file_writer.h"
#include "netpbm/pnm_reader.h"
#include "pixfold/color_key.h"
#include "pixfold/fold.h"
#include "pixfold/keep_layout.h"
#include "png/png_source.h"

namespace {

// The program's own texts, byte for byte: "KISS" in the -k line is spelt so.
const char* const option_lines[] = {
    "  -c col.kcf  align color\n",
    "  -k col.kcf  output KISS color file\n",
    nullptr,
};
// --help, after "Usage: <name> ": every option in plain words, and where to read more.
const char* const help_lines[] = {
    "[OPTION]... [PICTURE]\n",
    "Turn a picture (PNG, PPM, PGM, PBM or PAM) of up to 256 colours into a KiSS cell\n",
    "on standard output. No colour is changed: the colours of a colour file, or those\n",
    "that pixspill lists in the picture, keep their places in the cell's palette; an\n",
    "indexed PNG (pixspill -p) keeps its indices, and without -c its palette.\n",
    "\n",
    "  -c FILE     keep the colours' indices from this colour file\n",
    "  -d N        make a cell of N bits a pixel: 8 (default), 4 or 32 (full colour)\n",
    "  -g N        read the colour file from its palette group N (0 is the first)\n",
    "  -k FILE     also write the cell's palette as this colour file; with -c, in\n",
    "              that file's layout, every group kept and new colours added to\n",
    "              group N (-g); FILE may be the -c file itself\n",
    "  -m          give a colour not in the colour file its nearest colour's index\n",
    "  -o          cut off the transparent edges and keep their size as the offset\n",
    "  -T COLOR    make COLOR's pixels transparent, as with alpha 0 (#rrggbb, or r,g,b\n",
    "              in the picture's samples): for a picture flattened onto a background\n",
    "  -u CELL     fold onto the cell the picture was drawn from; give -c FILE unless\n",
    "              the picture is pixspill's indexed PNG\n",
    "  -v          name the files, the size and the palette on standard error\n",
    "  -?          show the short usage text on standard error and exit\n",
    "  -V          the same as -?\n",

    "  --help      show this help and exit\n",
    "  --version   show the version and exit\n",
    "\n",
    "With no PICTURE, or when PICTURE is -, read the picture from standard input.\n",
    "-c - reads the colour file from there, and -k - writes it after the cell. The\n",
    "cell is binary, so it is not written to a terminal: redirect it, as in\n",
    "  pixfold sun.ppm > sun.cel\n",
    "Exit status: 0 when done, 1 after the usage text, 255 after a failure.\n",
    "\n",
    "Read more: man pixfold, and the guide (doc/guide.md in the sources).\n",
    nullptr,
};
// The align colour file shows "-" as it was given; the picture from standard input is
// *stdin*.
constexpr FileTexts align_texts{"input (kcf)", "-", false};
constexpr FileTexts picture_texts{"input (ppm)", "*stdin*", true};
constexpr FileTexts png_texts{"input (png)", "*stdin*", true};
constexpr FileTexts old_cell_texts{"input (cel)", "-", false};

// What the command line gives, none of it before it is read; the fold's options at their
// defaults (an 8-bit cell).
struct Options {
    const char* align_name = nullptr;    // -c: read first; the picture's hints are then ignored
    const char* palette_name = nullptr;  // -k: the palette written as a colour file after the cell
    const char* depth_word = nullptr;    // -d, checked once the command line is read
    const char* group_word = nullptr;    // -g: the align colour file from this palette group
    const char* old_name = nullptr;      // -u: the cell the picture was drawn from
    const char* key_name = nullptr;      // -T: the colour made transparent, as given
    KeyWord key{};                       // and as read, once the command line is checked
    FoldOptions fold;
};

// Which file a fault is about.
enum class Subject { align_file, picture, palette_file, old_cell };

// What a message shows beside a file's name.
enum class Shows {
    name,      // ``%s'' the file's name
    group,     // the -g word, then the name
    sizes,     // the picture's name and size, then the old cell's two sizes and its name
    size,      // the same for an old cell without offset, whose two sizes are one
    outside,   // the picture's name, the pixel's x and y, the old cell's name and frame
    name_old,  // the old cell's name
    shape,     // the picture's name, the old cell's name, the entries of pixspill -p's palette
    key,       // the picture's name, the -T word, the picture's maxval
    kept,      // the colour refused, the group and the name of the -c file kept (-k)
    kept_12,   // the colour refused and the name
};

// Which of a fault's texts applies, where it has more than one.
enum class When {
    always,
    offset,      // the old cell has an offset
    no_offset,   // it has none (a headerless cell never has): it is drawn at one size
    colors,      // -c was given, or the new cell holds its colours itself (32 bits)
    no_colors,   // a palette cell, its colours compared with the picture's own
    headerless,  // -k keeps a headerless colour file
    four_bits,   // -k keeps a headered one for a 4-bit cell
    eight_bits,  // for an 8-bit cell
};

// What each fault says, byte for byte: the line first (nullptr: none; "%d" is the palette's
// size), then the line about (nullptr: none), which shows what shows says. The align colour
// file's own messages end in a newline of their own.
struct FaultText {
    Subject subject;
    Fault fault;
    const char* first;
    const char* about;
    Shows shows = Shows::name;
    When when = When::always;
};
constexpr const char* convert_error = "``%s'' convert error!";
const FaultText fault_texts[] = {
    {Subject::align_file, Fault::open, nullptr, "``%s'' open error!\n"},
    {Subject::align_file, Fault::read, nullptr, "``%s'' read error!\n"},
    {Subject::align_file, Fault::no_group, nullptr, "no palette group %s in ``%s''!", Shows::group},
    {Subject::align_file, Fault::temporary_file, "temporary file error!", nullptr},
    {Subject::align_file, Fault::entries_past_group, nullptr,
     "no room for new color #%06lx in group %ld of ``%s'' (16 colors a group in a headerless "
     "color file): give -m!",
     Shows::kept, When::headerless},
    {Subject::align_file, Fault::entries_past_group, nullptr,
     "no room for new color #%06lx in group %ld of ``%s'' (16 colors for a 4-bit cell): give -m!",
     Shows::kept, When::four_bits},
    {Subject::align_file, Fault::entries_past_group, nullptr,
     "no room for new color #%06lx in group %ld of ``%s'' (256 colors for a cell): give -m!",
     Shows::kept, When::eight_bits},
    {Subject::align_file, Fault::not_12_bits, nullptr,
     "new color #%06lx is no 12-bit color (samples 0, 17, 34, ..., 255) for ``%s'': give -m!",
     Shows::kept_12},
    {Subject::picture, Fault::open, nullptr, "``%s'' open error!"},
    {Subject::picture, Fault::same_file, nullptr, "``%s'' is the input or the output!"},
    {Subject::picture, Fault::header, nullptr, "``%s'' ppm header read error!"},
    {Subject::picture, Fault::pixels, nullptr, convert_error},
    {Subject::picture, Fault::too_many_colors, "over %d colors!", convert_error},
    {Subject::picture, Fault::temporary_file, "temporary file error!", convert_error},
    {Subject::picture, Fault::write, nullptr, convert_error},
    {Subject::picture, Fault::close, nullptr, nullptr},
    {Subject::picture, Fault::wrong_size, nullptr,
     "``%s'' is %ld x %ld, not %ld x %ld (``%s'' with its offset) or %ld x %ld (alone)!",
     Shows::sizes, When::offset},
    {Subject::picture, Fault::wrong_size, nullptr, "``%s'' is %ld x %ld, not %ld x %ld (``%s'')!",
     Shows::size, When::no_offset},
    {Subject::picture, Fault::outside_frame, nullptr,
     "``%s'' shows pixel (%ld, %ld) outside the frame of ``%s'' (%ld x %ld at %ld, %ld): give -o!",
     Shows::outside, When::colors},
    {Subject::picture, Fault::outside_frame, nullptr,
     "``%s'' shows pixel (%ld, %ld) outside the frame of ``%s'' (%ld x %ld at %ld, %ld): "
     "give -o, or -c with the set's color file!",
     Shows::outside, When::no_colors},
    {Subject::picture, Fault::no_colors, nullptr,
     "``%s'' has no colors to compare with ``%s'': give -c!", Shows::name_old},
    {Subject::picture, Fault::foreign_palette, nullptr,
     "``%s'' has not the palette pixspill -p writes for ``%s'' (%d entries, only entry 0 with "
     "alpha): give -c!",
     Shows::shape},
    {Subject::picture, Fault::flattened, nullptr,
     "``%s'' was flattened: no pixel has the color of ``%s'''s transparent pixels: give -T with "
     "the background color!",
     Shows::name_old},
    {Subject::picture, Fault::key_color, nullptr,
     "``%s'' has no color %s: its samples go up to %d!", Shows::key},
    {Subject::picture, Fault::offset_range, "offset past 65535!", convert_error},
    {Subject::old_cell, Fault::open, nullptr, "``%s'' open error!"},
    {Subject::old_cell, Fault::stdin_twice,
     "the cell of -u and the picture cannot both come from standard input!", nullptr},
    {Subject::old_cell, Fault::same_file, nullptr, "``%s'' is the input or the output!"},
    {Subject::old_cell, Fault::header, "cell header error!", convert_error},
    {Subject::old_cell, Fault::format, nullptr, convert_error},
    {Subject::old_cell, Fault::short_cell, "pixel read error!", convert_error},
    {Subject::palette_file, Fault::open, nullptr, "``%s'' open error!"},
    {Subject::palette_file, Fault::same_file, nullptr, "``%s'' is the input or the output!"},
    {Subject::palette_file, Fault::write, nullptr, "``%s'' write error!"},
};

// What -u's messages tell of the picture and the old cell.
struct TouchUpFacts {
    long width;  // the picture's
    long height;
    const CellHeader* cell;  // the old cell's, or nullptr
    long outside_x;          // the first visible pixel outside its frame
    long outside_y;
    long partial_transparent;  // pixels of partial alpha made transparent, and made opaque
    long partial_opaque;
    long old_visible;        // without -c from an indexed picture: the old cell's visible pixels
    long changed_index;      // and those of them whose index changed
    long lost_translucency;  // a 32-bit cell's translucent pixels made opaque
    int maxval;              // the picture's
};

// A colour as the number of #rrggbb.
unsigned long rgb_number(Rgb c)
{
    return static_cast<unsigned long>(c.red) << 16 | static_cast<unsigned long>(c.green) << 8 |
           c.blue;
}

// What -k's refusals of a kept colour file tell: the colour refused, the group, and whether
// the file is headered.
struct KeptFacts {
    Rgb color;
    long group;
    bool headered;
};

// Reports the fault about the file of that name, or that it came unexpected where the table
// has no row for it; returns the exit status.
int report(Subject subject, Fault fault, const char* name, const Options& options,
           const TouchUpFacts& facts = {}, const KeptFacts& kept = {})
{
    const char* old = options.old_name ? options.old_name : "-";
    const CellHeader c = facts.cell ? *facts.cell : CellHeader{};
    const bool offset = c.x_offset != 0 || c.y_offset != 0;
    // Without -c a palette cell's colours are the picture's own, whose entry 0 may not be the
    // set's: the colour file may be the fix.
    const bool colors = options.align_name || options.fold.depth == 32;
    const auto applies = [&](When when) {
        switch (when) {
        case When::always:
            return true;
        case When::offset:
        case When::no_offset:
            return offset == (when == When::offset);
        case When::colors:
        case When::no_colors:
            return colors == (when == When::colors);
        case When::headerless:
            return !kept.headered;
        case When::four_bits:
        case When::eight_bits:
            return kept.headered && (options.fold.depth == 4) == (when == When::four_bits);
        }
        return true;
    };
    for (const FaultText& t : fault_texts) {
        if (t.subject != subject || t.fault != fault || !applies(t.when))
            continue;
        if (t.first)
            report_error(t.first, options.fold.depth == 4 ? 16 : palette_size);
        switch (t.about ? t.shows : Shows::name) {
        case Shows::name:
            if (t.about)
                report_error(t.about, name);
            break;
        case Shows::group:
            report_error(t.about, options.group_word ? options.group_word : "0", name);
            break;
        case Shows::sizes:
            report_error(t.about, name, facts.width, facts.height, c.x_offset + c.width,
                         c.y_offset + c.height, old, c.width, c.height);
            break;
        case Shows::size:
            report_error(t.about, name, facts.width, facts.height, c.width, c.height, old);
            break;
        case Shows::outside:
            report_error(t.about, name, facts.outside_x, facts.outside_y, old, c.width, c.height,
                         c.x_offset, c.y_offset);
            break;
        case Shows::name_old:
            report_error(t.about, name, old);
            break;
        case Shows::shape:
            report_error(t.about, name, old, c.bits == 4 ? 16 : palette_size);
            break;
        case Shows::key:
            report_error(t.about, name, options.key_name, facts.maxval);
            break;
        case Shows::kept:
            report_error(t.about, rgb_number(kept.color), kept.group, name);
            break;
        case Shows::kept_12:
            report_error(t.about, rgb_number(kept.color), name);
            break;
        }
        return -1;
    }
    return report_error(unexpected_fault, name, fault_name(fault));
}

int take_option(void* context, char letter, const char* name)
{
    Options& options = *static_cast<Options*>(context);
    switch (letter) {
    case 'c':
        options.align_name = name;
        break;
    case 'k':
        options.palette_name = name;
        break;
    case 'd':
        options.depth_word = name;
        break;
    case 'g':
        options.group_word = name;
        break;
    case 'm':
        options.fold.snap = true;
        break;
    case 'u':
        options.old_name = name;
        break;
    case 'T':
        options.key_name = name;
        break;
    case 'o':
        options.fold.cut_to_visible = true;
        break;
    default:
        return take_verbose_usage_or_unknown(letter, option_lines, &options.fold.verbose);
    }
    return 0;
}

// Takes the -d word as the cell depth, and refuses -k where no palette results; 0, or the
// status of a reported failure. Consumes nothing.
int check_depth(Options* options)
{
    if (const char* word = options->depth_word) {
        if (std::strcmp(word, "4") == 0)
            options->fold.depth = 4;
        else if (std::strcmp(word, "8") == 0)
            options->fold.depth = 8;
        else if (std::strcmp(word, "32") == 0)
            options->fold.depth = 32;
        else
            return report_error("bad cell depth ``%s''!", word);
    }
    if (options->fold.depth == 32 && options->palette_name)
        return report_error("no palette to write with -d 32!");
    // -g and -m are about the colour file's groups: without one they would do nothing.
    if (!options->align_name && options->group_word)
        return report_error("no -c color file for -g!");
    if (!options->align_name && options->fold.snap)
        return report_error("no -c color file for -m!");
    if (options->key_name && !parse_key_word(options->key_name, &options->key))
        return report_error("bad color ``%s'': give #rrggbb or r,g,b!", options->key_name);
    return 0;
}

bool names_stdin(const char* name)
{
    return !name || std::strcmp(name, "-") == 0;
}

// -u - reads the cell from standard input, which then cannot give the picture too: refused
// before anything is read. 0, or the status of the reported failure.
int check_inputs(const Options& options, const char* input_name)
{
    if (options.old_name && names_stdin(options.old_name) && names_stdin(input_name))
        return report(Subject::old_cell, Fault::stdin_twice, "-", options);
    return 0;
}

// Whether -k keeps the layout of the -c file.
bool keeps_layout(const Options& options)
{
    return options.align_name && options.palette_name;
}

// -c: the align colour file into the palette first, from the palette group of -g on, as
// pixspill -g reads it; 0, or the status of a reported failure. A -g word that is no group
// number, or a group past the file's last (group 0 reads whatever the file holds), is
// pixspill's "no palette group" failure. With -m, sets the end of the group, which new
// colours snap to. With -k the palette is the group's colours alone, the whole file read and
// kept (load_kept_colors), group 0 of a file of none no group either.
int load_align_file(Inputs& inputs, Options* options, Palette* palette, KeptColors* kept)
{
    Opened file{};
    Fault fault =
        open_named(inputs, options->align_name, nullptr, align_texts, options->fold.verbose, &file);
    int group = 0;
    if (fault == Fault::none && options->group_word &&
        parse_group(options->group_word, &group) != 0)
        fault = Fault::no_group;
    if (fault == Fault::none && keeps_layout(*options)) {
        static ColorFileReader reader;
        fault = start_color_file(&reader, file.stream);
        if (fault == Fault::none)
            fault = load_kept_colors(&reader, group, palette, kept);
    } else if (fault == Fault::none) {
        long groups = 0;
        fault = read_color_file(file.stream, palette, group, &groups);
        if (fault == Fault::none && group != 0 && group >= groups)
            fault = Fault::no_group;
    }
    if (file.stream)
        close_named(inputs, file.stream);
    options->fold.group_end =
        palette->colors_per_group < palette_size ? palette->colors_per_group : palette_size;
    return fault == Fault::none ? 0
                                : report(Subject::align_file, fault, file.display_name, *options);
}

// -u: opens the old cell and reads its header, before the picture is opened; its rows are read
// as the picture's are. Without -d the new cell gets its depth. 0, or the status of a reported
// failure. A cell that is the file standard output goes to was emptied by the shell: it is
// refused as -k's name is, the run writing nothing.
int open_old_cell(Inputs& inputs, Options* options, OldCell* old)
{
    Opened file{};
    Fault fault = open_named(inputs, options->old_name, nullptr, old_cell_texts,
                             options->fold.verbose, &file);
    if (fault == Fault::none) {
        if (file.stream == stdin)
            inputs.stdin_closed = true;  // the picture cannot come from there too
        const GuardedFiles g = guarded_files(fileno(file.stream));
        if (g.input.known && g.output.known && g.input.device == g.output.device &&
            g.input.inode == g.output.inode)
            fault = Fault::same_file;
    }
    // Large blocks, as the picture's, set before the first read; standard input has its own.
    if (fault == Fault::none && file.stream != stdin)
        std::setvbuf(file.stream, old->buffer, _IOFBF, sizeof old->buffer);
    if (fault == Fault::none)
        fault = read_cell_header(file.stream, &old->cell);
    if (fault != Fault::none)
        return report(Subject::old_cell, fault, file.display_name, *options);
    old->in = file.stream;
    if (!options->depth_word)
        options->fold.depth = old->cell.bits;
    return 0;
}

// With -v, after the cell is out: every entry of the palette in the palette comment form that
// pixspill writes, on standard error.
void list_palette(const Palette& palette)
{
    for (int i = 0; i < palette.count; ++i) {
        const Rgb& c = palette.entries[i];
        std::fprintf(stderr, "# color:%d %d %d %d\n", i, c.red, c.green, c.blue);
    }
}

// With -v, each colour hint as the header gives it.
void show_hint(int index, int red, int green, int blue)
{
    std::fprintf(stderr, "# color hint %d: %3d %3d %3d\n", index, red, green, blue);
}

// At namespace scope, as it has a destructor (libspng's context): a local static would need the
// C++ runtime library's guard.
PngSource png_source;

// -k: a colour file name that is the picture in, the old cell or the file standard output goes
// to is refused (Fault::same_file) before anything is read or written: the colour file would
// destroy it. *guarded is set to the files that the -k file must not reach; with -k - (after
// the cell on standard output) or without -k it is left as it is.
Fault guard_palette_file(const Options& options, FILE* in, const OldCell* old,
                         GuardedFiles* guarded)
{
    if (options.palette_name && std::strcmp(options.palette_name, "-") != 0) {
        *guarded = guarded_files(fileno(in), old ? fileno(old->in) : -1);
        if (names_guarded_file(options.palette_name, *guarded))
            return Fault::same_file;
    }
    return Fault::none;
}

// Consumes the opened picture, its header and then its rows, and writes the cell to out (with
// -u, onto old). *facts is set to what -u's messages tell, *refused to the colour that found
// the palette full.
Fault fold_input(FILE* in, const Options& options, Palette* palette, OldCell* old, FILE* out,
                 TouchUpFacts* facts, Rgb* refused)
{
    static PnmReader pnm;
    static Fold fold;
    // The source that reads what the input starts with, whatever its name.
    const int first = peek_byte(in);
    if (!starts_png(first) && !starts_pnm(first))
        return Fault::header;
    const PictureSource source = starts_png(first) ? source_of(&png_source) : source_of(&pnm);
    PaletteHints hints{options.align_name ? nullptr : palette,
                       options.fold.verbose ? show_hint : nullptr, false};
    PictureInfo picture{};
    if (source.start(in, &hints, &picture) != Fault::none)
        return Fault::header;
    if (options.fold.verbose)
        std::fprintf(stderr, "%ld x %ld %d\n", picture.width, picture.height, picture.maxval);
    facts->maxval = picture.maxval;
    // -T: the picture through a source that makes the key colour's pixels transparent.
    static KeyedSource keyed;
    PictureSource folded = source;
    if (options.key_name)
        if (const Fault fault = key_source(&keyed, source, options.key, &picture, &folded);
            fault != Fault::none)
            return fault;
    const bool entry0_given = options.align_name || hints.entry0;
    const Fault fault =
        fold_picture(&fold, folded, picture, palette, entry0_given, options.fold, out, old);
    *refused = fold.index.refused;
    *facts = TouchUpFacts{picture.width,
                          picture.height,
                          old ? &old->cell : nullptr,
                          old ? old->outside_x : 0,
                          old ? old->outside_y : 0,
                          fold.partial_transparent,
                          fold.partial_opaque,
                          fold.old_visible,
                          fold.changed_index,
                          fold.lost_translucency,
                          picture.maxval};
    if (fault == Fault::none && options.fold.verbose && options.fold.depth != 32)
        list_palette(*palette);
    return fault;
}

// Opens the picture; with -v names it, as PNG when it starts as one (an input that does not
// open, or is empty, as PPM).
Fault open_picture(const Inputs& inputs, const char* name, bool verbose, Opened* input)
{
    const Fault fault = open_named(inputs, name, nullptr, picture_texts, false, input);
    if (verbose)
        show_opened(*input, input->stream && starts_png(peek_byte(input->stream)) ? png_texts
                                                                                  : picture_texts);
    return fault;
}

// What the cell folded whole could not keep or may not mean, said once each on standard
// error, the status unchanged: soft edges made hard, and without -c an indexed picture whose
// indices mostly changed, as a palette an editor reordered makes them.
void tell_after_cell(const char* name, const TouchUpFacts& facts)
{
    if (facts.partial_transparent > 0 || facts.partial_opaque > 0)
        report_error("``%s'' pixels of partial alpha: %ld made transparent, %ld opaque!", name,
                     facts.partial_transparent, facts.partial_opaque);
    if (facts.lost_translucency > 0)
        report_error("``%s'' has no alpha: %ld translucent pixels made opaque!", name,
                     facts.lost_translucency);
    if (facts.changed_index * 2 > facts.old_visible)
        report_error("``%s'' %ld of %ld pixels changed index: was the palette reordered? give -c!",
                     name, facts.changed_index, facts.old_visible);
}

Fault write_palette(FILE* stream, const void* palette)
{
    return write_color_file(stream, *static_cast<const Palette*>(palette));
}

// -k: the palette as a colour file (with -c, in its layout: kept is the -c file), after the
// cell on standard output, or in place of a file only once it is written whole; 0, or the
// status of a reported failure. A name that has come to be one of the guarded files since
// fold_input looked is refused.
int write_palette_file(const Options& options, const Palette& palette, const KeptColors& kept,
                       const GuardedFiles& guarded)
{
    const char* name = options.palette_name;
    if (options.fold.verbose)
        std::fprintf(stderr, "output (kcf): %s\n", name);
    const KeptWrite kept_write{&kept, &palette};
    const file_writer writer = keeps_layout(options) ? write_kept_colors : write_palette;
    const void* context = keeps_layout(options) ? static_cast<const void*>(&kept_write)
                                                : static_cast<const void*>(&palette);
    Fault fault = Fault::none;
    if (std::strcmp(name, "-") == 0) {
        const bool failed = writer(stdout, context) != Fault::none;
        fault = std::fclose(stdout) != 0 || failed ? Fault::write : Fault::none;
    } else {
        fault = write_file_safely(name, guarded, writer, context);
    }
    return fault == Fault::none ? 0 : report(Subject::palette_file, fault, name, options);
}

// The run of the program, as main; -1 is a failure's status.
int run_command_line(int argc, char** argv)
{
    static Options options;
    const CommandLineTexts texts{"pixfold", "ckdguT", take_option, option_lines, help_lines};
    const char* input_name = nullptr;
    if (int status = 0; scan_command_line(argc, argv, texts, &options, &input_name, &status) != 0)
        return status;
    if (const int status = check_depth(&options))
        return status;
    if (const int status = check_inputs(options, input_name))
        return status;
    options.fold.aligned = options.align_name != nullptr;
    if (const int status = refuse_binary_terminal(true, "cell", nullptr))
        return status;
    prepare_standard_streams();

    static Palette palette;
    static KeptColors kept;
    Inputs inputs{false};
    if (options.align_name)
        if (const int status = load_align_file(inputs, &options, &palette, &kept))
            return status;
    static OldCell old;
    if (options.old_name)
        if (const int status = open_old_cell(inputs, &options, &old))
            return status;

    GuardedFiles guarded;
    TouchUpFacts facts{};
    Rgb refused{};
    // -k keeping the -c file's layout checks the colours added once the picture is read: the
    // cell waits in a spool until then, so that a refusal leaves standard output empty.
    FILE* cell_spool = nullptr;
    Opened input{};
    Fault fault = open_picture(inputs, input_name, options.fold.verbose, &input);
    if (fault == Fault::none) {
        OldCell* const onto = options.old_name ? &old : nullptr;
        fault = guard_palette_file(options, input.stream, onto, &guarded);
        if (fault == Fault::none && keeps_layout(options))
            fault = open_cell_spool(&cell_spool);
        if (fault == Fault::none)
            fault = fold_input(input.stream, options, &palette, onto,
                               cell_spool ? cell_spool : stdout, &facts, &refused);
        if (fault == Fault::write && cell_spool)
            fault = Fault::temporary_file;
        fault = close_input(inputs, input.stream, fault);
    }
    if (options.old_name)
        close_named(inputs, old.in);
    if (keeps_layout(options)) {
        const KeptRefusal r = check_kept_colors(kept, palette, options.fold.depth,
                                                options.fold.snap ? Fault::none : fault, refused);
        if (r.fault != Fault::none)
            return report(Subject::align_file, r.fault, options.align_name, options, facts,
                          KeptFacts{r.color, kept.group, kept.layout.headered});
        if (fault == Fault::none)
            fault = copy_cell_spool(cell_spool, stdout);
        else if (cell_spool)
            std::fclose(cell_spool);
    }
    if (fault == Fault::short_cell)
        return report(Subject::old_cell, fault, options.old_name, options);
    if (fault != Fault::none)
        return report(Subject::picture, fault,
                      fault == Fault::same_file ? options.palette_name : input.display_name,
                      options, facts);
    tell_after_cell(input.display_name, facts);
    if (options.palette_name)
        return write_palette_file(options, palette, kept, guarded);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return run_main(argc, argv, "pixfold", run_command_line);
}
