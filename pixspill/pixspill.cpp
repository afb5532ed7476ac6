// pixspill: renders a KiSS cell through a KiSS colour file into a PPM image.
#include <cstdio>
#include <cstring>

#include "cel_to_ppm.h"
#include "color_file.h"
#include "command_line.h"
#include "report.h"
#include "settings.h"
#include "stream_io.h"

namespace {

const char* color_name = "col.kcf";

const char* const option_lines[] = {
    "  -a          ascii text output (P3)\n",
    "  -b          raw binary output (P6)\n",
    "  -c col.kcf  color file (default col.kcf)\n",
    "  -i          ignore offset-x,y\n",
    nullptr,
};

int take_option(char letter, const char* name)
{
    switch (letter) {
    case 'a':
        raw_output = false;
        break;
    case 'b':
        raw_output = true;
        break;
    case 'c':
        color_name = name;
        break;
    case 'i':
        ignore_offsets = true;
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

// Loads the colour file into the palette table; 0, or the exit status of a reported failure.
int load_colors()
{
    FILE* stream = stdin;
    if (std::strcmp(color_name, "-") == 0)
        color_name = "*stdin*";
    else
        stream = std::fopen(color_name, "rb");
    if (verbose)
        std::fprintf(stderr, "color file: %s\n", color_name);
    if (!stream)
        return report_error("``%s'' open error!", color_name);
    if (read_color_file(stream) != 0) {
        close_stream(stream);
        return report_error("``%s'' read error!", color_name);
    }
    close_stream(stream);
    return 0;
}

// Converts the cell; the exit status is that of closing its stream.
int render_cel(const char* cel_name)
{
    FILE* stream = cel_name ? open_input(cel_name) : stdin;
    if (!cel_name)
        cel_name = "*stdin*";
    if (verbose)
        std::fprintf(stderr, "cell file: %s\n", cel_name);
    if (!stream)
        return report_error("``%s'' open error!", cel_name);
    if (convert_cel_to_ppm(stream) != 0) {
        close_stream(stream);
        return report_error("``%s'' convert error!", cel_name);
    }
    return close_stream(stream) == 0 ? 0 : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(base_name(argc > 0 ? argv[0] : "pixspill"));
    const char* cel_name = nullptr;
    if (const int status = scan_command_line(argc, argv, "c", take_option, &cel_name))
        return status;
    set_binary_mode(stdin);
    buffer_standard_streams();
    if (raw_output)
        set_binary_mode(stdout);
    if (const int status = load_colors())
        return status;
    return render_cel(cel_name);
}
