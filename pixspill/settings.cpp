/*
 * Defines pixspill's own option variables, whose initialisers and reset assignments must be
 * changed together.
 */
#include "settings.h"

#include "command_line.h"

OutputForm output_form = OutputForm::raw;
bool ignore_offsets = false;
bool palette_comments = true;

void reset_spill_settings()
{
    output_form = OutputForm::raw;
    ignore_offsets = false;
    verbose = false;
    palette_comments = true;
}
