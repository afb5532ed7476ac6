#include "gpl/gpl_reader.h"

#include <cstring>

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Reads the next line into line (gpl_line_size bytes, ended by '\0', without its LF or CR LF),
// consuming the rest of a longer one. False at the end of the stream with nothing read.
bool next_line(FILE* stream, char* line)
{
    int n = 0;
    int c = 0;
    while ((c = std::getc(stream)) != EOF && c != '\n')
        if (n < gpl_line_size - 1)
            line[n++] = static_cast<char>(c);
    if (c == EOF && n == 0)
        return false;
    if (n > 0 && line[n - 1] == '\r')
        --n;
    line[n] = '\0';
    return true;
}

const char* skip_blanks(const char* at)
{
    while (is_blank(*at))
        ++at;
    return at;
}

bool starts_with(const char* text, const char* start)
{
    return std::strncmp(text, start, std::strlen(start)) == 0;
}

// A sample in decimal at *at, moving *at past it: GplFault::line when there are no digits or
// they are not followed by a blank or the line's end, GplFault::sample above 255.
GplFault take_sample(const char** at, uint8_t* sample)
{
    const char* c = *at;
    long value = 0;
    if (*c < '0' || *c > '9')
        return GplFault::line;
    bool large = false;
    for (; *c >= '0' && *c <= '9'; ++c) {
        value = value * 10 + (*c - '0');
        if (value > 255) {
            large = true;
            value = 256;
        }
    }
    if (*c != '\0' && !is_blank(*c))
        return GplFault::line;
    if (large)
        return GplFault::sample;
    *sample = static_cast<uint8_t>(value);
    *at = c;
    return GplFault::none;
}

// A colour line: three samples, each after blanks (the first after none or some).
GplFault take_color(const char* line, Rgb* color)
{
    const char* at = line;
    uint8_t samples[3];
    for (uint8_t& sample : samples) {
        at = skip_blanks(at);
        if (const GplFault fault = take_sample(&at, &sample); fault != GplFault::none)
            return fault;
    }
    *color = Rgb{samples[0], samples[1], samples[2]};
    return GplFault::none;
}

}  // namespace

GplFault read_gpl(FILE* stream, int most, GplPalette* palette, long* line)
{
    static char text[gpl_line_size];
    palette->count = 0;
    *line = 1;
    if (!next_line(stream, text))
        return std::ferror(stream) ? GplFault::read : GplFault::no_magic;
    const char* rest = text + std::strlen("GIMP Palette");
    if (!starts_with(text, "GIMP Palette") || *skip_blanks(rest) != '\0')
        return GplFault::no_magic;
    while (next_line(stream, text)) {
        ++*line;
        const char* at = skip_blanks(text);
        if (*at == '\0' || *at == '#' || starts_with(at, "Name:") || starts_with(at, "Columns:"))
            continue;
        Rgb color{};
        if (const GplFault fault = take_color(at, &color); fault != GplFault::none)
            return fault;
        if (palette->count >= most || palette->count >= palette_size)
            return GplFault::too_many;
        palette->entries[palette->count] = color;
        palette->lines[palette->count] = *line;
        ++palette->count;
    }
    return std::ferror(stream) ? GplFault::read : GplFault::none;
}
