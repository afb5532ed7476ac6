/*
 * Opens the cells of a page and loads the palette groups they draw through, keeping the groups in
 * a PageColors that its callers share. Opening a cell for a page goes through opening its cell
 * line, which loads the colour file for a palette cell; the background takes its colour from the
 * same store. The loaded flags don't record the group, so they must be cleared before another
 * group is used.
 */
#include "pixset/page_colors.h"

Fault load_page_colors(const SetConfig& config, const SetFolder& folder, int number, int group,
                       PageColors* colors, SetFailure* failure)
{
    if (colors->loaded[number])
        return Fault::none;
    const SetColorFile& file = config.color_files[number];
    const char* name = set_name(config, file.name);
    char path[set_path_size];
    ColorFileFacts facts{};
    // Stands as the result when the name isn't found in the folder.
    Fault fault = Fault::open;
    if (find_set_file(folder, name, path) == FindFile::found)
        fault = load_color_group(folder, path, group, &facts, &colors->groups[number]);
    if (fault != Fault::none) {
        *failure = SetFailure{name, file.line, 0, 0};
        return fault;
    }
    // Set only after success, so a failed load is tried again by the next cell that needs it.
    colors->loaded[number] = true;
    return Fault::none;
}

Fault load_page_background(const SetConfig& config, const SetFolder& folder, int group,
                           PageColors* colors, Rgb* background, SetFailure* failure)
{
    if (config.color_file_count == 0) {
        *background = Rgb{0, 0, 0};
        return Fault::none;
    }
    if (const Fault fault = load_page_colors(config, folder, 0, group, colors, failure);
        fault != Fault::none)
        return fault;
    *background = colors->groups[0].entries[0];
    return Fault::none;
}

Fault open_cell_line(const SetConfig& config, const SetFolder& folder, int index, int group,
                     PageColors* colors, char* path, CellLayout* layout, FILE** stream,
                     SetFailure* failure)
{
    const SetCell& cell = config.cells[index];
    const char* name = set_name(config, cell.name);
    *failure = SetFailure{name, cell.line, 0, 0};
    *stream = nullptr;
    if (find_set_file(folder, name, path) != FindFile::found)
        return Fault::open;
    const Fault fault = open_cell(folder, path, layout, stream);
    // A 32-bit cell ends here, its colour file number never checked.
    if (fault != Fault::none || layout->cell.bits == 32)
        return fault;
    // Numbers count from 0: with two colour files, 2 is refused. The stream is already open here.
    if (cell.color_file >= config.color_file_count) {
        *failure = SetFailure{name, cell.line, cell.color_file, 0};
        return Fault::no_color_file;
    }
    return load_page_colors(config, folder, cell.color_file, group, colors, failure);
}

Fault open_page_cell(const SetConfig& config, const SetFolder& folder, int index, int page,
                     PageColors* colors, PageCell* placed, SetFailure* failure)
{
    const SetCell& cell = config.cells[index];
    const SetPosition& position = config.pages[page].positions[cell.object];
    char path[set_path_size];
    *placed = PageCell{};
    const Fault fault = open_cell_line(config, folder, index, config.pages[page].group, colors,
                                       path, &placed->layout, &placed->stream, failure);
    if (fault != Fault::none)
        return fault;
    const CellHeader& header = placed->layout.cell;
    // Points into colors, so it holds only while that group stays loaded.
    placed->entries = header.bits == 32 ? nullptr : colors->groups[cell.color_file].entries;
    // An object at x 100 with a cell offset of 12 gives 112.
    placed->x = position.x + header.x_offset;
    placed->y = position.y + header.y_offset;
    return Fault::none;
}
