#include "settings.h"

#include "command_line.h"

const char* align_name = nullptr;

void reset_fold_settings()
{
    align_name = nullptr;
    verbose = false;
}
