// A page of a set held in memory, composed as pixset draws it: the input is a .cnf and the files
// it may name, each part after a line "--" of its own, the parts after the .cnf being the files
// a.kcf, b.kcf, a.cel, b.cel and c.cel in that order, held as an archive's files are. Whatever the
// files hold, composing a page fails with a fault the program has a message for, or fills the
// screen; the screen is then written whole, as P6 and as PNG.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_stream.h"
#include "kiss/set_config.h"
#include "netpbm/ppm_encoder.h"
#include "pixset/compose.h"

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

const char* const file_names[] = {"a.kcf", "b.kcf", "a.cel", "b.cel", "c.cel"};
constexpr int file_count = sizeof file_names / sizeof file_names[0];

// The largest screen composed: a set's screen may be 16384 x 16384, which would take each
// input seconds; the drawing of a cell is the same on a smaller one.
constexpr long most_pixels = 1 << 16;

bool expected_fault(Fault fault)
{
    return fault == Fault::open || fault == Fault::read || fault == Fault::header ||
           fault == Fault::format || fault == Fault::pixels || fault == Fault::no_color_file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::unique_ptr<SetConfig> config = std::make_unique<SetConfig>();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string separator = "\n--\n";
    std::string parts[1 + file_count];
    size_t at = 0;
    for (int i = 0; i <= file_count; ++i) {
        const size_t end = i == file_count ? std::string::npos : input.find(separator, at);
        parts[i] = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end == std::string::npos)
            break;
        at = end + separator.size();
    }
    // The files as an archive's in memory, found and opened as a set's in a folder of it.
    static ArchiveEntry entries[file_count];
    for (int i = 0; i < file_count; ++i) {
        std::snprintf(entries[i].name, sizeof entries[i].name, "%s", file_names[i]);
        entries[i].data = parts[1 + i].empty()
                              ? nullptr
                              : reinterpret_cast<uint8_t*>(const_cast<char*>(parts[1 + i].data()));
        entries[i].size = parts[1 + i].size();
    }
    static SetArchive archive;
    archive.files.entries = entries;
    archive.files.count = file_count;
    archive.shown = "set";

    FILE* stream = memory_input(reinterpret_cast<const uint8_t*>(parts[0].data()), parts[0].size());
    check(read_set_config(stream, config.get()) == 0);
    std::fclose(stream);

    const SetFolder folder{nullptr, false, &archive};
    for (int page = 0; page < config->page_count && page < 2; ++page) {
        SetFailure failure{};
        if (check_page(*config, page, &failure) != Fault::none)
            continue;
        Screen screen{config->screen_width, config->screen_height, nullptr};
        if (screen.width * screen.height > most_pixels)
            continue;
        screen.rgb = static_cast<uint8_t*>(
            std::malloc(static_cast<size_t>(3 * screen.width * screen.height)));
        check(screen.rgb != nullptr);
        const Fault fault = compose_page(*config, folder, page, &screen, &failure);
        if (fault != Fault::none) {
            check(expected_fault(fault));
            check(failure.name != nullptr && failure.line >= 1 &&
                  failure.line <= config->line_count);
        } else {
            static PpmEncoder raw;
            CaughtOutput out{};
            catch_output(&out);
            check(write_screen(screen, encoder_of(&raw), out.stream) == Fault::none);
            const std::string ppm = release_output(&out);
            const std::string head = "P6\n" + std::to_string(screen.width) + " " +
                                     std::to_string(screen.height) + "\n255\n";
            check(ppm.size() ==
                  head.size() + static_cast<size_t>(3 * screen.width * screen.height));
            check(ppm.compare(0, head.size(), head) == 0);
            check(std::memcmp(ppm.data() + head.size(), screen.rgb, ppm.size() - head.size()) == 0);
            catch_output(&out);
            check(write_screen_png(screen, out.stream) == Fault::none);
            check(release_output(&out).compare(0, 8, "\x89PNG\r\n\x1a\n") == 0);
        }
        std::free(screen.rgb);
    }
    return 0;
}
