// The OpenRaster reader on arbitrary bytes: it reads a layered picture or refuses it, and what
// it keeps stays inside its limits: a canvas of a side it reads, layers in their groups, every
// layer's PNG file an entry that unpacks or is refused with a fault of its own.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_stream.h"
#include "ora/ora_reader.h"

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

void check_file(OraFile& ora)
{
    check(ora.width >= 1 && ora.width <= ora_most_side);
    check(ora.height >= 1 && ora.height <= ora_most_side);
    check(ora.layer_count >= 0 && ora.group_count >= 0);
    check(ora.layer_count + ora.group_count <= ora_most_layers);
    for (long i = 0; i < ora.layer_count; ++i) {
        const OraLayer& layer = ora.layers[i];
        check(strnlen(layer.name, ora_name_size) < ora_name_size);
        check(layer.group >= -1 && layer.group < ora.group_count);
        FILE* stream = nullptr;
        const Fault fault = ora_open_entry(ora, layer.entry, &stream);
        check(fault == Fault::none || fault == Fault::ora_limit ||
              fault == Fault::archive_damaged || fault == Fault::archive_method ||
              fault == Fault::read);
        if (fault != Fault::none)
            continue;
        char buffer[4096];
        size_t read = 0;
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
            read += got;
        std::fclose(stream);
        check(read <= ora_most_entry);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* stream = memory_input(data, size);
    OraFile ora;
    const Fault fault = ora_read(stream, &ora);
    std::fclose(stream);
    if (fault == Fault::none)
        check_file(ora);
    else
        check(ora.layer_count == 0 && ora.group_count == 0);
    ora_free(&ora);
    return 0;
}
