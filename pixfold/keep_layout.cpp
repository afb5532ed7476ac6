/*
 * Carries a colour file through a fold so that it can be written back in its own layout with the
 * new colours added. Loading copies every group to a temporary file and puts the chosen group's
 * first colours into the palette; entries from kept.own on are then the fold's additions. The
 * check judges those additions, and the writer replays the copy, appending them to each group.
 * Meanwhile the finished cell can wait in a spool, copied out only once the check has passed.
 * Loading and writing share one static buffer, so they must not overlap.
 */
#include "pixfold/keep_layout.h"

#include <algorithm>

#include "common/platform.h"
#include "common/stream_io.h"
#include "kiss/color_file_writer.h"

namespace {

// Colours are copied and written through this buffer, a cell's palette of them at a time.
Rgb part[palette_size];

long smaller(long a, long b)
{
    return a < b ? a : b;
}

}  // namespace

void close_kept_colors(KeptColors* kept)
{
    if (kept->copy)
        std::fclose(kept->copy);
    // Cleared so that a second call does not close the stream twice.
    kept->copy = nullptr;
}

Fault load_kept_colors(ColorFileReader* reader, long group, Palette* palette, KeptColors* kept)
{
    const ColorFileLayout& layout = reader->layout;
    *kept = KeptColors{nullptr, layout, group, 0};
    palette->colors_per_group = static_cast<int>(layout.colors_per_group);
    // A file of no groups fails here even for group 0, with kept->copy still nullptr.
    if (group >= layout.groups)
        return Fault::no_group;
    // Gone once closed: nothing is left behind, whichever way the run ends.
    kept->copy = temporary_stream();
    if (!kept->copy)
        return Fault::temporary_file;
    Fault fault = Fault::none;
    // A group of more colours than the buffer holds is read a buffer at a time.
    for (long g = 0; g < layout.groups && fault == Fault::none; ++g) {
        for (long at = 0; at < layout.colors_per_group && fault == Fault::none;) {
            const int n = static_cast<int>(smaller(layout.colors_per_group - at, palette_size));
            if (read_color_group(reader, n, part) != Fault::none) {
                fault = Fault::read;
            } else if (std::fwrite(part, sizeof(Rgb), static_cast<size_t>(n), kept->copy) !=
                       static_cast<size_t>(n)) {
                // fwrite only buffers, so a full disk may not show until the fflush after the
                // loop.
                fault = Fault::temporary_file;
            } else if (g == group && at == 0) {
                // Only the group's first bufferful enters the palette: with a palette_size of 256,
                // a group of 300 is read as 256 and 44, and those 44 go to the copy alone.
                std::copy(part, part + n, palette->entries);
                palette->count = n;
                kept->own = n;
            }
            at += n;
        }
    }
    if (fault == Fault::none && std::fflush(kept->copy) != 0)
        fault = Fault::temporary_file;
    if (fault != Fault::none)
        close_kept_colors(kept);
    return fault;
}

int kept_group_limit(const ColorFileLayout& layout, int depth)
{
    return !layout.headered || depth == 4 ? 16 : palette_size;
}

KeptRefusal check_kept_colors(const KeptColors& kept, const Palette& palette, int depth,
                              Fault fold_fault, Rgb refused)
{
    const int limit = kept_group_limit(kept.layout, depth);
    if (fold_fault != Fault::none && fold_fault != Fault::too_many_colors)
        return KeptRefusal{Fault::none, Rgb{}};
    // The added entries, from kept.own on, are the group's entries from its colours a group
    // on: the first past the limit is the one at kept.own + (limit - colours a group).
    const long room = limit - kept.layout.colors_per_group;
    // With a limit of 16, 10 colours a group and own 10, room is 6, so entry 16 is the first
    // refused. A group already at or over the limit has no room, and its first added colour is
    // refused.
    const long first_past = kept.own + (room > 0 ? room : 0);
    if (first_past < palette.count)
        return KeptRefusal{Fault::entries_past_group, palette.entries[first_past]};
    // The additions in the palette fit, but the fold needed one more colour, which never became an
    // entry.
    if (fold_fault == Fault::too_many_colors)
        return KeptRefusal{Fault::entries_past_group, refused};
    if (!stores_12_bits(kept.layout))
        return KeptRefusal{Fault::none, Rgb{}};
    // Starts at kept.own, as the group's own colours came from this file.
    for (int i = kept.own; i < palette.count; ++i)
        if (!holds_in_12_bits(palette.entries[i]))
            return KeptRefusal{Fault::not_12_bits, palette.entries[i]};
    return KeptRefusal{Fault::none, Rgb{}};
}

Fault write_kept_colors(FILE* stream, const void* context)
{
    const KeptWrite& job = *static_cast<const KeptWrite*>(context);
    const KeptColors& kept = *job.kept;
    const Rgb* added = job.palette->entries + kept.own;
    const int added_count = job.palette->count - kept.own;
    ColorFileLayout layout = kept.layout;
    // Only this local layout grows; the copy must still be read back by kept.layout's smaller
    // count.
    layout.colors_per_group += added_count;
    if (write_color_file_start(stream, layout) != Fault::none)
        return Fault::write;
    // The stream was last written, and C requires a repositioning or flush before it is read.
    if (std::fseek(kept.copy, 0, SEEK_SET) != 0)
        return Fault::write;
    for (long g = 0; g < layout.groups; ++g) {
        for (long at = 0; at < kept.layout.colors_per_group;) {
            const int n =
                static_cast<int>(smaller(kept.layout.colors_per_group - at, palette_size));
            if (std::fread(part, sizeof(Rgb), static_cast<size_t>(n), kept.copy) !=
                static_cast<size_t>(n))
                return Fault::write;
            if (write_color_entries(stream, layout, part, n) != Fault::none)
                return Fault::write;
            at += n;
        }
        if (write_color_entries(stream, layout, added, added_count) != Fault::none)
            return Fault::write;
    }
    return flush_stream(stream);
}

Fault open_cell_spool(FILE** spool)
{
    // Gone once closed: nothing is left behind, whichever way the run ends.
    *spool = temporary_stream();
    return *spool ? Fault::none : Fault::temporary_file;
}

Fault copy_cell_spool(FILE* spool, FILE* out)
{
    static char buffer[1 << 16];
    Fault fault = std::fflush(spool) == 0 && std::fseek(spool, 0, SEEK_SET) == 0
                      ? Fault::none
                      : Fault::temporary_file;
    while (fault == Fault::none) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, spool);
        if (n > 0 && std::fwrite(buffer, 1, n, out) != n)
            fault = Fault::write;
        // A short read means the end or an error, which ferror tells apart below.
        if (n < sizeof buffer)
            break;
    }
    if (fault == Fault::none && std::ferror(spool))
        fault = Fault::temporary_file;
    std::fclose(spool);
    return fault == Fault::none ? flush_stream(out) : fault;
}
