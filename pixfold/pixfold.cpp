// pixfold: indexes a netpbm picture into a KiSS cell of 4 or 8 bits, keeping palette order,
// or stores its colours in a 32-bit cell, and can write the palette as a KiSS colour file.
#include <cstdio>
#include <cstring>

#include "color_file_writer.h"
#include "command_line.h"
#include "driver.h"
#include "ppm_header.h"
#include "ppm_to_cel.h"
#include "replace_file.h"
#include "report.h"
#include "settings.h"
#include "terminal.h"

namespace {

// The usage text of -? and -V, the program's old one, byte for byte (-d, -o and -v are taken
// but not listed): "KISS" in the -k line is spelt so, and the align colour file's messages end
// in a newline of their own and show "-" as it was given.
const char* const option_lines[] = {
    "  -c col.kcf  align color\n",
    "  -k col.kcf  output KISS color file\n",
    nullptr,
};
// --help, after "Usage: <name> ": every option in plain words, and where to read more.
const char* const help_lines[] = {
    "[OPTION]... [PICTURE]\n",
    "Turn a picture (PPM, PGM, PBM or PAM) of up to 256 colours into a KiSS cell on\n",
    "standard output. No colour is changed: the colours of a colour file, or those\n",
    "that pixspill lists in the picture, keep their places in the cell's palette.\n",
    "\n",
    "  -c FILE     keep the colours' indices from this colour file\n",
    "  -d N        make a cell of N bits a pixel: 8 (default), 4 or 32 (full colour)\n",
    "  -k FILE     also write the cell's palette as this colour file\n",
    "  -o          cut off the transparent edges and keep their size as the offset\n",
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
constexpr ColorFileForms align_forms{"input (kcf)", "-", "\n"};
constexpr const char* ppm_label = "input (ppm)";

const char* output_color_name = nullptr;
GuardedFiles guarded;  // the picture's file and standard output's, which -k must not reach
const char* depth_word = nullptr;  // -d, checked once the command line is read

int take_option(char letter, const char* name)
{
    switch (letter) {
    case 'c':
        align_name = name;
        break;
    case 'k':
        output_color_name = name;
        break;
    case 'd':
        depth_word = name;
        break;
    case 'o':
        cut_to_visible = true;
        break;
    default:
        return take_shared_option(letter, option_lines);
    }
    return 0;
}

// Takes the -d word as the cell depth, and refuses -k where no palette results; 0, or the
// status of a reported failure. Consumes nothing.
int check_depth()
{
    if (depth_word) {
        if (std::strcmp(depth_word, "4") == 0)
            cell_depth = 4;
        else if (std::strcmp(depth_word, "8") == 0)
            cell_depth = 8;
        else if (std::strcmp(depth_word, "32") == 0)
            cell_depth = 32;
        else
            return report_error("bad cell depth ``%s''!", depth_word);
    }
    if (cell_depth == 32 && output_color_name)
        return report_error("no palette to write with -d 32!");
    return 0;
}

// Consumes the opened PPM, its header and then its rows, and writes the cell; 0, or the
// status of a reported failure. A -k name that is the picture or the file standard output
// goes to fails before anything is read or written: the colour file would destroy it.
int fold_image(FILE* stream, const char* input_name)
{
    if (output_color_name && std::strcmp(output_color_name, "-") != 0) {
        guarded = guarded_files(stream == stdin ? 0 : fileno(stream));
        if (names_guarded_file(output_color_name, guarded))
            return report_error("``%s'' is the input or the output!", output_color_name);
    }
    if (read_ppm_header(stream) != 0)
        return report_error("``%s'' ppm header read error!", input_name);
    if (convert_ppm_to_cel(stream) != 0)
        return report_error("``%s'' convert error!", input_name);
    return 0;
}

// Writes the palette table as a colour file, after the cell on standard output or in place of
// a file only once it is written whole; 0, or the status of a reported failure. A name that
// has come to be the picture or standard output's file since fold_image looked is refused.
int keep_colors()
{
    if (verbose)
        std::fprintf(stderr, "output (kcf): %s\n", output_color_name);
    int status = 0;
    if (std::strcmp(output_color_name, "-") == 0) {
        const bool failed = write_color_file(stdout) != 0;
        status = std::fclose(stdout) != 0 || failed ? replace_write_failed : 0;
    } else {
        status = write_file_safely(output_color_name, guarded, write_color_file);
    }
    if (status == replace_refused)
        return report_error("``%s'' is the input or the output!", output_color_name);
    if (status == replace_open_failed)
        return report_error("``%s'' open error!", output_color_name);
    if (status != 0)
        return report_error("``%s'' write error!", output_color_name);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(base_name(argc > 0 ? argv[0] : "pixfold"));
    const CommandLineForms forms{"pixfold", "ckd", take_option, option_lines, help_lines};
    const char* input_name = nullptr;
    if (int status = 0; scan_command_line(argc, argv, forms, &input_name, &status) != 0)
        return status;
    if (const int status = check_depth())
        return status;
    if (const int status = refuse_binary_terminal(true, "cell", nullptr))
        return status;
    prepare_standard_streams(true);
    if (align_name)
        if (const int status = load_color_file(align_name, align_forms))
            return status;
    if (const int status = convert_input(input_name, ppm_label, fold_image))
        return status;
    if (output_color_name)
        return keep_colors();
    return 0;
}
