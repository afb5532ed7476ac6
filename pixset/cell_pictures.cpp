#include "pixset/cell_pictures.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/find_file.h"
#include "common/platform.h"
#include "common/replace_file.h"
#include "kiss/cell_reader.h"
#include "pixset/compose.h"
#include "pixset/page_colors.h"
#include "png/png_encoder.h"

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A hash of name in lower case, so that names equal without regard to case hash alike.
uint32_t lower_hash(const char* name)
{
    uint32_t hash = 2166136261u;
    for (const char* c = name; *c; ++c)
        hash = (hash ^ static_cast<uint8_t>(lower(*c))) * 16777619u;
    return hash;
}

// At namespace scope, as it has a destructor (libspng's context): a local static would need the
// C++ runtime library's guard.
PngEncoder png_encoder;

// What the PNG of one cell is drawn from; fault keeps the cell's own failure, which
// write_file_safely gives only as a write fault.
struct CellPicture {
    FILE* cell_stream;
    CellHeader cell;
    const Palette* palette;
    Fault* fault;
};

// Draws the cell, with its offset as a margin, as a PNG to out.
Fault write_cell_png(FILE* out, const void* context)
{
    static CellReader reader;
    const CellPicture& picture = *static_cast<const CellPicture*>(context);
    start_cell_rows(&reader, picture.cell_stream, picture.cell, true);
    *picture.fault = render_cell(&reader, *picture.palette, encoder_of(&png_encoder), out);
    return *picture.fault;
}

// -v's line of a PNG written to path: the cell file found at cell_path and what it was drawn
// through, the colour file found and its group, so that a fold by hand can give them.
void show_picture(const SetConfig& config, const SetFolder& folder, const SetCell& cell,
                  const CellHeader& header, const char* cell_path, const PageColors* colors,
                  const char* path)
{
    if (header.bits == 32) {
        std::fprintf(stderr, "output (png): %s: %s, 32-bit (no color file)\n", path, cell_path);
        return;
    }
    char color_path[set_path_size];
    find_set_file(folder, set_name(config, config.color_files[cell.color_file].name), color_path);
    std::fprintf(stderr, "output (png): %s: %s through %s, group %d\n", path, cell_path, color_path,
                 colors->groups[cell.color_file].group);
}

// Writes the PNG of the cell of cell line index into path; 0, or the fault, as
// write_cell_pictures.
Fault write_cell_picture(const SetConfig& config, const SetFolder& folder, int index, int group,
                         const char* path, PageColors* colors, SetFailure* failure)
{
    const SetCell& cell = config.cells[index];
    char cell_path[set_path_size];
    CellLayout layout{};
    FILE* in = nullptr;
    Fault fault =
        open_cell_line(config, folder, index, group, colors, cell_path, &layout, &in, failure);
    static Palette palette;
    std::memset(&palette, 0, sizeof palette);
    if (fault == Fault::none && layout.cell.bits != 32) {
        const ColorGroup& colors_of_cell = colors->groups[cell.color_file];
        std::memcpy(palette.entries, colors_of_cell.entries, sizeof palette.entries);
        palette.count = colors_of_cell.colors;
    }
    if (fault == Fault::none) {
        Fault cell_fault = Fault::none;
        const CellPicture picture{in, layout.cell, &palette, &cell_fault};
        fault = write_entry_safely(path, guarded_files(fileno(in)), write_cell_png, &picture);
        if (cell_fault == Fault::pixels || cell_fault == Fault::header) {
            fault = cell_fault;
        } else if (fault != Fault::none) {
            *failure = SetFailure{path, 0, 0, 0};
        } else if (folder.verbose) {
            show_picture(config, folder, cell, layout.cell, cell_path, colors, path);
        }
    }
    if (in)
        std::fclose(in);
    return fault;
}

}  // namespace

bool cell_picture_name(const char* name, char* picture, size_t size)
{
    picture[0] = '\0';
    const size_t length = std::strlen(name);
    if (!names_one_entry(name))
        return false;
    const bool cel = length >= 4 && same_but_case(name + length - 4, ".cel");
    const size_t kept = cel ? length - 4 : length;
    if (kept + 5 > size)
        return false;
    for (size_t i = 0; i < kept; ++i)
        picture[i] = lower(name[i]);
    std::memcpy(picture + kept, ".png", 5);
    // "con.cel" is no device, but its picture "con.png" is one on Windows.
    if (!names_one_entry(picture)) {
        picture[0] = '\0';
        return false;
    }
    return true;
}

namespace {

// Whether cell lines a and b, of one picture name, are one cell file: one file on disk, or two
// names of files not found that are equal without regard to case.
bool one_cell_file(const SetConfig& config, int a, int b, const FileIdentity* found)
{
    if (found[a].known != found[b].known)
        return false;
    if (found[a].known)
        return found[a].device == found[b].device && found[a].inode == found[b].inode;
    return same_but_case(set_name(config, config.cells[a].name),
                         set_name(config, config.cells[b].name));
}

}  // namespace

Fault plan_page_cells(const SetConfig& config, const SetFolder& folder, int page, int* first,
                      PageColors* colors, SetFailure* failure)
{
    if (const Fault fault = check_page_line(config, page, failure); fault != Fault::none)
        return fault;
    static uint32_t hashes[set_cell_count];
    // Which file each cell line's name finds (none for a missing file, which fails once it is
    // to be written).
    static FileIdentity found[set_cell_count];
    static char picture[set_name_size + 4];
    static char other[set_name_size + 4];
    for (int i = 0; i < config.cell_count; ++i) {
        const SetCell& cell = config.cells[i];
        const char* name = set_name(config, cell.name);
        if (!cell_picture_name(name, picture, sizeof picture)) {
            *failure = SetFailure{name, cell.line, 0, 0};
            return Fault::open;
        }
        hashes[i] = lower_hash(picture);
        found[i] = set_file_identity(folder, name);
        first[i] = i;
        for (int j = 0; j < i && first[i] == i; ++j) {
            if (first[j] != j || hashes[j] != hashes[i])
                continue;
            cell_picture_name(set_name(config, config.cells[j].name), other, sizeof other);
            if (std::strcmp(other, picture) != 0)
                continue;
            if (!one_cell_file(config, i, j, found)) {
                *failure = SetFailure{name, cell.line, config.cells[j].line, 0};
                failure->other = set_name(config, config.cells[j].name);
                failure->written = picture;
                return Fault::name_clash;
            }
            first[i] = j;
        }
    }
    std::memset(colors->loaded, 0, sizeof colors->loaded);
    return Fault::none;
}

Fault cell_picture_path(const SetConfig& config, int index, const char* dir, PicturePath* png,
                        SetFailure* failure)
{
    cell_picture_name(set_name(config, config.cells[index].name), png->name, sizeof png->name);
    if (std::snprintf(png->path, sizeof png->path, "%s/%s", dir, png->name) >=
        static_cast<int>(sizeof png->path)) {
        *failure = SetFailure{png->name, 0, 0, 0};
        return Fault::open;
    }
    return Fault::none;
}

Fault write_cell_pictures(const SetConfig& config, const SetFolder& folder, int page,
                          const char* dir, SetFailure* failure)
{
    static int first[set_cell_count];
    static PageColors colors;
    if (const Fault fault = plan_page_cells(config, folder, page, first, &colors, failure);
        fault != Fault::none)
        return fault;
    for (int i = 0; i < config.cell_count; ++i) {
        if (first[i] != i)
            continue;
        static PicturePath png;  // failure may name it
        if (const Fault fault = cell_picture_path(config, i, dir, &png, failure);
            fault != Fault::none)
            return fault;
        if (const Fault fault = write_cell_picture(config, folder, i, config.pages[page].group,
                                                   png.path, &colors, failure);
            fault != Fault::none)
            return fault;
    }
    return Fault::none;
}
