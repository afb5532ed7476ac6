#include "settings.h"

const char* align_name = nullptr;
bool verbose = false;

void reset_settings()
{
    align_name = nullptr;
    verbose = false;
}
