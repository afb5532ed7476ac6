/*
 * Start values stand twice, in the definitions and the reset; keep them equal.
 */
#include "settings.h"

#include "command_line.h"

const char* align_name = nullptr;
int cell_depth = 8;
bool cut_to_visible = false;

void reset_fold_settings()
{
    align_name = nullptr;
    cell_depth = 8;
    cut_to_visible = false;
    verbose = false;
}
