/*
 * Prints the palette as text in one pass, passing the caller's two strings through put_text;
 * stream errors are sticky, so one check at the end covers all the writes.
 */
#include "gpl/gpl_writer.h"

namespace {

void put_text(FILE* stream, const char* text)
{
    // The cast keeps bytes above 0x7F, negative where char is signed, out of the control range.
    for (const char* c = text; *c; ++c)
        std::fputc(static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F ? '?' : *c, stream);
}

}  // namespace

Fault write_gpl(FILE* stream, const char* name, const char* comment, const Rgb* entries, int n)
{
    std::fputs("GIMP Palette\nName: ", stream);
    put_text(stream, name);
    std::fputs("\nColumns: 16\n# ", stream);
    put_text(stream, comment);
    std::fputc('\n', stream);
    for (int i = 0; i < n; ++i)
        std::fprintf(stream, "%3d %3d %3d\tindex %d\n", entries[i].red, entries[i].green,
                     entries[i].blue, i);
    return std::ferror(stream) ? Fault::write : Fault::none;
}
