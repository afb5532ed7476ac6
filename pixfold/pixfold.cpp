// pixfold: indexes a PPM image into an 8-bit KiSS cell, keeping palette order, and can write
// the palette as a KiSS colour file.
#include <cstdio>
#include <cstring>

#include "color_file.h"
#include "color_file_writer.h"
#include "command_line.h"
#include "ppm_header.h"
#include "ppm_to_cel.h"
#include "report.h"
#include "settings.h"
#include "stream_io.h"

namespace {

const char* output_color_name = nullptr;

const char* const option_lines[] = {
    "  -c col.kcf  align color\n",
    "  -k col.kcf  output KISS color file\n",
    nullptr,
};

int take_option(char letter, const char* name)
{
    switch (letter) {
    case 'c':
        align_name = name;
        break;
    case 'k':
        output_color_name = name;
        break;
    case 'v':
        verbose = true;
        break;
    case '?':
    case 'V':
        return print_usage(option_lines);
    default:
        return reject_option(letter, option_lines);
    }
    return 0;
}

// Seeds the palette table from the align colour file; 0, or the status of a reported failure.
int load_align_colors()
{
    if (verbose)
        std::fprintf(stderr, "input (kcf): %s\n", align_name);
    FILE* stream = std::strcmp(align_name, "-") == 0 ? stdin : std::fopen(align_name, "rb");
    if (!stream)
        return report_error("``%s'' open error!\n", align_name);
    const int failed = read_color_file(stream);
    close_stream(stream);
    if (failed)
        return report_error("``%s'' read error!\n", align_name);
    return 0;
}

// Reads the PPM and writes the cell; 0, or the status of a reported failure.
int fold_image(const char* input_name)
{
    FILE* stream = input_name ? open_input(input_name) : stdin;
    if (!input_name)
        input_name = "*stdin*";
    if (verbose)
        std::fprintf(stderr, "input (ppm): %s\n", input_name);
    if (!stream)
        return report_error("``%s'' open error!", input_name);
    int status = 0;
    if (read_ppm_header(stream) != 0)
        status = report_error("``%s'' ppm header read error!", input_name);
    else if (convert_ppm_to_cel(stream) != 0)
        status = report_error("``%s'' convert error!", input_name);
    close_stream(stream);
    return status;
}

// Writes the palette table as a colour file, to a file or after the cell on standard output.
int keep_colors()
{
    if (verbose)
        std::fprintf(stderr, "output (kcf): %s\n", output_color_name);
    const bool to_stdout = std::strcmp(output_color_name, "-") == 0;
    FILE* stream = to_stdout ? stdout : std::fopen(output_color_name, "wb");
    if (!stream)
        return report_error("``%s'' open error!", output_color_name);
    const bool failed = write_color_file(stream) != 0;
    if ((std::fclose(stream) != 0 || failed))
        return report_error("``%s'' write error!", output_color_name);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(base_name(argc > 0 ? argv[0] : "pixfold"));
    const char* input_name = nullptr;
    if (const int status = scan_command_line(argc, argv, "ck", take_option, &input_name))
        return status;
    set_binary_mode(stdin);
    set_binary_mode(stdout);
    buffer_standard_streams();
    if (align_name)
        if (const int status = load_align_colors())
            return status;
    if (const int status = fold_image(input_name))
        return status;
    if (output_color_name)
        return keep_colors();
    return 0;
}
