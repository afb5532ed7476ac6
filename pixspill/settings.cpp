#include "settings.h"

#include "command_line.h"

bool raw_output = true;
bool ignore_offsets = false;
bool palette_comments = true;

void reset_spill_settings()
{
    raw_output = true;
    ignore_offsets = false;
    verbose = false;
    palette_comments = true;
}
