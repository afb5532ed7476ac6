// PPM header reader, row reader and colour indexing on arbitrary bytes, as pixfold calls them:
// read_ppm_header, then convert_ppm_to_cel on the same stream. Colour hints are honoured in one
// run and ignored (as with an align colour file) in another.
#include <cstddef>
#include <cstdint>

#include "fuzz_stream.h"
#include "palette.h"
#include "ppm_header.h"
#include "ppm_to_cel.h"
#include "settings.h"
#include "stream_io.h"

namespace {

void fold(const uint8_t* data, size_t size, const char* align)
{
    reset_palette();
    reset_settings();
    reset_ppm_header();
    reset_indexer();
    reset_stream_io();
    align_name = align;
    FILE* stream = open_input(data, size);
    if (read_ppm_header(stream) == 0)
        convert_ppm_to_cel(stream);
    std::fclose(stream);
    std::clearerr(stdout);
    if (palette_count < 0 || palette_count > palette_size)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    discard_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fold(data, size, nullptr);
    fold(data, size, "align.kcf");
    return 0;
}
