// pixset: a KiSS set at once: draws a page of the set as the doll shows it, writes every cell
// as a PNG of its own, or lists and checks the set (or describes a single cell or colour file).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "common/command_line.h"
#include "common/open_file.h"
#include "common/platform.h"
#include "common/report.h"
#include "common/stream_io.h"
#include "common/terminal.h"
#include "kiss/set_config.h"
#include "netpbm/plain_ppm_encoder.h"
#include "netpbm/ppm_encoder.h"
#include "pixset/cell_folds.h"
#include "pixset/cell_pictures.h"
#include "pixset/compose.h"
#include "pixset/layer_folds.h"
#include "pixset/layers.h"
#include "pixset/listing.h"
#include "pixset/new_set.h"
#include "pixset/set_source.h"

namespace {

// -?, -V and an unknown option: the usage text, on standard error.
const char* const usage_lines[] = {
    "usage: pixset [-s N] [-a | -b | -p] [-v] [SET.cnf] > page.ppm\n",
    "       pixset -x DIR [-s N] [-v] [SET.cnf]\n",
    "       pixset -l [-v] [SET.cnf | CELL.cel | COLORS.kcf]\n",
    "options:\n",
    "  -s N     page N of the set (0 to 9, default 0)\n",
    "  -a       text picture (P3)\n",
    "  -b       binary picture (P6, the default)\n",
    "  -p       PNG picture (RGB)\n",
    "  -x DIR   every cell file as a PNG in DIR, in page N's palette group\n",
    "  -l       list and check the set, or describe a cell or colour file\n",
    "  -v       name the files read on standard error\n",
    "  -?, -V   this text\n",
    nullptr,
};
// --help, after "Usage: <name> ": every option in plain words, and where to read more.
const char* const help_lines[] = {
    "[OPTION]... [SET.cnf]\n",
    "Draw a page of a KiSS set as the doll shows it, every cell through its own colour\n",
    "file and the page's palette group, as a PPM or PNG picture on standard output;\n",
    "or write every cell as a PNG file; or write the page as the layers of an\n",
    "OpenRaster file (.ora) for a paint program; or list and check the set. The\n",
    "set's files are found beside the .cnf, in any case. SET.cnf may also be an\n",
    "LZH or ZIP archive holding the set (ARCHIVE:NAME.cnf names one of several\n",
    ".cnf files in it), read in place.\n",
    "\n",
    "  -s N        draw page N (0 to 9; default 0); with -x, use its palette group\n",
    "  -a          write a text picture (P3) in place of a binary one\n",
    "  -b          write a binary picture (P6): the default\n",
    "  -p          write a PNG picture (RGB)\n",
    "  -x DIR      write each cell file as a PNG into the folder DIR, named after the\n",
    "              cell in lower case (shirt.cel: DIR/shirt.png), through the colour\n",
    "              file of its first cell line: the indexed PNG of pixspill -p (RGBA\n",
    "              for a 32-bit cell), which pixfold -u takes back; nothing goes to\n",
    "              standard output\n",
    "  -u DIR      the inverse of -x: fold each cell file's PNG in DIR back onto the\n",
    "              cell, through the colour file and page N's group that -x drew\n",
    "              it in, as pixfold -u -c does; every changed cell is replaced, or\n",
    "              none when one is refused; a line a cell on standard output\n",
    "  -u FILE.ora the inverse of -O: fold each layer named as a cell line of page N\n",
    "              back onto its cell, as -u DIR folds a PNG; a layer moved in the\n",
    "              editor moves its object on page N (named, not written without -M);\n",
    "              hidden layers, the screen and layers of no cell line are named\n",
    "  -m          with -u: a colour not in the colour file's group takes the index\n",
    "              of its nearest colour there\n",
    "  -T COLOR    with -u: the pixels of COLOR (#rrggbb, or r,g,b in the picture's\n",
    "              samples) are transparent, for pictures flattened onto a background\n",
    "  -n          with -u: write the lines, change no cell\n",
    "  -M          with -u FILE.ora: also write the moved objects' new positions on\n",
    "              page N into the .cnf, every other byte of it kept\n",
    "  -O FILE     write page N as the OpenRaster file FILE: a layer for each cell\n",
    "              line, named #OBJ NAME, in a group for each object, over a layer\n",
    "              screen; replaced only once written whole\n",
    "  -N DIR      make a new set in the empty or new folder DIR from the layers of\n",
    "              the OpenRaster file given in place of SET.cnf: a cell for each\n",
    "              visible layer (NAME.cel from its name), a colour file and a .cnf\n",
    "              whose page 0 draws what the layers show; nothing is written\n",
    "              unless all of it is\n",
    "  -d N        with -N, cells of N bits a pixel: 4, 8 (the default) or 32\n",
    "  -c FILE     with -N, use the colour file FILE (copied into DIR) in place of\n",
    "              one made of the layers' colours\n",
    "  -l          list the set's screen, colour files, pages and cells, then every\n",
    "              problem with its line; given a cell or a colour file, describe it\n",
    "  -v          name the files read on standard error\n",
    "  -?          show the short usage text on standard error and exit\n",
    "  -V          the same as -?\n",
    "  --help      show this help and exit\n",
    "  --version   show the version and exit\n",
    "\n",
    "With no SET.cnf, or when it is -, read the .cnf from standard input and find\n",
    "its files in the current folder. A binary picture is not written to a\n",
    "terminal: redirect it, as in  pixset doll.cnf > doll.ppm\n",
    "Exit status: 0 when done (for -l: and no problem found), 1 after the usage\n",
    "text, 255 after a failure (for -l: or when a problem was found).\n",
    "\n",
    "Read more: man pixset, and the guide (doc/guide.md in the sources).\n",
    nullptr,
};
// What -l, -x, -u, -O and -N choose; the last of them wins.
enum class Mode { render, list, cells, fold, layers, new_set };
// What -a, -b and -p choose; the last of them wins.
enum class OutputForm { raw, text, png };

struct Options {
    Mode mode;
    OutputForm form;
    const char* page_word;    // -s as given
    const char* cell_dir;     // -x or -u as given
    const char* layers_path;  // -O as given
    const char* new_dir;      // -N as given
    const char* depth_word;   // -d as given
    const char* color_path;   // -c as given
    bool snap;                // -m
    const char* key_name;     // -T as given
    KeyWord key;              // and as read
    bool dry_run;             // -n
    bool write_moves;         // -M
    bool verbose;
};

int take_option(void* context, char letter, const char* name)
{
    Options& options = *static_cast<Options*>(context);
    switch (letter) {
    case 'a':
        options.form = OutputForm::text;
        break;
    case 'b':
        options.form = OutputForm::raw;
        break;
    case 'l':
        options.mode = Mode::list;
        break;
    case 'p':
        options.form = OutputForm::png;
        break;
    case 'x':
        options.mode = Mode::cells;
        options.cell_dir = name;
        break;
    case 'u':
        options.mode = Mode::fold;
        options.cell_dir = name;
        break;
    case 'm':
        options.snap = true;
        break;
    case 'T':
        options.key_name = name;
        break;
    case 'n':
        options.dry_run = true;
        break;
    case 'M':
        options.write_moves = true;
        break;
    case 'O':
        options.mode = Mode::layers;
        options.layers_path = name;
        break;
    case 'N':
        options.mode = Mode::new_set;
        options.new_dir = name;
        break;
    case 'd':
        options.depth_word = name;
        break;
    case 'c':
        options.color_path = name;
        break;
    case 's':
        options.page_word = name;
        break;
    case 'v':
        options.verbose = true;
        break;
    case '?':
    case 'V':
        write_lines(usage_lines, stderr);
        return 1;
    default:
        report_error("unknown option ``-%c''!", letter);
        write_lines(usage_lines, stderr);
        return 1;
    }
    return 0;
}

// Takes the -s word: one decimal digit. 0 and the page, or 1.
int parse_page(const char* word, int* page)
{
    // Without -s the caller's page stands, which main has set to 0.
    if (!word)
        return 0;
    // The first character is tested before the second, so an empty word fails at once and nothing
    // past its end is read. "7" passes; "10" fails on its second character and "-1" on its first.
    if (word[0] < '0' || word[0] > '9' || word[1] != '\0')
        return 1;
    *page = word[0] - '0';
    return 0;
}

// What each fault says: the text, given the failure's name, its numbers or both; before it
// "<set> line <n>: " when the failure has a line.
enum class Says { name, number_name, numbers, clash, name_detail };
struct FaultText {
    Fault fault;
    const char* text;
    Says says;
};
const FaultText fault_texts[] = {
    {Fault::open, "``%s'' open error!", Says::name},
    {Fault::read, "``%s'' read error!", Says::name},
    {Fault::header, "``%s'' cell header error!", Says::name},
    {Fault::format, "``%s'' cell header error!", Says::name},
    {Fault::pixels, "``%s'' pixel read error!", Says::name},
    {Fault::no_color_file, "no color file %ld for ``%s'': no %% line gives it!", Says::number_name},
    {Fault::no_page, "no page %ld in ``%s''!", Says::number_name},
    {Fault::too_large, "screen %ld x %ld not drawn: 1 to 16384 pixels a side!", Says::numbers},
    {Fault::write, "``%s'' write error!", Says::name},
    {Fault::same_file, "``%s'' is the input or the output!", Says::name},
    {Fault::name_clash, "``%s'' and ``%s'' (line %ld) are two cell files of one PNG name, ``%s''!",
     Says::clash},
    {Fault::archive_damaged, "``%s'' is no archive that reads whole: damaged or cut short!",
     Says::name},
    {Fault::archive_limit,
     "``%s'' is past an archive's limits (64 MiB, 4096 entries, 64 MiB a file unpacked, 128 MiB "
     "in all)!",
     Says::name},
    {Fault::archive_unsafe,
     "``%s'' refused: a link or device, or a name that is absolute, names a drive or holds ..!",
     Says::name},
    {Fault::archive_method, "``%s'' is packed by %s, which is not unpacked here!",
     Says::name_detail},
    {Fault::no_set, "``%s'' holds no .cnf!", Says::name},
    {Fault::several_sets, "``%s'' holds several .cnf files: name one, as %s:NAME.cnf!",
     Says::name_detail},
    {Fault::ora_format, "``%s'' is no OpenRaster file that reads: %s!", Says::name_detail},
    {Fault::ora_limit,
     "``%s'' is past an OpenRaster file's limits (64 MiB, 4096 entries, 1 MiB of stack.xml, "
     "4096 layers and groups, groups 32 deep, 64 MiB a PNG unpacked)!",
     Says::name},
    {Fault::folder_not_empty,
     "``%s'' is not an empty folder: a new set goes into an empty or new one!", Says::name},
    {Fault::too_many_colors, "``%s'': %s!", Says::name_detail},
};

// Reports the fault about failure, in the set shown as set, or that it came unexpected where
// the table has no row for it; returns the exit status. detail is the second word of the texts
// that give one.
int report(Fault fault, const SetFailure& failure, const char* set, const char* detail = "")
{
    const char* name = failure.name ? failure.name : set;
    const FaultText* row = nullptr;
    for (const FaultText& t : fault_texts)
        if (!row && t.fault == fault)
            row = &t;
    char text[1024];
    if (!row)
        std::snprintf(text, sizeof text, unexpected_fault, name, fault_name(fault));
    else if (row->says == Says::name && failure.name && !*failure.name)
        std::snprintf(text, sizeof text, "no file name read from this line: pixset -l says why!");
    else if (row->says == Says::name)
        std::snprintf(text, sizeof text, row->text, failure.name);
    else if (row->says == Says::name_detail)
        std::snprintf(text, sizeof text, row->text, failure.name, detail);
    else if (row->says == Says::number_name)
        std::snprintf(text, sizeof text, row->text, failure.first, name);
    else if (row->says == Says::clash)
        std::snprintf(text, sizeof text, row->text, failure.name, failure.other, failure.first,
                      failure.written);
    else
        std::snprintf(text, sizeof text, row->text, failure.first, failure.second);
    if (failure.line > 0)
        return report_error("%s line %ld: %s", set, failure.line, text);
    return report_error("%s", text);
}

// -l of a single cell or colour file opened as in, its start read, named path: 0, or the
// status of a reported failure.
int describe_file(const KissStart& start, FILE* in, const char* path, ListedFile kind, bool verbose)
{
    if (verbose)
        show_opened(Opened{in, path},
                    FileTexts{kind == ListedFile::cell ? "cell file" : "color file", "-", false});
    const Fault fault = kind == ListedFile::cell ? describe_cell(start, in, path, stdout)
                                                 : describe_color_file(start, in, path, stdout);
    std::fclose(in);
    if (fault != Fault::none)
        return report(fault, SetFailure{path, 0, 0, 0}, path);
    return std::fflush(stdout) == 0 && !std::ferror(stdout)
               ? 0
               : report(Fault::write, SetFailure{"*stdout*", 0, 0, 0}, path);
}

// -m and -T as the folds take them.
FoldRules fold_rules(const Options& options)
{
    return FoldRules{options.snap, options.key_name, options.key};
}

// -u: folds the PNGs of the folder back onto the set's cells; 0, or the status of a reported
// failure or of a refusal (nothing then written).
int fold_cells(const SetConfig& config, const SetFolder& folder, int page, const Options& options,
               const char* set)
{
    SetFailure failure{};
    long refused = 0;
    const FoldRun run{options.cell_dir, fold_rules(options), options.dry_run};
    const Fault fault = fold_cell_pictures(config, folder, page, run, stdout, &refused, &failure);
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (fault != Fault::none)
        return report(fault, failure, set);
    if (!written)
        return report(Fault::write, SetFailure{"*stdout*", 0, 0, 0}, set);
    if (refused > 0)
        return report_error("%s: %ld cell%s refused: no cell changed!", set, refused,
                            refused == 1 ? "" : "s");
    return 0;
}

// -u FILE.ora: folds the layers of the OpenRaster file back onto the set's cells; 0, or the
// status of a reported failure or refusal (nothing then written).
int fold_layer_file(const SetConfig& config, const SetFolder& folder, int page,
                    const Options& options, const char* set)
{
    SetFailure failure{};
    long refused = 0;
    static char detail[192];
    const char* cnf =
        folder.cnf_path && std::strcmp(folder.cnf_path, "-") != 0 ? folder.cnf_path : nullptr;
    if (options.write_moves && !cnf)
        return report_error("-M writes the .cnf: name its file, not standard input!");
    const LayerFoldRun run{options.cell_dir, fold_rules(options), options.dry_run,
                           options.write_moves, cnf};
    const Fault fault =
        fold_layers(config, folder, page, run, stdout, &refused, &failure, detail, sizeof detail);
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (fault != Fault::none)
        return report(fault, failure, set, detail);
    if (!written)
        return report(Fault::write, SetFailure{"*stdout*", 0, 0, 0}, set);
    if (refused > 0)
        return report_error("%s: %ld refused: no cell changed!", set, refused);
    return 0;
}

// Draws the page into a screen in memory and writes it whole in the form asked for, or with -O
// as the layers of an OpenRaster file that is never one of guarded nor a file of the set; 0, or
// the status of a reported failure, with nothing written.
int render_page(const SetConfig& config, const SetFolder& folder, int page, const Options& options,
                const GuardedFiles& guarded, const char* set)
{
    SetFailure failure{};
    if (const Fault fault = check_page(config, page, &failure); fault != Fault::none)
        return report(fault, failure, set);
    if (options.mode == Mode::layers && names_set_file(config, folder, options.layers_path))
        return report(Fault::same_file, SetFailure{options.layers_path, 0, 0, 0}, set);
    Screen screen{config.screen_width, config.screen_height, nullptr};
    screen.rgb =
        static_cast<uint8_t*>(std::malloc(static_cast<size_t>(3 * screen.width * screen.height)));
    if (!screen.rgb)
        return report_error("screen %ld x %ld: out of memory!", screen.width, screen.height);
    Fault fault = compose_page(config, folder, page, &screen, &failure);
    if (fault == Fault::none && options.mode == Mode::layers) {
        fault =
            write_page_layers(config, folder, page, screen, options.layers_path, guarded, &failure);
    } else if (fault == Fault::none) {
        static PpmEncoder raw;
        static PlainPpmEncoder text;
        const Encoder encoder =
            options.form == OutputForm::text ? encoder_of(&text) : encoder_of(&raw);
        fault = options.form == OutputForm::png ? write_screen_png(screen, stdout)
                                                : write_screen(screen, encoder, stdout);
        failure = SetFailure{"*stdout*", 0, 0, 0};
    }
    std::free(screen.rgb);
    return fault == Fault::none ? 0 : report(fault, failure, set);
}

// -N: a new set from the OpenRaster file ora_path; 0, or the status of a reported failure.
int make_new_set(const Options& options, const char* ora_path)
{
    int depth = 8;
    if (options.depth_word) {
        const char* w = options.depth_word;
        depth = std::strcmp(w, "4") == 0    ? 4
                : std::strcmp(w, "8") == 0  ? 8
                : std::strcmp(w, "32") == 0 ? 32
                                            : 0;
        if (depth == 0)
            return report_error("bad depth ``%s'': cells are 4, 8 or 32 bits!", w);
    }
    if (!ora_path || std::strcmp(ora_path, "-") == 0)
        return report_error("-N needs the OpenRaster file to read, not standard input!");
    const NewSetRequest request{options.new_dir, depth, options.color_path, ora_path};
    static NewSetFailure failure;
    const Fault fault = make_set_from_layers(request, stdout, &failure);
    if (fault != Fault::none)
        return report(fault, SetFailure{failure.name, 0, failure.first, failure.second}, ora_path,
                      failure.detail);
    return std::fflush(stdout) == 0 && !std::ferror(stdout)
               ? 0
               : report(Fault::write, SetFailure{"*stdout*", 0, 0, 0}, ora_path);
}

// The run of the program, as main; -1 is a failure's status.
int run_command_line(int argc, char** argv)
{
    static Options options{Mode::render, OutputForm::raw, nullptr, nullptr, nullptr,
                           nullptr,      nullptr,         nullptr, false,   nullptr,
                           KeyWord{},    false,           false,   false};
    const CommandLineTexts texts{"pixset", "sxuONdcT", take_option, usage_lines, help_lines, true};
    const char* set_name_given = nullptr;
    if (int status = 0;
        scan_command_line(argc, argv, texts, &options, &set_name_given, &status) != 0)
        return status;
    int page = 0;
    if (parse_page(options.page_word, &page) != 0)
        return report_error("bad page ``%s'': pages are 0 to 9!", options.page_word);
    // -m, -T and -n are about -u's folds: without them they would do nothing.
    if (options.mode != Mode::fold &&
        (options.snap || options.key_name || options.dry_run || options.write_moves))
        return report_error("no -u folder for -%c!", options.snap       ? 'm'
                                                     : options.key_name ? 'T'
                                                     : options.dry_run  ? 'n'
                                                                        : 'M');
    if (options.key_name && !parse_key_word(options.key_name, &options.key))
        return report_error("bad color ``%s'': give #rrggbb or r,g,b!", options.key_name);
    // A folder to write -x's PNGs into, or to take -u's from, there before anything is read;
    // -u also takes an OpenRaster file.
    struct stat dir {};
    const bool has_dir = options.mode == Mode::cells || options.mode == Mode::fold;
    const bool layer_file =
        options.mode == Mode::fold && stat(options.cell_dir, &dir) == 0 && S_ISREG(dir.st_mode);
    if (has_dir && !layer_file && (stat(options.cell_dir, &dir) != 0 || !S_ISDIR(dir.st_mode)))
        return report(Fault::open, SetFailure{options.cell_dir, 0, 0, 0}, options.cell_dir);
    if (options.write_moves && !layer_file)
        return report_error("-M moves objects by the layers of an OpenRaster file: give -u "
                            "FILE.ora!");
    const bool binary = options.mode == Mode::render && options.form != OutputForm::text;
    if (const int status = refuse_binary_terminal(binary, "picture", "-a"))
        return status;
    prepare_standard_streams();

    if (options.mode == Mode::new_set)
        return make_new_set(options, set_name_given);

    SetFolder folder{set_name_given, options.verbose};
    // -l given a name tells a cell or a colour file from a .cnf by the file's start, read once.
    const bool named = set_name_given && std::strcmp(set_name_given, "-") != 0;
    const bool guessed = options.mode == Mode::list && named;
    static SetConfig config;
    static SetArchive archive;
    static OpenedSet opened;
    Inputs inputs{false};
    SetFailure failure{};
    const char* method = "";
    Fault fault = open_set(inputs, set_name_given, options.verbose && !guessed, &archive, &opened,
                           &failure, &method);
    const Opened& set = opened.cnf;
    if (fault == Fault::none && guessed && !opened.in_archive) {
        const ListedFile kind = listed_file_kind(opened.start, set_name_given);
        if (kind != ListedFile::set)
            return describe_file(opened.start, set.stream, set_name_given, kind, options.verbose);
    }
    if (guessed && options.verbose)
        show_opened(set, FileTexts{"set", "*stdin*", false});
    // What -O must never write over: the .cnf, or the archive it came from.
    GuardedFiles guarded{};
    if (fault == Fault::none) {
        FILE* source = opened.in_archive ? std::fopen(archive.shown, "rb") : nullptr;
        guarded = guarded_files(source ? fileno(source) : fileno(set.stream));
        if (source)
            std::fclose(source);
        const bool failed = read_set_config_after(opened.start, set.stream, &config) != 0;
        fault = close_input(inputs, set.stream, failed ? Fault::read : Fault::none);
    }
    if (fault != Fault::none)
        return report(fault, failure, failure.name,
                      fault == Fault::several_sets ? failure.name : method);
    if (opened.in_archive)
        folder = SetFolder{set_name_given, options.verbose, &archive};

    if (options.mode == Mode::list) {
        const long problems = list_set(config, folder, set.display_name, stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return report(Fault::write, SetFailure{"*stdout*", 0, 0, 0}, set.display_name);
        return problems == 0 ? 0 : -1;
    }
    int status = 0;
    if (options.mode == Mode::fold) {
        status = opened.in_archive
                     ? report_error("``%s'' is in an archive: -u folds into a set's folder!",
                                    set.display_name)
                 : layer_file ? fold_layer_file(config, folder, page, options, set.display_name)
                              : fold_cells(config, folder, page, options, set.display_name);
    } else if (options.mode == Mode::cells) {
        const Fault written = write_cell_pictures(config, folder, page, options.cell_dir, &failure);
        status = written == Fault::none ? 0 : report(written, failure, set.display_name);
    } else {
        status = render_page(config, folder, page, options, guarded, set.display_name);
    }
    // What was drawn lacks the lines left out: said once, the status as it is.
    if (status == 0 && config.lines_left_out > 0)
        report_error("%s: %ld line%s left out, whole or in part: pixset -l lists %s!",
                     set.display_name, config.lines_left_out, config.lines_left_out == 1 ? "" : "s",
                     config.lines_left_out == 1 ? "it" : "them");
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    return run_main(argc, argv, "pixset", run_command_line);
}
