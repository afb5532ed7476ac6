// pixspill: renders a KiSS cell through a KiSS colour file into a PPM image.
#include <cstdio>

#include "cel_to_ppm.h"
#include "color_source.h"
#include "command_line.h"
#include "driver.h"
#include "report.h"
#include "settings.h"
#include "stream_io.h"
#include "terminal.h"

namespace {

// The usage text of -? and -V, the program's old one, byte for byte: -g, -t and -v are taken
// but not listed.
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
constexpr const char* cel_label = "cell file";

const char* color_name = nullptr;  // the default col.kcf
const char* group_word = nullptr;  // -g as given

int take_option(char letter, const char* name)
{
    switch (letter) {
    case 'a':
        output_form = OutputForm::text;
        break;
    case 'b':
        output_form = OutputForm::raw;
        break;
    case 'c':
        color_name = name;
        break;
    case 'g':
        group_word = name;
        break;
    case 'i':
        ignore_offsets = true;
        break;
    case 't':
        output_form = OutputForm::pam;
        break;
    default:
        return take_shared_option(letter, option_lines);
    }
    return 0;
}

// Consumes the opened cell and writes its PPM; 0, or the status of a reported failure.
int render_cel(FILE* stream, const char* cel_name)
{
    if (convert_cel_to_ppm(stream) != 0)
        return report_error("``%s'' convert error!", cel_name);
    return 0;
}

// Converts the cell without a palette when it is a 32-bit cell, which needs none: 0, with
// *status that of the conversion. Fails, silently and writing nothing, when the cell does not
// open or its header does not read as a 32-bit cell's.
int render_color_cel(const char* cel_name, int* status)
{
    FILE* stream = cel_name ? open_input(cel_name) : stdin;
    if (!stream)
        return 1;
    CelHeader cel{};
    if (read_cel_header(stream, &cel, true) != 0 || cel.bits != 32) {
        close_stream(stream);
        return 1;
    }
    const char* name = cel_name ? cel_name : "*stdin*";
    if (verbose)
        std::fprintf(stderr, "%s: %s\n", cel_label, name);
    *status = convert_cel_body(stream, cel) != 0 ? report_error("``%s'' convert error!", name) : 0;
    // As convert_input: a failed close fails a run that had succeeded, without a message.
    if (close_stream(stream) != 0 && *status == 0)
        *status = -1;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(base_name(argc > 0 ? argv[0] : "pixspill"));
    const CommandLineForms forms{"pixspill", "cg", take_option, option_lines, help_lines};
    const char* cel_name = nullptr;
    if (int status = 0; scan_command_line(argc, argv, forms, &cel_name, &status) != 0)
        return status;
    const bool binary = output_form != OutputForm::text;
    if (const int status = refuse_binary_terminal(binary, "picture", "-a"))
        return status;
    prepare_standard_streams(binary);
    const char* color_shown = nullptr;
    const ColorLoad loaded = load_palette(color_name, cel_name, group_word, &color_shown);
    if (loaded != ColorLoad::loaded) {
        // Only the default col.kcf may be missing or broken, and only for a 32-bit cell; the
        // cell is looked at first, and the colour file's message is today's for any other.
        int status = 0;
        const bool missing_or_broken =
            loaded == ColorLoad::open_failed || loaded == ColorLoad::read_failed;
        if (!color_name && missing_or_broken && render_color_cel(cel_name, &status) == 0)
            return status;
        return report_color_failure(loaded, color_shown, group_word);
    }
    return convert_input(cel_name, cel_label, render_cel);
}
