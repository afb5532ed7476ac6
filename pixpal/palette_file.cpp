#include "pixpal/palette_file.h"

#include <cstring>

#include "common/report.h"
#include "common/stream_io.h"
#include "gpl/gpl_writer.h"
#include "kiss/color_file_writer.h"

namespace {

// One group's colours as read.
struct Group {
    Rgb entries[palette_size];
};

long packed_rgb(const Rgb& c)
{
    return static_cast<long>(c.red) << 16 | c.green << 8 | c.blue;
}

int group_colors(const PalInput& input)
{
    return static_cast<int>(input.reader.layout.colors_per_group);
}

Fault flushed(FILE* out)
{
    return flush_stream(out);
}

// The file's name for a .gpl: its base name, "stdin" for standard input.
const char* gpl_base(const PalInput& input)
{
    return input.standard_input ? "stdin" : base_name(input.shown);
}

struct GplFile {
    const PalInput* input;
    long group;
    const Group* colors;
};

Fault put_group_gpl(FILE* out, const void* context)
{
    const GplFile& file = *static_cast<const GplFile*>(context);
    const ColorFileLayout& layout = file.input->reader.layout;
    char name[1024];
    char comment[1200];
    std::snprintf(name, sizeof name, "%s group %ld", gpl_base(*file.input), file.group);
    std::snprintf(comment, sizeof comment,
                  "%s: group %ld of %ld, %ld colors a group, %d-bit colors, %s",
                  gpl_base(*file.input), file.group, layout.groups, layout.colors_per_group,
                  layout.bits, layout.headered ? "headered" : "headerless");
    if (write_gpl(out, name, comment, file.colors->entries, group_colors(*file.input)) !=
        Fault::none)
        return Fault::write;
    return flushed(out);
}

}  // namespace

Fault check_colors_a_group(const PalInput& input, PalFailure* failure)
{
    const long colors = input.reader.layout.colors_per_group;
    if (colors <= pixpal_most_colors)
        return Fault::none;
    *failure = PalFailure{
        Fault::too_large, Subject::color_file, input.shown, GplFault::none, 0, colors, 0};
    return Fault::too_large;
}

Fault list_colors(PalInput* input, FILE* out)
{
    const ColorFileLayout& layout = input->reader.layout;
    std::fprintf(out, "color file: %s\nlayout: %s\ncolor depth: %d bits\n", input->shown,
                 layout.headered ? "headered" : "headerless", layout.bits);
    std::fprintf(out, "colors a group: %ld\ngroups: %ld\n", layout.colors_per_group, layout.groups);
    static Group group;
    const int n = group_colors(*input);
    for (long g = 0; g < layout.groups; ++g) {
        if (read_color_group(&input->reader, n, group.entries) != Fault::none)
            return Fault::read;
        std::fprintf(out, "group %ld:\n", g);
        for (int i = 0; i < n; ++i) {
            const Rgb& c = group.entries[i];
            if (i % 16 == 0)
                std::fprintf(out, "%4d:", i);
            std::fprintf(out, " #%02x%02x%02x", c.red, c.green, c.blue);
            if (i % 16 == 15 || i == n - 1)
                std::fputc('\n', out);
        }
        if (std::ferror(out))
            return Fault::write;
    }
    return flushed(out);
}

Fault write_group_gpl(PalInput* input, long group, FILE* out)
{
    static Group colors;
    if (skip_color_groups(&input->reader, group) != Fault::none ||
        read_color_group(&input->reader, group_colors(*input), colors.entries) != Fault::none)
        return Fault::read;
    const GplFile file{input, group, &colors};
    return put_group_gpl(out, &file);
}

Fault write_group_gpls(PalInput* input, const char* dir, const GuardedFiles& guarded,
                       PalFailure* failure)
{
    static Group colors;
    static char path[4096];
    char base[1024];
    std::snprintf(base, sizeof base, "%s", gpl_base(*input));
    if (char* dot = std::strrchr(base, '.'); dot && dot != base)
        *dot = '\0';
    for (long g = 0; g < input->reader.layout.groups; ++g) {
        if (read_color_group(&input->reader, group_colors(*input), colors.entries) != Fault::none) {
            *failure =
                PalFailure{Fault::read, Subject::color_file, input->shown, GplFault::none, 0, 0, 0};
            return Fault::read;
        }
        const int n = std::snprintf(path, sizeof path, "%s/%s-g%ld.gpl", dir, base, g);
        const GplFile file{input, g, &colors};
        const Fault fault = n < 0 || n >= static_cast<int>(sizeof path)
                                ? Fault::open
                                : write_file_safely(path, guarded, put_group_gpl, &file);
        if (fault != Fault::none) {
            *failure = PalFailure{fault, Subject::output, path, GplFault::none, 0, 0, 0};
            return fault;
        }
    }
    return Fault::none;
}

Fault read_new_colors(FILE* stream, const char* shown, const ColorFileLayout& layout,
                      GplPalette* colors, PalFailure* failure)
{
    long line = 0;
    const int most = static_cast<int>(layout.colors_per_group);
    const GplFault read = read_gpl(stream, most, colors, &line);
    if (read == GplFault::too_many) {
        *failure = PalFailure{Fault::entries_past_group, Subject::gpl, shown, read, line, most, 0};
        return failure->fault;
    }
    if (read != GplFault::none) {
        *failure = PalFailure{Fault::format, Subject::gpl, shown, read, line, 0, 0};
        return failure->fault;
    }
    if (!stores_12_bits(layout))
        return Fault::none;
    for (int i = 0; i < colors->count; ++i) {
        if (holds_in_12_bits(colors->entries[i]))
            continue;
        *failure = PalFailure{Fault::not_12_bits,
                              Subject::gpl,
                              shown,
                              GplFault::none,
                              colors->lines[i],
                              packed_rgb(colors->entries[i]),
                              0};
        return failure->fault;
    }
    return Fault::none;
}

Fault plan_colors(const PalJob& job, ColorFileLayout* layout, PalFailure* failure)
{
    const ColorFileLayout& first = job.inputs[0].reader.layout;
    *failure =
        PalFailure{Fault::none, Subject::color_file, job.inputs[0].shown, GplFault::none, 0, 0, 0};
    *layout = first;
    switch (job.edit) {
    case PalEdit::update:
    case PalEdit::add:
        if (job.group >= first.groups) {
            failure->fault = Fault::no_group;
            failure->first = job.group;
            return Fault::no_group;
        }
        if (job.edit == PalEdit::add) {
            layout->headered = true;
            layout->groups = first.groups + 1;
        }
        break;
    case PalEdit::depth:
        layout->bits = job.depth;
        layout->headered = first.headered || job.depth == 24;
        break;
    case PalEdit::join: {
        layout->headered = true;
        layout->groups = 0;
        bool all_12 = true;
        for (int i = 0; i < job.input_count; ++i) {
            const ColorFileLayout& each = job.inputs[i].reader.layout;
            if (each.colors_per_group != first.colors_per_group) {
                *failure = PalFailure{Fault::groups_differ,
                                      Subject::color_file,
                                      job.inputs[i].shown,
                                      GplFault::none,
                                      0,
                                      each.colors_per_group,
                                      first.colors_per_group};
                return failure->fault;
            }
            all_12 = all_12 && stores_12_bits(each);
            layout->groups += each.groups;
        }
        layout->bits = all_12 ? 12 : 24;
        break;
    }
    }
    if (layout->groups > pixpal_most_groups) {
        *failure = PalFailure{Fault::too_many_groups,
                              Subject::color_file,
                              job.inputs[0].shown,
                              GplFault::none,
                              0,
                              layout->groups,
                              0};
        return failure->fault;
    }
    return Fault::none;
}

Fault write_colors(FILE* stream, const void* context)
{
    const PalJob& job = *static_cast<const PalJob*>(context);
    ColorFileLayout layout{};
    PalFailure failure{};
    if (plan_colors(job, &layout, &failure) != Fault::none)
        return failure.fault;
    if (write_color_file_start(stream, layout) != Fault::none)
        return Fault::write;
    static Group group;
    static Group kept;  // add: the group the new one starts from
    *job.moved = 0;
    for (int i = 0; i < job.input_count; ++i) {
        PalInput& input = job.inputs[i];
        const int n = group_colors(input);
        for (long g = 0; g < input.reader.layout.groups; ++g) {
            if (read_color_group(&input.reader, n, group.entries) != Fault::none) {
                *job.failed = i;
                return Fault::read;
            }
            if (job.edit == PalEdit::update && g == job.group)
                std::memcpy(group.entries, job.colors->entries,
                            sizeof(Rgb) * static_cast<size_t>(job.colors->count));
            if (job.edit == PalEdit::add && g == job.group)
                kept = group;
            if (job.edit == PalEdit::depth && stores_12_bits(layout))
                for (int e = 0; e < n; ++e) {
                    const Rgb near = nearest_rgb12(group.entries[e]);
                    if (std::memcmp(&near, &group.entries[e], sizeof near) != 0)
                        ++*job.moved;
                }
            if (write_color_entries(stream, layout, group.entries, n) != Fault::none)
                return Fault::write;
        }
    }
    if (job.edit == PalEdit::add) {
        std::memcpy(kept.entries, job.colors->entries,
                    sizeof(Rgb) * static_cast<size_t>(job.colors->count));
        if (write_color_entries(stream, layout, kept.entries, group_colors(job.inputs[0])) !=
            Fault::none)
            return Fault::write;
    }
    return flushed(stream);
}
