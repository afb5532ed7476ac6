#include "settings.h"

bool raw_output = true;
bool ignore_offsets = false;
bool verbose = false;
bool palette_comments = true;

void reset_settings()
{
    raw_output = true;
    ignore_offsets = false;
    verbose = false;
    palette_comments = true;
}
