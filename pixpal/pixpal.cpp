// pixpal: KiSS colour files as artists handle them: lists one as text, writes its groups as
// GIMP palettes and puts edited ones back, changes its colour depth, joins files, and draws a
// swatch of its groups.
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "common/command_line.h"
#include "common/open_file.h"
#include "common/platform.h"
#include "common/replace_file.h"
#include "common/report.h"
#include "common/stream_io.h"
#include "common/terminal.h"
#include "pixpal/palette_file.h"
#include "pixpal/swatch.h"

namespace {

// -?, -V and an unknown option: the usage text, on standard error.
const char* const usage_lines[] = {
    "usage: pixpal [-v] [COLORS.kcf]\n",
    "       pixpal -G [-g N] [-o FILE] [-v] [COLORS.kcf] > group.gpl\n",
    "       pixpal -x DIR [-v] [COLORS.kcf]\n",
    "       pixpal -u | -a [-g N] [-o FILE] [-v] COLORS.kcf NEW.gpl > new.kcf\n",
    "       pixpal -d 12|24 [-o FILE] [-v] [COLORS.kcf] > new.kcf\n",
    "       pixpal -j [-o FILE] [-v] A.kcf B.kcf... > joined.kcf\n",
    "       pixpal -p [-s SIZE] [-o FILE] [-v] [COLORS.kcf] > swatch.png\n",
    "options:\n",
    "  -G       group N as a GIMP palette (.gpl)\n",
    "  -x DIR   every group as DIR/NAME-gN.gpl\n",
    "  -u       the .gpl's colours put into group N\n",
    "  -a       the .gpl added as a new group, over a copy of group N\n",
    "  -d B     the colour file at B bits a colour, 12 or 24\n",
    "  -j       the groups of every file, one after the other\n",
    "  -p       a swatch of the groups (PNG)\n",
    "  -g N     palette group N (default 0)\n",
    "  -s SIZE  pixels a side of a swatch's square (1 to 256, default 16)\n",
    "  -o FILE  replace FILE (it may be COLORS.kcf) in place of standard output\n",
    "  -v       name the files read on standard error\n",
    "  -?, -V   this text\n",
    nullptr,
};
// --help, after "Usage: <name> ": every option in plain words, and where to read more.
const char* const help_lines[] = {
    "[OPTION]... [COLORS.kcf] [NEW.gpl]\n",
    "List a KiSS colour file (.kcf) as text, or convert and edit it: write its palette\n",
    "groups as GIMP palettes (.gpl), which paint programs read, put an edited one\n",
    "back, change its colour depth, join colour files, or draw a swatch of it.\n",
    "\n",
    "  (none)      list the layout and every group's colours as #rrggbb, 16 a line\n",
    "  -G          write palette group N as a GIMP palette\n",
    "  -x DIR      write every group as a GIMP palette into the folder DIR, named\n",
    "              after the colour file (day.kcf: DIR/day-g0.gpl, DIR/day-g1.gpl...)\n",
    "  -u          put the colours of NEW.gpl into group N, from its first entry; the\n",
    "              file's layout and other colours stay\n",
    "  -a          add NEW.gpl as a new group after the last: group N's colours with\n",
    "              those of NEW.gpl over them\n",
    "  -d B        write the colour file at B bits a colour: 24 (exact), or 12 (each\n",
    "              colour the nearest, the number moved said on standard error)\n",
    "  -j          join the colour files named, their groups one after the other\n",
    "  -p          draw the groups as a PNG swatch, a row of squares for 16 colours\n",
    "  -g N        use palette group N (0 is the first and the default)\n",
    "  -s SIZE     make each square of the swatch SIZE pixels a side (default 16)\n",
    "  -o FILE     write FILE in place of standard output, replacing it only once\n",
    "              written whole; FILE may be the colour file read\n",
    "  -v          name the files read on standard error\n",
    "  -?          show the short usage text on standard error and exit\n",
    "  -V          the same as -?\n",
    "  --help      show this help and exit\n",
    "  --version   show the version and exit\n",
    "\n",
    "With no COLORS.kcf, or when it is -, read the colour file from standard input.\n",
    "A colour file or a swatch is binary, so it is not written to a terminal:\n",
    "redirect it, as in  pixpal -d 24 day.kcf > day24.kcf\n",
    "Exit status: 0 when done, 1 after the usage text, 255 after a failure.\n",
    "\n",
    "Read more: man pixpal, and the guide (doc/guide.md in the sources).\n",
    nullptr,
};
constexpr FileTexts color_texts{"color file", "*stdin*", false};
constexpr FileTexts gpl_texts{"gpl file", "*stdin*", false};
constexpr int most_joined = 256;

// What -G, -x, -u, -a, -d, -j and -p choose; the last of them wins.
enum class Mode { list, gpl, gpls, update, add, depth, join, swatch };

struct Options {
    Mode mode;
    const char* group_word;  // -g as given
    const char* dir;         // -x
    const char* depth_word;  // -d
    const char* size_word;   // -s
    const char* output;      // -o
    bool verbose;
};

int take_option(void* context, char letter, const char* name)
{
    Options& options = *static_cast<Options*>(context);
    switch (letter) {
    case 'G':
        options.mode = Mode::gpl;
        break;
    case 'x':
        options.mode = Mode::gpls;
        options.dir = name;
        break;
    case 'u':
        options.mode = Mode::update;
        break;
    case 'a':
        options.mode = Mode::add;
        break;
    case 'd':
        options.mode = Mode::depth;
        options.depth_word = name;
        break;
    case 'j':
        options.mode = Mode::join;
        break;
    case 'p':
        options.mode = Mode::swatch;
        break;
    case 'g':
        options.group_word = name;
        break;
    case 's':
        options.size_word = name;
        break;
    case 'o':
        options.output = name;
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

// What each fault says, given what the failure shows: the file's name; the -g word and the
// name; the name and a number; the name and two numbers; the .gpl's name and line, and a
// number. A .gpl's own faults have a row each.
enum class Shows { name, group, number, numbers, line };
struct FaultText {
    Subject subject;
    Fault fault;
    GplFault gpl;
    const char* text;
    Shows shows;
};
const FaultText fault_texts[] = {
    {Subject::color_file, Fault::open, GplFault::none, "``%s'' open error!", Shows::name},
    {Subject::color_file, Fault::read, GplFault::none, "``%s'' read error!", Shows::name},
    {Subject::color_file, Fault::no_group, GplFault::none, "no palette group %s in ``%s''!",
     Shows::group},
    {Subject::color_file, Fault::too_large, GplFault::none,
     "``%s'' has %ld colors a group: pixpal reads up to 256!", Shows::number},
    {Subject::color_file, Fault::groups_differ, GplFault::none,
     "``%s'' has %ld colors a group, the first file %ld: not joined!", Shows::numbers},
    {Subject::color_file, Fault::too_many_groups, GplFault::none,
     "``%s'': %ld groups, past the 65535 of a color file!", Shows::number},
    {Subject::color_file, Fault::stdin_twice, GplFault::none,
     "``%s'' named twice: standard input is read once!", Shows::name},
    {Subject::gpl, Fault::open, GplFault::none, "``%s'' open error!", Shows::name},
    {Subject::gpl, Fault::format, GplFault::read, "``%s'' read error!", Shows::name},
    {Subject::gpl, Fault::format, GplFault::no_magic,
     "%s line %ld: no ``GIMP Palette'' line: not a GIMP palette!", Shows::line},
    {Subject::gpl, Fault::format, GplFault::line,
     "%s line %ld: not a color line (red, green and blue, then a name)!", Shows::line},
    {Subject::gpl, Fault::format, GplFault::sample, "%s line %ld: a sample above 255!",
     Shows::line},
    {Subject::gpl, Fault::entries_past_group, GplFault::too_many,
     "%s line %ld: more colors than the %ld of a group!", Shows::line},
    {Subject::gpl, Fault::not_12_bits, GplFault::none,
     "%s line %ld: #%06lx is no 12-bit color (samples 0, 17, 34, ..., 255)!", Shows::line},
    {Subject::output, Fault::open, GplFault::none, "``%s'' open error!", Shows::name},
    {Subject::output, Fault::write, GplFault::none, "``%s'' write error!", Shows::name},
    {Subject::output, Fault::same_file, GplFault::none, "``%s'' is the input or the output!",
     Shows::name},
    {Subject::swatch, Fault::no_colors, GplFault::none, "``%s'' has no colors to draw!",
     Shows::name},
    {Subject::swatch, Fault::too_large, GplFault::none,
     "``%s'': a swatch %ld pixels tall, past the 65535 of a PNG!", Shows::number},
};

// Reports the failure; returns the exit status. A fault with no row of its own is named with
// the file.
int report(const PalFailure& f, const Options& options)
{
    for (const FaultText& t : fault_texts) {
        if (t.subject != f.subject || t.fault != f.fault || t.gpl != f.gpl)
            continue;
        switch (t.shows) {
        case Shows::name:
            return report_error(t.text, f.name);
        case Shows::group:
            return report_error(t.text, options.group_word, f.name);
        case Shows::number:
            return report_error(t.text, f.name, f.first);
        case Shows::numbers:
            return report_error(t.text, f.name, f.first, f.second);
        case Shows::line:
            return report_error(t.text, f.name, f.line, f.first);
        }
    }
    return report_error(unexpected_fault, f.name, fault_name(f.fault));
}

// Takes a decimal word from low to high; 0 and the number, or 1.
int parse_number(const char* word, int low, int high, int* number)
{
    int value = 0;
    if (!word || *word == '\0')
        return 1;
    for (const char* c = word; *c; ++c) {
        if (*c < '0' || *c > '9' || value > high)
            return 1;
        value = value * 10 + (*c - '0');
    }
    if (value < low || value > high)
        return 1;
    *number = value;
    return 0;
}

// Whether the mode writes a colour file.
bool writes_colors(Mode mode)
{
    return mode == Mode::update || mode == Mode::add || mode == Mode::depth || mode == Mode::join;
}

// The files a run reads, and what it writes.
struct Run {
    Mode mode;
    PalInput* inputs;
    int input_count;
    long group;
    int size;
    PalJob job;
};

// The output of the run as a file_writer: to standard output or through -o's replacement.
Fault write_output(FILE* out, const void* context)
{
    const Run& run = *static_cast<const Run*>(context);
    switch (run.mode) {
    case Mode::list:
        return list_colors(run.inputs, out);
    case Mode::gpl:
        return write_group_gpl(run.inputs, run.group, out);
    case Mode::swatch:
        return write_swatch(run.inputs, run.size, out);
    case Mode::gpls:
        break;
    case Mode::update:
    case Mode::add:
    case Mode::depth:
    case Mode::join:
        return write_colors(out, &run.job);
    }
    return Fault::none;
}

// Opens and starts the colour file name ("-" or nullptr: standard input) into input, with
// verbose its -v line. 0, or the status of a reported failure.
int open_colors(Inputs& inputs, const char* name, const Options& options, PalInput* input)
{
    Opened opened{};
    Fault fault = Fault::none;
    const bool standard_input = !name || std::strcmp(name, "-") == 0;
    if (standard_input && inputs.stdin_closed)
        fault = Fault::stdin_twice;
    else
        fault = open_named(inputs, name, nullptr, color_texts, options.verbose, &opened);
    *input = PalInput{opened.display_name ? opened.display_name : "-", standard_input, {}};
    if (fault == Fault::none) {
        // Standard input is read by one file only.
        inputs.stdin_closed = inputs.stdin_closed || standard_input;
        fault = start_color_file(&input->reader, opened.stream);
    }
    PalFailure failure{fault, Subject::color_file, input->shown, GplFault::none, 0, 0, 0};
    if (fault == Fault::none)
        fault = check_colors_a_group(*input, &failure);
    return fault == Fault::none ? 0 : report(failure, options);
}

// -u and -a: reads the .gpl named name into colors for the layout of the colour file; 0, or
// the status of a reported failure.
int open_new_colors(const Inputs& inputs, const char* name, const Options& options,
                    const ColorFileLayout& layout, GplPalette* colors, int* fd)
{
    Opened opened{};
    const bool standard_input = std::strcmp(name, "-") == 0;
    PalFailure failure{Fault::none, Subject::gpl, name, GplFault::none, 0, 0, 0};
    if (standard_input && inputs.stdin_closed)
        return report(
            PalFailure{Fault::stdin_twice, Subject::color_file, name, GplFault::none, 0, 0, 0},
            options);
    if (open_named(inputs, name, nullptr, gpl_texts, options.verbose, &opened) != Fault::none) {
        failure.fault = Fault::open;
        return report(failure, options);
    }
    *fd = fileno(opened.stream);
    read_new_colors(opened.stream, opened.display_name, layout, colors, &failure);
    return failure.fault == Fault::none ? 0 : report(failure, options);
}

// The checks of the command line that need no file; 0, or the status of a reported failure.
int check_words(const Options& options, int names, long* group, int* size, int* depth)
{
    int number = 0;
    if (options.group_word && parse_group(options.group_word, &number) != 0)
        return report_error("bad palette group ``%s'': groups are 0 to 65535!", options.group_word);
    *group = number;
    if (options.size_word && parse_number(options.size_word, 1, swatch_most_size, size) != 0)
        return report_error("bad size ``%s'': a square is 1 to 256 pixels a side!",
                            options.size_word);
    if (options.mode == Mode::depth &&
        (parse_number(options.depth_word, 12, 24, depth) != 0 || (*depth != 12 && *depth != 24)))
        return report_error("bad depth ``%s'': color files are 12 or 24 bits a color!",
                            options.depth_word);
    const bool two = options.mode == Mode::update || options.mode == Mode::add;
    if ((two && names != 2) || (options.mode == Mode::join && names < 1)) {
        report_error(two ? "-u and -a take a color file and a .gpl!"
                         : "-j takes the color files to join!");
        write_lines(usage_lines, stderr);
        return 1;
    }
    if (options.mode == Mode::join && names > most_joined)
        return report_error("%d files to join: pixpal joins up to %d!", names, most_joined);
    return 0;
}

// The names the mode takes after the options; the words past them are reported as ignored.
int names_taken(Mode mode, int given)
{
    if (mode == Mode::join)
        return given;
    const int most = mode == Mode::update || mode == Mode::add ? 2 : 1;
    return given < most ? given : most;
}

// The run of the program, as main; -1 is a failure's status.
int run_command_line(int argc, char** argv)
{
    static Options options{Mode::list, nullptr, nullptr, nullptr, nullptr, nullptr, false};
    const CommandLineTexts texts{"pixpal", "gxdso", take_option, usage_lines, help_lines, true};
    int first = 0;
    if (int status = 0; scan_options(argc, argv, texts, &options, &first, &status) != 0)
        return status;
    const int names = names_taken(options.mode, argc - first);
    for (int i = first + names; i < argc; ++i)
        report_error("``%s'' after the input name ignored!", argv[i]);
    static Run run{};
    run.size = swatch_default_size;
    int depth = 0;
    if (const int status = check_words(options, names, &run.group, &run.size, &depth))
        return status;
    struct stat dir {};
    if (options.mode == Mode::gpls && (stat(options.dir, &dir) != 0 || !S_ISDIR(dir.st_mode)))
        return report(
            PalFailure{Fault::open, Subject::output, options.dir, GplFault::none, 0, 0, 0},
            options);
    const bool binary =
        !options.output && (writes_colors(options.mode) || options.mode == Mode::swatch);
    if (const int status = refuse_binary_terminal(
            binary, options.mode == Mode::swatch ? "picture" : "color file", nullptr))
        return status;
    prepare_standard_streams();

    static PalInput inputs[most_joined];
    Inputs opened{false};
    const int files = options.mode == Mode::join ? names : 1;
    for (int i = 0; i < files; ++i)
        if (const int status =
                open_colors(opened, names > 0 ? argv[first + i] : nullptr, options, &inputs[i]))
            return status;
    run.mode = options.mode;
    run.inputs = inputs;
    run.input_count = files;
    // The file not to write over: the .gpl read for a colour file, else the colour file; a
    // colour file written may replace the one read (-d, -j).
    int guarded_fd = options.mode == Mode::join || options.mode == Mode::depth
                         ? -1
                         : fileno(inputs[0].reader.stream);
    static GplPalette colors;
    if (options.mode == Mode::update || options.mode == Mode::add)
        if (const int status = open_new_colors(opened, argv[first + 1], options,
                                               inputs[0].reader.layout, &colors, &guarded_fd))
            return status;
    static long moved = 0;
    const PalEdit edit = options.mode == Mode::update ? PalEdit::update
                         : options.mode == Mode::add  ? PalEdit::add
                         : options.mode == Mode::join ? PalEdit::join
                                                      : PalEdit::depth;
    static int failed_input = 0;
    run.job = PalJob{edit, inputs, files, run.group, &colors, depth, &moved, &failed_input};
    PalFailure failure{};
    failure.subject = Subject::color_file;
    failure.name = inputs[0].shown;
    ColorFileLayout layout{};
    Fault fault = Fault::none;
    if (writes_colors(options.mode))
        fault = plan_colors(run.job, &layout, &failure);
    else if ((options.mode == Mode::gpl) && run.group >= inputs[0].reader.layout.groups)
        fault = failure.fault = Fault::no_group;
    else if (options.mode == Mode::swatch) {
        long width = 0;
        long height = 0;
        fault = swatch_size(inputs[0], run.size, &width, &height, &failure);
    }
    if (fault != Fault::none)
        return report(failure, options);

    const GuardedFiles guarded = guarded_files(guarded_fd);
    if (options.mode == Mode::gpls)
        fault = write_group_gpls(&inputs[0], options.dir, guarded, &failure);
    else if (options.output)
        fault = write_file_safely(options.output, guarded, write_output, &run);
    else
        fault = write_output(stdout, &run);
    if (fault != Fault::none && options.mode != Mode::gpls) {
        const bool input_fault = fault == Fault::read;
        failure = PalFailure{fault,
                             input_fault ? Subject::color_file : Subject::output,
                             options.output ? options.output : "*stdout*",
                             GplFault::none,
                             0,
                             0,
                             0};
        if (input_fault)
            failure.name = inputs[writes_colors(options.mode) ? failed_input : 0].shown;
    }
    if (fault != Fault::none)
        return report(failure, options);
    if (moved > 0)
        report_error("``%s'': %ld colors moved to their nearest 12-bit colors!", inputs[0].shown,
                     moved);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return run_main(argc, argv, "pixpal", run_command_line);
}
