#include "color_source.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "color_file.h"
#include "command_line.h"
#include "report.h"
#include "stream_io.h"

namespace {

constexpr const char* default_name = "col.kcf";

// The path of the col.kcf beside the cell. A cell path too long for it has none there that
// can be named, which is as if there were none.
char beside_path[4096];

// Takes a palette group word: decimal digits only, 0 to 65535. 0 and the number, or 1.
int parse_group(const char* word, uint16_t* group)
{
    long value = 0;
    if (*word == '\0')
        return 1;
    for (const char* c = word; *c; ++c) {
        if (*c < '0' || *c > '9')
            return 1;
        value = value * 10 + (*c - '0');
        if (value > 65535)
            return 1;
    }
    *group = static_cast<uint16_t>(value);
    return 0;
}

// Opens the colour file: "-" is standard input, shown as *stdin*. Without -c it is col.kcf of
// the current folder, else the one beside the cell (a set keeps them together); with neither
// there it is shown as col.kcf. nullptr when it does not open.
FILE* open_color_file(const char* given, const char* cel_name, const char** shown)
{
    if (given && std::strcmp(given, "-") == 0) {
        *shown = "*stdin*";
        return stdin;
    }
    *shown = given ? given : default_name;
    FILE* stream = open_file(*shown);
    if (stream || given || !cel_name)
        return stream;
    const int folder = static_cast<int>(base_name(cel_name) - cel_name);
    if (folder == 0)
        return nullptr;
    const int length =
        std::snprintf(beside_path, sizeof beside_path, "%.*s%s", folder, cel_name, default_name);
    if (length < 0 || static_cast<size_t>(length) >= sizeof beside_path)
        return nullptr;
    stream = open_file(beside_path);
    if (stream)
        *shown = beside_path;
    return stream;
}

}  // namespace

// Fails to open, on a -g word that is no group number, on a file that does not read, and on a
// group past the file's last. Group 0 is today's reading, whatever the file holds.
ColorLoad load_palette(const char* given, const char* cel_name, const char* group_word,
                       const char** shown)
{
    FILE* stream = open_color_file(given, cel_name, shown);
    if (verbose)
        std::fprintf(stderr, "color file: %s\n", *shown);
    uint16_t group = 0;
    if (group_word && parse_group(group_word, &group) != 0) {
        if (stream)
            close_stream(stream);
        return ColorLoad::no_group;
    }
    if (group_word && verbose)
        std::fprintf(stderr, "palette group: %u\n", group);
    if (!stream)
        return ColorLoad::open_failed;
    long groups = 0;
    const int failed = read_color_file_from(stream, group, &groups);
    close_stream(stream);
    if (failed)
        return ColorLoad::read_failed;
    return group == 0 || group < groups ? ColorLoad::loaded : ColorLoad::no_group;
}

int report_color_failure(ColorLoad failure, const char* name, const char* group_word)
{
    switch (failure) {
    case ColorLoad::open_failed:
        return report_error("``%s'' open error!", name);
    case ColorLoad::read_failed:
        return report_error("``%s'' read error!", name);
    case ColorLoad::no_group:
        return report_error("no palette group %s in ``%s''!", group_word, name);
    case ColorLoad::loaded:
        break;
    }
    return 0;
}
