/*
 * Opens inputs by name or from standard input and closes them again; Inputs carries one flag
 * between the calls, so that after close_named has closed standard input, open_named turns to the
 * null device instead.
 */
#include "common/open_file.h"

#include <cstring>

#include "common/platform.h"
#include "common/report.h"
#include "common/stream_io.h"

namespace {

bool names_stdin(const char* name)
{
    return !name || std::strcmp(name, "-") == 0;
}

}  // namespace

Fault open_named(const Inputs& inputs, const char* name, const char* fallback,
                 const FileTexts& texts, bool verbose, Opened* opened)
{
    if (names_stdin(name)) {
        // Standard input once closed reads as empty.
        *opened = Opened{inputs.stdin_closed ? open_null_device() : stdin, texts.stdin_name};
    } else {
        *opened = Opened{open_file(name, texts.large_buffer), name};
        // If the fallback fails too, display_name stays the name first asked for, so that is the
        // one shown.
        if (!opened->stream && fallback) {
            opened->stream = open_file(fallback, texts.large_buffer);
            if (opened->stream)
                opened->display_name = fallback;
        }
    }
    if (verbose)
        show_opened(*opened, texts);
    return opened->stream ? Fault::none : Fault::open;
}

void show_opened(const Opened& opened, const FileTexts& texts)
{
    std::fprintf(stderr, "%s: %s\n", texts.verbose_label, opened.display_name);
}

int close_named(Inputs& inputs, FILE* stream)
{
    if (stream == stdin)
        inputs.stdin_closed = true;
    return std::fclose(stream);
}

Fault close_input(Inputs& inputs, FILE* stream, Fault fault)
{
    // The stream is closed whatever fault came before, and that earlier fault outranks a failed
    // close.
    if (close_named(inputs, stream) != 0 && fault == Fault::none)
        return Fault::close;
    return fault;
}

const char* path_beside(const char* path, const char* name, char* buffer, int size)
{
    const int folder = static_cast<int>(base_name(path) - path);
    if (folder == 0)
        return nullptr;
    const int length =
        std::snprintf(buffer, static_cast<size_t>(size), "%.*s%s", folder, path, name);
    // snprintf returns the full length without the NUL, so a length equal to size was already cut
    // short.
    if (length < 0 || length >= size)
        return nullptr;
    return buffer;
}
