/*
 * Resolves the names in a .cnf to disk paths or archive entries, opens them, and gets palette
 * colours, cell headers and highest pixel values from them. SetFolder steers both lookup and
 * opening: with archive set they use the archive's entries, otherwise the disk. A name goes
 * through find_set_file first, and the path it yields is what open_set_file, load_color_group and
 * open_cell take. The loaders read a file's first bytes into a KissStart and pass it on with the
 * stream, which continues after those bytes, so the two must stay together.
 */
#include "pixset/set_files.h"

#include <cstdio>
#include <cstring>

#include "common/open_file.h"
#include "common/platform.h"
#include "common/stream_io.h"
#include "kiss/color_file_reader.h"
#include "kiss/header.h"

// In an archive a miss leaves path unwritten, so callers must test the result before using it.
FindFile find_set_file(const SetFolder& folder, const char* name, char* path)
{
    if (folder.archive) {
        const long index = find_archive_file(folder.archive->files, folder.archive->folder, name);
        if (index < 0)
            return FindFile::missing;
        // The entry's whole name is copied, folder part included, because open_set_file looks it
        // up again with find_archive_path.
        std::snprintf(path, set_path_size, "%s", folder.archive->files.entries[index].name);
        return FindFile::found;
    }
    if (!folder.cnf_path)
        return find_file("", name, path, set_path_size);
    return find_file_beside(folder.cnf_path, name, path, set_path_size);
}

FileIdentity set_file_identity(const SetFolder& folder, const char* name)
{
    char path[set_path_size];
    // known starts out true and is returned only if both steps below succeed; otherwise a fresh,
    // unknown identity replaces it.
    FileIdentity file{true, 0, 0};
    if (find_set_file(folder, name, path) != FindFile::found ||
        !file_identity(path, &file.device, &file.inode))
        return FileIdentity{};
    return file;
}

bool names_set_file(const SetConfig& config, const SetFolder& folder, const char* path)
{
    FileIdentity target{true, 0, 0};
    // Archive entries have no device and inode of their own to compare. A path that cannot be
    // examined matches nothing either.
    if (folder.archive || !file_identity(path, &target.device, &target.inode))
        return false;
    // Comparing device and inode instead of text lets a hard link or another spelling of the path
    // match. known is tested first, since the numbers of an unknown file mean nothing.
    const auto is_path = [&](uint32_t name) {
        const FileIdentity file = set_file_identity(folder, set_name(config, name));
        return file.known && file.device == target.device && file.inode == target.inode;
    };
    for (int i = 0; i < config.cell_count; ++i)
        if (is_path(config.cells[i].name))
            return true;
    for (int i = 0; i < config.color_file_count; ++i)
        if (is_path(config.color_files[i].name))
            return true;
    return false;
}

FILE* open_set_file(const SetFolder& folder, const char* path, const char* label)
{
    // The set's files are files: one called "-" is that file, never standard input, which
    // only the .cnf is read from.
    const Inputs inputs{true};
    const FileTexts texts{label, "-", false};
    const bool verbose = folder.verbose && label;
    if (folder.archive) {
        const long index = find_archive_path(folder.archive->files, path);
        FILE* stream = index < 0 ? nullptr : open_archive_entry(folder.archive->files, index);
        if (verbose)
            std::fprintf(stderr, "%s: %s:%s\n", label, folder.archive->shown, path);
        return stream;
    }
    // The fault from open_named is dropped below, so a null stream is the caller's only sign of
    // failure.
    Opened opened{};
    if (std::strcmp(path, "-") == 0) {
        // Naming is turned off for this call so that the message below shows path as given, not
        // "./-".
        open_named(inputs, "./-", nullptr, texts, false, &opened);
        if (verbose)
            show_opened(Opened{opened.stream, path}, texts);
    } else {
        open_named(inputs, path, nullptr, texts, verbose, &opened);
    }
    return opened.stream;
}

namespace {

// The layout of the colour file whose start is start; false when it is no colour file: shorter
// than the magic, a header cut short or of another file mark. The colour depth is
// read_color_file's to check.
bool color_file_layout(const KissStart& start, ColorFileFacts* facts)
{
    if (start.n < static_cast<size_t>(kiss_magic_size))
        return false;
    if (!has_kiss_magic(start.bytes)) {
        *facts = ColorFileFacts{false, 12, 16, 10};  // the headerless layout
        return true;
    }
    // In a colour file the header's width holds the colours in a group and its height the number
    // of groups.
    KissHeader header{};
    if (parse_kiss_start(start, &header) != Fault::none || header.mark != color_file_mark)
        return false;
    *facts = ColorFileFacts{true, header.bits, header.width, header.height};
    return true;
}

}  // namespace

// Sets facts as soon as the layout is recognised, even if reading the colours then fails; colors
// changes only after a successful read. Groups count from 0: of a headerless file's 10 groups, 9
// is used as it is and 10 becomes 0.
Fault read_page_colors(const KissStart& start, FILE* stream, int group, ColorFileFacts* facts,
                       ColorGroup* colors)
{
    if (!color_file_layout(start, facts))
        return Fault::read;
    // A page's group past the file's last is its group 0.
    const int first = group < facts->groups ? group : 0;
    Palette palette{};
    long groups = 0;
    if (const Fault fault = read_color_file_after(start, stream, &palette, first, &groups);
        fault != Fault::none)
        return fault;
    // As pixspill draws: every colour read from the group on, black after them.
    std::memset(colors->entries, 0, sizeof colors->entries);
    std::memcpy(colors->entries, palette.entries, sizeof(Rgb) * static_cast<size_t>(palette.count));
    colors->colors = palette.count;
    // Records the group really read: a page asking for group 12 of 10 gets 0 here.
    colors->group = first;
    colors->per_group = facts->colors_per_group;
    return Fault::none;
}

Fault load_color_group(const SetFolder& folder, const char* path, int group, ColorFileFacts* facts,
                       ColorGroup* colors)
{
    FILE* stream = open_set_file(folder, path, "color file");
    if (!stream)
        return Fault::open;
    KissStart start{};
    // A short read needs no check here, as it shows in start.n, which color_file_layout tests.
    read_kiss_start(stream, &start);
    const Fault fault = read_page_colors(start, stream, group, facts, colors);
    std::fclose(stream);
    return fault;
}

Fault read_cell_start(const KissStart& start, CellLayout* layout)
{
    const Fault fault = cell_header_of(start, &layout->cell);
    // Filled in before the fault is returned, so headered is set for a refused cell too.
    layout->headered = kiss_start_has_magic(start);
    layout->mark = layout->cell.mark;
    return fault;
}

Fault open_cell(const SetFolder& folder, const char* path, CellLayout* layout, FILE** stream)
{
    *stream = open_set_file(folder, path, "cell file");
    if (!*stream)
        return Fault::open;
    KissStart start{};
    read_kiss_start(*stream, &start);
    return read_cell_start(start, layout);
}

namespace {

// Packed rows hold two pixels a byte, so cell_value extracts each one: a byte 0x3A holds 3 and 10,
// giving 10. Rows of another form give 0.
int highest_of_row(const CellRow& row)
{
    int highest = 0;
    if (row.form == CellPixels::indices) {
        for (long i = 0; i < row.n; ++i)
            highest = row.pixels[i] > highest ? row.pixels[i] : highest;
    } else if (row.form == CellPixels::packed4) {
        for (long i = 0; i < row.n; ++i) {
            const int value = cell_value(row, i);
            highest = value > highest ? value : highest;
        }
    }
    return highest;
}

}  // namespace

// The stream must be at the first row, where open_cell leaves it. A cell of height 0 succeeds with
// 0; after a fault, *highest covers only the rows before the failed one.
Fault scan_cell_pixels(CellReader* reader, FILE* stream, const CellHeader& cell, int* highest)
{
    *highest = 0;
    start_cell_rows(reader, stream, cell, false);
    for (long y = 0; y < cell.height; ++y) {
        CellRow row{};
        if (next_cell_row(reader, &row) != Fault::none)
            return Fault::pixels;
        const int row_highest = highest_of_row(row);
        *highest = row_highest > *highest ? row_highest : *highest;
    }
    return Fault::none;
}
