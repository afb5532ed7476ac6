// pixspill: renders a KiSS cell through a KiSS colour file into a PPM, PAM or PNG image.
#include <cstdio>

#include "common/command_line.h"
#include "common/find_file.h"
#include "common/open_file.h"
#include "common/platform.h"
#include "common/report.h"
#include "common/stream_io.h"
#include "common/terminal.h"
#include "kiss/cell_reader.h"
#include "kiss/color_file_reader.h"
#include "netpbm/pam_encoder.h"
#include "netpbm/plain_ppm_encoder.h"
#include "netpbm/ppm_encoder.h"
#include "png/png_encoder.h"

namespace {

// The program's own texts, byte for byte; -v, -t and -p are taken but not listed.
const char* const option_lines[] = {
    "  -a          ascii text output (P3)\n",
    "  -b          raw binary output (P6)\n",
    "  -c col.kcf  color file (default col.kcf)\n",
    "  -i          ignore offset-x,y\n",
    nullptr,
};
// --help, after "Usage: <name> ": every option in plain words, and where to read more.
const char* const help_lines[] = {
    "[OPTION]... [CELL]\n",
    "Draw a KiSS cell (.cel) in the colours of a KiSS colour file (.kcf) and write\n",
    "the picture to standard output: a PPM picture, unless an option asks otherwise.\n",
    "\n",
    "  -a          write a text picture (P3) in place of a binary one\n",
    "  -b          write a binary picture (P6): the default\n",
    "  -t          write a PAM picture (P7) in which colour 0 is transparent\n",
    "  -p          write a PNG picture: indexed for a 4- or 8-bit cell, keeping every\n",
    "              index, colour 0 transparent; RGBA for a 32-bit cell\n",
    "  -c FILE     use this colour file (default: col.kcf here or beside the cell)\n",
    "  -g N        use palette group N of the colour file (0 is the first)\n",
    "  -i          leave out the cell's offset: draw the cell alone, with no margin\n",
    "  -v          name the files read on standard error\n",
    "  -?          show the short usage text on standard error and exit\n",
    "  -V          the same as -?\n",
    "  --help      show this help and exit\n",
    "  --version   show the version and exit\n",
    "\n",
    "With no CELL, or when CELL is -, read the cell from standard input; -c - reads\n",
    "the colour file from there. A binary picture is not written to a terminal:\n",
    "redirect it, as in  pixspill sun.cel > sun.ppm\n",
    "Exit status: 0 when done, 1 after the usage text, 255 after a failure.\n",
    "\n",
    "Read more: man pixspill, and the guide (doc/guide.md in the sources).\n",
    nullptr,
};
constexpr FileTexts cell_texts{"cell file", "*stdin*", true};
constexpr FileTexts color_texts{"color file", "*stdin*", false};
constexpr const char* default_color_name = "col.kcf";

// What -a, -b, -t and -p choose; the last of them on the command line wins.
enum class OutputForm {
    raw,   // "P6"
    text,  // "P3"
    pam,   // "P7" with an alpha plane: value 0 and the margin transparent
    png,   // indexed PNG (RGBA for a 32-bit cell): value 0 and the margin transparent
};

struct Options {
    OutputForm form;
    const char* color_name;  // -c; nullptr for the default col.kcf
    const char* group_word;  // -g as given
    bool ignore_offsets;     // -i: draw the cell alone, without its margin
    bool verbose;
};

// What each fault says, byte for byte: the line first (nullptr: none), then the line about
// the file (``%s'' its name, after the -g word where names_group; nullptr: none).
struct FaultText {
    Fault fault;
    const char* first;
    const char* about;
    bool names_group;
};
constexpr const char* convert_error = "``%s'' convert error!";
const FaultText fault_texts[] = {
    {Fault::open, nullptr, "``%s'' open error!", false},
    {Fault::read, nullptr, "``%s'' read error!", false},
    {Fault::no_group, nullptr, "no palette group %s in ``%s''!", true},
    {Fault::header, "cell header error!", convert_error, false},
    {Fault::format, nullptr, convert_error, false},
    {Fault::pixels, "pixel read error!", convert_error, false},
    {Fault::write_top_margin, "yofs pixel write error!", convert_error, false},
    {Fault::write_margin, "xofs pixel write error!", convert_error, false},
    {Fault::write_pixels, "pixel write error!", convert_error, false},
    {Fault::write, nullptr, convert_error, false},
    {Fault::close, nullptr, nullptr, false},
};

// Reports the fault about the file of that name, or that it came unexpected where the table
// has no row for it; returns the exit status.
int report(Fault fault, const char* name, const Options& options)
{
    for (const FaultText& t : fault_texts) {
        if (t.fault != fault)
            continue;
        if (t.first)
            report_error("%s", t.first);
        if (t.about && t.names_group)
            report_error(t.about, options.group_word, name);
        else if (t.about)
            report_error(t.about, name);
        return -1;
    }
    return report_error(unexpected_fault, name, fault_name(fault));
}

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
    case 'c':
        options.color_name = name;
        break;
    case 'g':
        options.group_word = name;
        break;
    case 'i':
        options.ignore_offsets = true;
        break;
    case 't':
        options.form = OutputForm::pam;
        break;
    case 'p':
        options.form = OutputForm::png;
        break;
    default:
        return take_verbose_usage_or_unknown(letter, option_lines, &options.verbose);
    }
    return 0;
}

// Loads the palette from the colour file, from the group of -g on: the -c file ("-" is
// standard input), or without -c col.kcf of the current folder, else the one beside the cell
// (a set keeps them together), each named in any case (an exact match first) and shown as
// found, or as col.kcf when neither is there. Writes the -v lines;
// *colors tells the name messages give the file. Fault::no_group on a -g word that is no group
// number or a group past the file's last (group 0 reads whatever the file holds), else
// Fault::open or Fault::read.
Fault load_colors(Inputs& inputs, const Options& options, const char* cell_name, Palette* palette,
                  Opened* colors)
{
    const char* name = options.color_name ? options.color_name : default_color_name;
    const char* fallback = nullptr;
    if (!options.color_name) {
        // Sets unpacked from MS-DOS archives name it COL.KCF: any case, an exact match first.
        static char here[4096];
        if (find_file("", default_color_name, here, sizeof here) == FindFile::found)
            name = here;
        if (cell_name) {
            static char beside[4096];
            fallback = find_file_beside(cell_name, default_color_name, beside, sizeof beside) ==
                               FindFile::found
                           ? beside
                           : path_beside(cell_name, default_color_name, beside, sizeof beside);
        }
    }
    const Fault opened = open_named(inputs, name, fallback, color_texts, options.verbose, colors);
    int group = 0;
    if (options.group_word && parse_group(options.group_word, &group) != 0) {
        if (colors->stream)
            close_named(inputs, colors->stream);
        return Fault::no_group;
    }
    if (options.group_word && options.verbose)
        std::fprintf(stderr, "palette group: %d\n", group);
    if (opened != Fault::none)
        return opened;
    long groups = 0;
    const Fault read = read_color_file(colors->stream, palette, group, &groups);
    close_named(inputs, colors->stream);
    if (read != Fault::none)
        return read;
    return group == 0 || group < groups ? Fault::none : Fault::no_group;
}

// At namespace scope, as it has a destructor (libspng's context): a local static would need the
// C++ runtime library's guard.
PngEncoder png_encoder;

// Consumes the rows of the cell whose header was read and writes the picture to out in the
// form asked for.
Fault spill_cell(FILE* in, const CellHeader& cell, const Palette& palette, const Options& options,
                 FILE* out)
{
    static PpmEncoder raw;
    static PlainPpmEncoder text;
    static PamEncoder pam;
    static CellReader reader;
    const Encoder encoder = options.form == OutputForm::text  ? encoder_of(&text)
                            : options.form == OutputForm::pam ? encoder_of(&pam)
                            : options.form == OutputForm::png ? encoder_of(&png_encoder)
                                                              : encoder_of(&raw);
    start_cell_rows(&reader, in, cell, !options.ignore_offsets);
    return render_cell(&reader, palette, encoder, out);
}

// Opens the cell, reads its header and renders it; 0, or the status of a reported failure.
int render_input(Inputs& inputs, const char* cell_name, const Palette& palette,
                 const Options& options)
{
    Opened cell{};
    Fault fault = open_named(inputs, cell_name, nullptr, cell_texts, options.verbose, &cell);
    if (fault == Fault::none) {
        CellHeader header{};
        fault = read_cell_header(cell.stream, &header);
        if (fault == Fault::none)
            fault = spill_cell(cell.stream, header, palette, options, stdout);
        fault = close_input(inputs, cell.stream, fault);
    }
    return fault == Fault::none ? 0 : report(fault, cell.display_name, options);
}

// Renders the cell without a palette when it is a 32-bit cell, which needs none: true, with
// *status that of the run. False, having written nothing, when the cell does not open or its
// header does not read as a 32-bit cell's.
bool render_color_cell(Inputs& inputs, const char* cell_name, const Palette& palette,
                       const Options& options, int* status)
{
    Opened cell{};
    if (open_named(inputs, cell_name, nullptr, cell_texts, false, &cell) != Fault::none)
        return false;
    CellHeader header{};
    if (read_cell_header(cell.stream, &header) != Fault::none || header.bits != 32) {
        close_named(inputs, cell.stream);
        return false;
    }
    if (options.verbose)
        show_opened(cell, cell_texts);
    const Fault fault =
        close_input(inputs, cell.stream, spill_cell(cell.stream, header, palette, options, stdout));
    *status = fault == Fault::none ? 0 : report(fault, cell.display_name, options);
    return true;
}

// The run of the program, as main; -1 is a failure's status.
int run_command_line(int argc, char** argv)
{
    static Options options{OutputForm::raw, nullptr, nullptr, false, false};
    const CommandLineTexts texts{"pixspill", "cg", take_option, option_lines, help_lines};
    const char* cell_name = nullptr;
    if (int status = 0; scan_command_line(argc, argv, texts, &options, &cell_name, &status) != 0)
        return status;
    const bool binary = options.form != OutputForm::text;
    if (const int status = refuse_binary_terminal(binary, "picture", "-a"))
        return status;
    prepare_standard_streams();

    static Palette palette;
    Inputs inputs{false};
    Opened colors{};
    const Fault loaded = load_colors(inputs, options, cell_name, &palette, &colors);
    if (loaded != Fault::none) {
        // Only the default col.kcf may be missing or broken, and only for a 32-bit cell; the
        // cell is looked at first, and the colour file's message is given for any other.
        int status = 0;
        const bool missing_or_broken = loaded == Fault::open || loaded == Fault::read;
        if (!options.color_name && missing_or_broken &&
            render_color_cell(inputs, cell_name, palette, options, &status))
            return status;
        return report(loaded, colors.display_name, options);
    }
    return render_input(inputs, cell_name, palette, options);
}

}  // namespace

int main(int argc, char** argv)
{
    return run_main(argc, argv, "pixspill", run_command_line);
}
