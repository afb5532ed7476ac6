#include "driver.h"

#include <cstring>

#include "color_file.h"
#include "command_line.h"
#include "report.h"
#include "stream_io.h"

void prepare_standard_streams(bool binary_output)
{
    set_binary_mode(stdin);
    buffer_standard_streams();
    if (binary_output)
        set_binary_mode(stdout);
}

int load_color_file(const char* name, const ColorFileForms& forms)
{
    FILE* stream = stdin;
    if (std::strcmp(name, "-") == 0)
        name = forms.stdin_name;
    else
        stream = open_file(name);
    if (verbose)
        std::fprintf(stderr, "%s: %s\n", forms.verbose_label, name);
    if (!stream)
        return report_error("``%s'' open error!%s", name, forms.message_end);
    const int failed = read_color_file(stream);
    close_stream(stream);
    if (failed)
        return report_error("``%s'' read error!%s", name, forms.message_end);
    return 0;
}

int convert_input(const char* name, const char* verbose_label, convert_step convert)
{
    FILE* stream = name ? open_input(name) : stdin;
    if (!name)
        name = "*stdin*";
    if (verbose)
        std::fprintf(stderr, "%s: %s\n", verbose_label, name);
    if (!stream)
        return report_error("``%s'' open error!", name);
    const int status = convert(stream, name);
    // The input is read to the end of what was needed, so a failed close loses nothing read;
    // it still tells of a fault, and a run that ends in one has not succeeded.
    if (close_stream(stream) != 0 && status == 0)
        return -1;
    return status;
}
