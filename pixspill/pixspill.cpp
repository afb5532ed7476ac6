// pixspill: renders a KiSS cell through a KiSS colour file into a PPM image.
#include <cstdio>
#include <string>

#include "cel_to_ppm.h"
#include "color_source.h"
#include "command_line.h"
#include "driver.h"
#include "report.h"
#include "settings.h"

namespace {

// The program's own texts, byte for byte; -v and -t are taken but not listed.
const char* const option_lines[] = {
    "  -a          ascii text output (P3)\n",
    "  -b          raw binary output (P6)\n",
    "  -c col.kcf  color file (default col.kcf)\n",
    "  -i          ignore offset-x,y\n",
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

}  // namespace

int main(int argc, char** argv)
{
    set_program_name(base_name(argc > 0 ? argv[0] : "pixspill"));
    const char* cel_name = nullptr;
    if (const int status = scan_command_line(argc, argv, "cg", take_option, &cel_name))
        return status;
    prepare_standard_streams(output_form != OutputForm::text);
    std::string color_shown;
    const ColorLoad loaded = load_palette(color_name, cel_name, group_word, &color_shown);
    if (loaded != ColorLoad::loaded)
        return report_color_failure(loaded, color_shown, group_word);
    return convert_input(cel_name, cel_label, render_cel);
}
