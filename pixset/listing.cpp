#include "pixset/listing.h"

#include <algorithm>
#include <cstring>

#include "common/report.h"
#include "kiss/color_file_reader.h"
#include "kiss/header.h"

namespace {

// What was found of one file of the set.
struct ColorFileState {
    FindFile found;
    Fault fault;  // of reading it once found
    ColorFileFacts facts;
    int colors;  // read from group 0 on, as a page in group 0 draws
};

struct CellState {
    FindFile found;
    Fault fault;
    CellLayout layout;
    int highest;
};

// What a problem found is of; it is told in words only when listed.
enum class ProblemOf {
    config,        // one the .cnf alone shows, config.problems[index]
    screen,        // a screen larger than pixset draws
    color_file,    // colour file index not found or not read
    no_page,       // no page line (at no line when there is no cell line either)
    cell_file,     // the file of cell line index not found or not read
    cell_png,      // cell line index, empty or too large for a PNG with its offset
    cell_outside,  // cell line index, outside the screen by its offset alone
    cell_depth,    // cell line index drawn through a colour file of the other depth
    cell_values,   // cell line index with pixel values past its colour file's colours
};

struct Problem {
    long line;  // of the .cnf
    int order;  // as found: the problems of one line keep it
    ProblemOf of;
    int index;
};

// Every problem a set can have: the .cnf's kept, the screen's, one a colour file, the missing
// page line and four a cell line.
constexpr int most_problems = set_problem_count + 1 + set_color_file_count + 1 + 4 * set_cell_count;

// The listing's state: about 1 MiB, one instance.
struct Listing {
    ColorFileState colors[set_color_file_count];
    CellState cells[set_cell_count];
    Problem problems[most_problems];
    int problem_count;
};

void add_problem(Listing* listing, long line, ProblemOf of, int index)
{
    const int order = listing->problem_count++;
    listing->problems[order] = Problem{line, order, of, index};
}

// Lowers the letters of name alone, so ending has to be given in lower case.
bool ends_with_word(const char* name, const char* ending)
{
    const size_t length = std::strlen(name);
    const size_t n = std::strlen(ending);
    // Without this, length - n would wrap round for a name shorter than the ending.
    if (length < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = name[length - n + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i])
            return false;
    }
    return true;
}

// The entry name of a path found in the set's folder.
const char* entry_of(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// " (found)" after a name the folder holds in another case; nothing otherwise.
void print_found_as(const char* name, const char* path, FILE* out)
{
    if (std::strcmp(entry_of(path), name) != 0)
        std::fprintf(out, " (%s)", entry_of(path));
}

const char* not_read_text(FindFile found, Fault fault)
{
    // Tested before fault, which is Fault::none for a file that was not found and would end in the
    // default text.
    if (found != FindFile::found)
        return "not found";
    switch (fault) {
    case Fault::open:
        return "does not open";
    case Fault::pixels:
        return "cut short (pixel read error)";
    case Fault::header:
    case Fault::format:
        return "no cell (cell header error)";
    // Fault::read of a colour file lands here, as would any fault without a case above.
    default:
        return "no color file (read error)";
    }
}

// The first colours of a group that the listing names it by.
constexpr int named_colors = 4;

// The first named_colors colours of each group of a colour file, as read for its listing: of
// at most 65535 groups (768 KiB, one instance).
struct GroupNames {
    long groups;  // read whole
    int n;        // colours a group, or 0 for none named (more than 256 a group)
    Rgb firsts[65535][named_colors];
};

// Finds the colour file called name and reads it once: its layout, the colours a page in group
// 0 draws (which the file must hold, as read_color_file reads them) and the first colours of
// every group it holds whole.
void read_color_file_state(const SetFolder& folder, const char* name, char* path,
                           ColorFileState* state, GroupNames* names)
{
    names->groups = 0;
    names->n = 0;
    state->found = find_set_file(folder, name, path);
    state->fault = Fault::none;
    state->colors = 0;
    if (state->found != FindFile::found)
        return;
    FILE* stream = open_set_file(folder, path, "color file");
    if (!stream) {
        state->fault = Fault::open;
        return;
    }
    KissStart start{};
    read_kiss_start(stream, &start);
    static ColorFileReader reader;
    static Rgb colors[palette_size];
    state->fault = start_color_file_after(&reader, start, stream);
    const ColorFileLayout& layout = reader.layout;
    if (state->fault == Fault::none) {
        state->facts =
            ColorFileFacts{layout.headered, layout.bits, layout.colors_per_group, layout.groups};
        if (layout.colors_per_group > palette_size) {
            // No group is named; the table is group 0's first colours.
            if (layout.groups > 0)
                state->fault = read_color_group(&reader, palette_size, colors);
            state->colors = layout.groups > 0 ? palette_size : 0;
        } else {
            names->n = static_cast<int>(layout.colors_per_group);
            for (long g = 0; g < layout.groups; ++g) {
                if (read_color_group(&reader, names->n, colors) != Fault::none) {
                    // A file that ends before the table a page draws is no colour file.
                    if (state->colors < palette_size)
                        state->fault = Fault::read;
                    break;
                }
                std::memcpy(names->firsts[g], colors, sizeof names->firsts[g]);
                ++names->groups;
                const long table = state->colors + names->n;
                state->colors = table < palette_size ? static_cast<int>(table) : palette_size;
            }
        }
    }
    std::fclose(stream);
}

// A line a group: "  group N:" and its first named_colors colours as #rrggbb, " ..." after
// them when it has more; so the listing shows which group is which. Nothing for a file of more
// than 256 colours a group; a file that ends early stops the lines.
void print_group_colors(const GroupNames& names, FILE* out)
{
    for (long g = 0; g < names.groups; ++g) {
        std::fprintf(out, "  group %ld:", g);
        for (int i = 0; i < names.n && i < named_colors; ++i) {
            const Rgb& c = names.firsts[g][i];
            std::fprintf(out, " #%02x%02x%02x", c.red, c.green, c.blue);
        }
        std::fputs(names.n > named_colors ? " ...\n" : "\n", out);
    }
}

void read_cell_state(const SetFolder& folder, const char* name, char* path, CellState* state)
{
    static CellReader reader;
    state->found = find_set_file(folder, name, path);
    state->fault = Fault::none;
    // Set here because the scan that finds it is skipped for a file that is missing or does not
    // open.
    state->highest = 0;
    if (state->found != FindFile::found)
        return;
    FILE* in = nullptr;
    state->fault = open_cell(folder, path, &state->layout, &in);
    // Goes through the pixels as well as the header, so that a file cut short shows up in the
    // listing.
    if (state->fault == Fault::none)
        state->fault = scan_cell_pixels(&reader, in, state->layout.cell, &state->highest);
    if (in)
        std::fclose(in);
}

void list_color_files(const SetConfig& config, const SetFolder& folder, Listing* listing, FILE* out)
{
    for (int i = 0; i < config.color_file_count; ++i) {
        const SetColorFile& file = config.color_files[i];
        const char* name = set_name(config, file.name);
        ColorFileState& state = listing->colors[i];
        // A line left out or not understood keeps its number for the lines after it; its own
        // problem is the one to tell.
        if (name[0] == '\0') {
            state = ColorFileState{FindFile::missing, Fault::none, {}, 0};
            std::fprintf(out, "color file %d, line %ld: no name read\n", i, file.line);
            continue;
        }
        char path[set_path_size];
        static GroupNames names;
        read_color_file_state(folder, name, path, &state, &names);
        std::fprintf(out, "color file %d, line %ld: %s", i, file.line, name);
        if (state.found == FindFile::found)
            print_found_as(name, path, out);
        if (state.found != FindFile::found || state.fault != Fault::none) {
            std::fprintf(out, ": %s\n", not_read_text(state.found, state.fault));
            continue;
        }
        const ColorFileFacts& f = state.facts;
        std::fprintf(out, ": %s, %d-bit colors, %ld colors a group, %ld group%s\n",
                     f.headered ? "headered" : "headerless", f.bits, f.colors_per_group, f.groups,
                     f.groups == 1 ? "" : "s");
        print_group_colors(names, out);
    }
}

void list_pages(const SetConfig& config, FILE* out)
{
    for (int p = 0; p < config.page_count; ++p)
        std::fprintf(out, "page %d, line %ld: palette group %d\n", p, config.pages[p].line,
                     config.pages[p].group);
}

void print_cell_facts(const CellState& state, FILE* out)
{
    const CellHeader& cell = state.layout.cell;
    std::fprintf(out, ": %s, %d bits, %ld x %ld, offset %ld,%ld",
                 state.layout.headered ? "headered" : "headerless", cell.bits, cell.width,
                 cell.height, cell.x_offset, cell.y_offset);
    if (cell.bits != 32)
        std::fprintf(out, ", highest value %d", state.highest);
}

// The pages a cell line lists (or every page) and where its object stands on each.
void print_cell_pages(const SetConfig& config, const SetCell& cell, FILE* out)
{
    std::fputs(cell.pages_listed ? "; pages" : "; every page", out);
    // Bit p stands for page p: a mask of 5 prints pages 0 and 2.
    if (cell.pages_listed)
        for (int p = 0; p < set_page_count; ++p)
            if (cell.pages & (1u << p))
                std::fprintf(out, " %d", p);
    // Becomes a comma after the first page printed, so skipped pages leave no stray mark.
    const char* separator = ": ";
    for (int p = 0; p < set_page_count; ++p) {
        // A cell line that lists no pages is shown only on those with a page line, while a listed
        // page stays even without one: with 3 page lines, a listed page 5 is printed as having
        // none.
        if (!(cell.pages & (1u << p)) || (!cell.pages_listed && p >= config.page_count))
            continue;
        std::fprintf(out, "%spage %d ", separator, p);
        separator = ", ";
        if (p >= config.page_count) {
            std::fputs("has no page line", out);
            continue;
        }
        const SetPosition& position = config.pages[p].positions[cell.object];
        if (position.given)
            std::fprintf(out, "at %d,%d", position.x, position.y);
        else
            std::fputs("not placed", out);
    }
    std::fputc('\n', out);
}

void list_cells(const SetConfig& config, const SetFolder& folder, Listing* listing, FILE* out)
{
    for (int i = 0; i < config.cell_count; ++i) {
        const SetCell& cell = config.cells[i];
        const char* name = set_name(config, cell.name);
        CellState& state = listing->cells[i];
        char path[set_path_size];
        // A file named again is read once: the first line's findings stand for it.
        int earlier = 0;
        while (earlier < i && std::strcmp(set_name(config, config.cells[earlier].name), name) != 0)
            ++earlier;
        if (earlier < i) {
            state = listing->cells[earlier];
            state.found = find_set_file(folder, name, path);
        } else {
            read_cell_state(folder, name, path, &state);
        }
        std::fprintf(out, "cell line %ld: object %d, %s", cell.line, cell.object, name);
        if (state.found == FindFile::found)
            print_found_as(name, path, out);
        if (state.found != FindFile::found || state.fault != Fault::none)
            std::fprintf(out, ": %s", not_read_text(state.found, state.fault));
        else
            print_cell_facts(state, out);
        // A 32-bit cell draws without its colour file: its number does not count.
        if (state.found == FindFile::found && state.fault == Fault::none &&
            state.layout.cell.bits == 32)
            std::fputs("; no color file (32-bit)", out);
        else
            std::fprintf(out, "; color file %d", cell.color_file);
        print_cell_pages(config, cell, out);
    }
}

// The cell line at line, or nullptr.
const SetCell* cell_at_line(const SetConfig& config, long line, int* index)
{
    const SetCell* begin = config.cells;
    const SetCell* end = config.cells + config.cell_count;
    const SetCell* at = std::lower_bound(
        begin, end, line, [](const SetCell& cell, long wanted) { return cell.line < wanted; });
    if (at == end || at->line != line)
        return nullptr;
    *index = static_cast<int>(at - begin);
    return at;
}

// The problems the .cnf alone shows. A colour file number without a % line is no problem for
// a 32-bit cell, which draws without one.
void add_config_problems(const SetConfig& config, Listing* listing)
{
    const long kept =
        config.problem_count < set_problem_count ? config.problem_count : set_problem_count;
    for (int i = 0; i < kept; ++i) {
        const SetProblem& p = config.problems[i];
        if (p.kind == SetProblemKind::no_color_file) {
            int index = 0;
            const SetCell* cell = cell_at_line(config, p.line, &index);
            const CellState* state = cell ? &listing->cells[index] : nullptr;
            if (state && state->found == FindFile::found && state->fault == Fault::none &&
                state->layout.cell.bits == 32)
                continue;
        }
        add_problem(listing, p.line, ProblemOf::config, i);
    }
}

// The problems of the files the set names, and those of the set as pixset draws it.
void add_file_problems(const SetConfig& config, Listing* listing)
{
    const long width = config.screen_width;
    const long height = config.screen_height;
    if ((width > most_screen_side && width <= set_most_screen) ||
        (height > most_screen_side && height <= set_most_screen))
        add_problem(listing, config.screen_line, ProblemOf::screen, 0);
    for (int i = 0; i < config.color_file_count; ++i) {
        const ColorFileState& state = listing->colors[i];
        // A colour file whose line was not read has that line's problem.
        const bool named = set_name(config, config.color_files[i].name)[0] != '\0';
        if (named && (state.found != FindFile::found || state.fault != Fault::none))
            add_problem(listing, config.color_files[i].line, ProblemOf::color_file, i);
    }
    // Without a page line there is nothing to draw (a set of no cell line too): the problem is
    // at the first cell line, or at no line.
    if (config.page_count == 0)
        add_problem(listing, config.cell_count > 0 ? config.cells[0].line : 0, ProblemOf::no_page,
                    0);
    for (int i = 0; i < config.cell_count; ++i) {
        const SetCell& cell = config.cells[i];
        const CellState& state = listing->cells[i];
        if (state.found != FindFile::found || state.fault != Fault::none) {
            add_problem(listing, cell.line, ProblemOf::cell_file, i);
            continue;
        }
        const CellHeader& header = state.layout.cell;
        const long wide = header.x_offset + header.width;
        const long high = header.y_offset + header.height;
        if (wide < 1 || high < 1 || wide > most_png_side || high > most_png_side)
            add_problem(listing, cell.line, ProblemOf::cell_png, i);
        if (header.x_offset >= width || header.y_offset >= height)
            add_problem(listing, cell.line, ProblemOf::cell_outside, i);
        const int bits = header.bits;
        if (bits == 32 || cell.color_file >= config.color_file_count)
            continue;
        const ColorFileState& colors = listing->colors[cell.color_file];
        if (colors.found != FindFile::found || colors.fault != Fault::none)
            continue;
        const long per_group = colors.facts.colors_per_group;
        if ((bits == 8 && per_group <= 16) || (bits == 4 && per_group > 16))
            add_problem(listing, cell.line, ProblemOf::cell_depth, i);
        if (state.highest >= colors.colors)
            add_problem(listing, cell.line, ProblemOf::cell_values, i);
    }
}

// The words of a problem of the .cnf alone.
void print_config_problem(const SetProblem& p, FILE* out)
{
    switch (p.kind) {
    case SetProblemKind::not_understood:
        std::fputs("line not understood", out);
        break;
    case SetProblemKind::line_too_long:
        std::fprintf(out, "line longer than %d bytes, left out", set_line_size);
        break;
    case SetProblemKind::out_of_range:
        std::fprintf(out, "number %ld out of range", p.value);
        break;
    case SetProblemKind::too_many_cells:
        std::fprintf(out, "cell line past the first %d, left out", set_cell_count);
        break;
    case SetProblemKind::too_many_color_files:
        std::fprintf(out, "color file past the first %d, left out", set_color_file_count);
        break;
    case SetProblemKind::too_many_pages:
        std::fprintf(out, "page line past the first %d, left out", set_page_count);
        break;
    case SetProblemKind::name_too_long:
        std::fprintf(out, "file name of %ld bytes, longer than %d", p.value, set_name_size - 1);
        break;
    case SetProblemKind::names_full:
        std::fprintf(out, "file names past %d bytes in all, left out", set_name_pool_size);
        break;
    case SetProblemKind::nul_byte:
        std::fputs("line holding a NUL byte, left out", out);
        break;
    case SetProblemKind::no_color_file:
        std::fprintf(out, "color file %ld has no %% line", p.value);
        break;
    case SetProblemKind::no_page_line:
        std::fprintf(out, "page %d has no page line", p.page);
        break;
    case SetProblemKind::no_position:
        std::fprintf(out, "object %ld has no position on page %d, where its cells show", p.value,
                     p.page);
        break;
    }
}

// The line "line <n>: <what>" of a problem, or "<what>" for one at no line.
void print_problem(const SetConfig& config, const Listing& listing, const Problem& problem,
                   FILE* out)
{
    if (problem.line > 0)
        std::fprintf(out, "line %ld: ", problem.line);
    const int i = problem.index;
    switch (problem.of) {
    case ProblemOf::config:
        print_config_problem(config.problems[i], out);
        break;
    case ProblemOf::screen:
        std::fprintf(out, "screen %ld x %ld larger than pixset draws (%ld x %ld)",
                     config.screen_width, config.screen_height, most_screen_side, most_screen_side);
        break;
    case ProblemOf::color_file:
        std::fprintf(out, "color file ``%s'' %s", set_name(config, config.color_files[i].name),
                     not_read_text(listing.colors[i].found, listing.colors[i].fault));
        break;
    case ProblemOf::no_page:
        std::fputs("no page line: the set has no page", out);
        break;
    case ProblemOf::cell_file:
        std::fprintf(out, "cell file ``%s'' %s", set_name(config, config.cells[i].name),
                     not_read_text(listing.cells[i].found, listing.cells[i].fault));
        break;
    case ProblemOf::cell_png: {
        const CellHeader& header = listing.cells[i].layout.cell;
        std::fprintf(out, "cell ``%s'' is %ld x %ld with its offset, which no PNG holds (-x fails)",
                     set_name(config, config.cells[i].name), header.x_offset + header.width,
                     header.y_offset + header.height);
        break;
    }
    case ProblemOf::cell_outside: {
        const CellHeader& header = listing.cells[i].layout.cell;
        std::fprintf(out,
                     "cell ``%s'' has offset %ld,%ld, which alone puts it outside the %ld x %ld "
                     "screen",
                     set_name(config, config.cells[i].name), header.x_offset, header.y_offset,
                     config.screen_width, config.screen_height);
        break;
    }
    case ProblemOf::cell_depth: {
        const SetCell& cell = config.cells[i];
        std::fprintf(out, "%d-bit cell ``%s'' drawn through color file %d of %ld colors a group",
                     listing.cells[i].layout.cell.bits, set_name(config, cell.name),
                     cell.color_file, listing.colors[cell.color_file].facts.colors_per_group);
        break;
    }
    case ProblemOf::cell_values: {
        const SetCell& cell = config.cells[i];
        std::fprintf(out,
                     "cell ``%s'' has pixel values up to %d, past the %d colors of color file "
                     "%d (they draw black)",
                     set_name(config, cell.name), listing.cells[i].highest,
                     listing.colors[cell.color_file].colors, cell.color_file);
        break;
    }
    }
    std::fputc('\n', out);
}

}  // namespace

ListedFile listed_file_kind(const KissStart& start, const char* path)
{
    if (kiss_start_has_magic(start))
        return start.n > static_cast<size_t>(kiss_mark_at) &&
                       start.bytes[kiss_mark_at] == color_file_mark
                   ? ListedFile::color_file
                   : ListedFile::cell;
    if (ends_with_word(path, ".kcf"))
        return ListedFile::color_file;
    if (ends_with_word(path, ".cel"))
        return ListedFile::cell;
    return ListedFile::set;
}

long list_set(const SetConfig& config, const SetFolder& folder, const char* shown, FILE* out)
{
    static Listing listing;
    std::fprintf(out, "set: %s\n", shown);
    std::fprintf(out, "screen: %ld x %ld%s\n", config.screen_width, config.screen_height,
                 config.screen_given ? "" : " (none given: the default)");
    if (config.border_color >= 0)
        std::fprintf(out, "border color: %ld\n", config.border_color);
    list_color_files(config, folder, &listing, out);
    list_pages(config, out);
    list_cells(config, folder, &listing, out);

    listing.problem_count = 0;
    add_config_problems(config, &listing);
    add_file_problems(config, &listing);
    Problem* problems = listing.problems;
    std::sort(problems, problems + listing.problem_count, [](const Problem& a, const Problem& b) {
        return a.line != b.line ? a.line < b.line : a.order < b.order;
    });
    const long unkept =
        config.problem_count > set_problem_count ? config.problem_count - set_problem_count : 0;
    const long count = listing.problem_count + unkept;
    if (count == 0) {
        std::fputs("problems: none\n", out);
        return 0;
    }
    std::fprintf(out, "problems: %ld\n", count);
    for (int i = 0; i < listing.problem_count; ++i)
        print_problem(config, listing, problems[i], out);
    if (unkept > 0)
        std::fprintf(out, "and %ld more problems of the .cnf's lines, not listed\n", unkept);
    return count;
}

Fault describe_cell(const KissStart& start, FILE* in, const char* path, FILE* out)
{
    static CellState state;
    static CellReader reader;
    Fault fault = read_cell_start(start, &state.layout);
    int highest = 0;
    if (fault == Fault::none)
        fault = scan_cell_pixels(&reader, in, state.layout.cell, &highest);
    if (fault != Fault::none)
        return fault;
    const CellLayout& layout = state.layout;
    const CellHeader& cell = layout.cell;
    std::fprintf(out, "cell: %s\n", path);
    if (layout.headered)
        std::fprintf(out, "layout: headered, file mark %d\n", layout.mark);
    else
        std::fputs("layout: headerless, no file mark\n", out);
    if (cell.bits == 32)
        std::fputs("depth: 32 bits a pixel (blue, green, red, alpha)\n", out);
    else
        std::fprintf(out, "depth: %d bits a pixel\n", cell.bits);
    std::fprintf(out, "size: %ld x %ld\noffset: %ld,%ld\n", cell.width, cell.height, cell.x_offset,
                 cell.y_offset);
    if (cell.bits != 32)
        std::fprintf(out, "highest pixel value: %d\n", highest);
    return Fault::none;
}

Fault describe_color_file(const KissStart& start, FILE* in, const char* path, FILE* out)
{
    static ColorGroup group;
    ColorFileFacts facts{};
    if (const Fault fault = read_page_colors(start, in, 0, &facts, &group); fault != Fault::none)
        return fault;
    std::fprintf(out, "color file: %s\nlayout: %s\ncolor depth: %d bits\n", path,
                 facts.headered ? "headered" : "headerless", facts.bits);
    std::fprintf(out, "colors a group: %ld\ngroups: %ld\n", facts.colors_per_group, facts.groups);
    return Fault::none;
}
