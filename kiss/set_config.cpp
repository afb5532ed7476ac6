#include "kiss/set_config.h"

#include <cstring>

namespace {

// The part of a line still to read: [at, end).
struct Cursor {
    const char* at;
    const char* end;
};

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

bool at_end(const Cursor& c)
{
    return c.at == c.end;
}

void skip_blanks(Cursor* c)
{
    while (c->at < c->end && is_blank(*c->at))
        ++c->at;
}

bool take(Cursor* c, char wanted)
{
    if (c->at == c->end || *c->at != wanted)
        return false;
    ++c->at;
    return true;
}

// Blanks to the end: what every command must end with.
bool only_blanks_left(Cursor* c)
{
    skip_blanks(c);
    return at_end(*c);
}

// Consumes decimal digits into *value, which stops at set_number_ceiling however many digits
// follow; false when there is no digit.
bool read_number(Cursor* c, long* value)
{
    if (c->at == c->end || *c->at < '0' || *c->at > '9')
        return false;
    long v = 0;
    while (c->at < c->end && *c->at >= '0' && *c->at <= '9') {
        const long digit = *c->at - '0';
        v = v > (set_number_ceiling - digit) / 10 ? set_number_ceiling : v * 10 + digit;
        ++c->at;
    }
    *value = v;
    return true;
}

// As read_number, after an optional '-'.
bool read_signed(Cursor* c, long* value)
{
    const bool negative = take(c, '-');
    if (!read_number(c, value))
        return false;
    if (negative)
        *value = -*value;
    return true;
}

// A file name: the bytes up to a blank, '*', ':' or a control byte (MS-DOS names hold none of
// them); false when there are none.
bool read_name(Cursor* c, Cursor* name)
{
    name->at = c->at;
    while (c->at < c->end) {
        const auto byte = static_cast<unsigned char>(*c->at);
        if (byte <= ' ' || byte == '*' || byte == ':' || byte == 0x7F)
            break;
        ++c->at;
    }
    name->end = c->at;
    return name->at < name->end;
}

// What reading the file needs beyond the config: where the page being continued is and which
// object its next position is for.
struct Reader {
    SetConfig* config;
    long line;
    long last_left_out;  // the last line counted in lines_left_out
    int continued_page;  // the page that lines beginning with a blank go on with, or below
    long next_object;    // the object the next position of that page is for
};

constexpr int no_page = -1;       // lines beginning with a blank have nothing to go on with
constexpr int dropped_page = -2;  // they go on with a page line not read: skipped quietly

void record(SetConfig* config, long line, SetProblemKind kind, long value = 0, int page = -1)
{
    if (config->problem_count < set_problem_count)
        config->problems[config->problem_count] = SetProblem{line, kind, value, page};
    ++config->problem_count;
}

// A problem of the line being read, which is then left out whole or in part.
void record(Reader* r, SetProblemKind kind, long value = 0)
{
    record(r->config, r->line, kind, value);
    if (r->last_left_out != r->line)
        ++r->config->lines_left_out;
    r->last_left_out = r->line;
}

// Copies a name into the pool; false, with the problem recorded, when it does not fit.
bool pool_name(Reader* r, const Cursor& name, uint32_t* offset)
{
    SetConfig* config = r->config;
    const auto length = static_cast<size_t>(name.end - name.at);
    if (length >= static_cast<size_t>(set_name_size)) {
        record(r, SetProblemKind::name_too_long, static_cast<long>(length));
        return false;
    }
    if (length + 1 > static_cast<size_t>(set_name_pool_size) - config->name_pool_used) {
        record(r, SetProblemKind::names_full);
        return false;
    }
    *offset = config->name_pool_used;
    std::memcpy(config->name_pool + config->name_pool_used, name.at, length);
    config->name_pool[config->name_pool_used + length] = '\0';
    config->name_pool_used += static_cast<uint32_t>(length + 1);
    return true;
}

// "(W,H)", blanks allowed around the numbers.
void read_screen(Reader* r, Cursor c)
{
    long width = 0;
    long height = 0;
    skip_blanks(&c);
    if (!read_number(&c, &width))
        return record(r, SetProblemKind::not_understood);
    skip_blanks(&c);
    if (!take(&c, ','))
        return record(r, SetProblemKind::not_understood);
    skip_blanks(&c);
    if (!read_number(&c, &height))
        return record(r, SetProblemKind::not_understood);
    skip_blanks(&c);
    if (!take(&c, ')') || !only_blanks_left(&c))
        return record(r, SetProblemKind::not_understood);
    SetConfig* config = r->config;
    config->screen_width = width;
    config->screen_height = height;
    config->screen_given = true;
    config->screen_line = r->line;
    if (width < 1 || width > set_most_screen)
        record(r, SetProblemKind::out_of_range, width);
    if (height < 1 || height > set_most_screen)
        record(r, SetProblemKind::out_of_range, height);
}

// "[N": a colour number of colour file 0.
void read_border(Reader* r, Cursor c)
{
    long color = 0;
    skip_blanks(&c);
    if (!read_number(&c, &color) || !only_blanks_left(&c))
        return record(r, SetProblemKind::not_understood);
    if (color > 255)
        return record(r, SetProblemKind::out_of_range, color);
    r->config->border_color = color;
}

// "%NAME". Numbers go by order of the lines, so a line that cannot be read still takes its
// number, with the empty name; whole is false for a line not to be read, why says why (too
// long, a NUL).
void read_color_file_line(Reader* r, Cursor c, bool whole, SetProblemKind why)
{
    SetConfig* config = r->config;
    if (config->color_file_count >= set_color_file_count)
        return record(r, SetProblemKind::too_many_color_files);
    SetColorFile& file = config->color_files[config->color_file_count++];
    file = SetColorFile{0, r->line};
    if (!whole)
        return record(r, why);
    Cursor name{};
    skip_blanks(&c);
    if (!read_name(&c, &name) || !only_blanks_left(&c))
        return record(r, SetProblemKind::not_understood);
    pool_name(r, name, &file.name);
}

// ":S S ...", the ':' taken: at least one page, each 0..9, to the end of the line. Returns
// false, with the problem recorded, for a list it cannot take.
bool read_pages(Reader* r, Cursor* c, uint16_t* pages)
{
    *pages = 0;
    skip_blanks(c);
    if (at_end(*c)) {
        record(r, SetProblemKind::not_understood);
        return false;
    }
    while (!at_end(*c)) {
        long page = 0;
        if (!read_number(c, &page) || (!at_end(*c) && !is_blank(*c->at))) {
            record(r, SetProblemKind::not_understood);
            return false;
        }
        if (page >= set_page_count) {
            record(r, SetProblemKind::out_of_range, page);
            return false;
        }
        *pages = static_cast<uint16_t>(*pages | (1u << page));
        skip_blanks(c);
    }
    return true;
}

// "#O[.F] NAME [*P] [:S S ...]". A line with any fault is left out whole.
void read_cell(Reader* r, Cursor c)
{
    long object = 0;
    long ignored = 0;
    skip_blanks(&c);
    if (!read_number(&c, &object))
        return record(r, SetProblemKind::not_understood);
    if (take(&c, '.') && !read_number(&c, &ignored))
        return record(r, SetProblemKind::not_understood);
    const char* before_name = c.at;
    skip_blanks(&c);
    Cursor name{};
    if (c.at == before_name || !read_name(&c, &name))
        return record(r, SetProblemKind::not_understood);
    skip_blanks(&c);
    long color_file = 0;
    if (take(&c, '*')) {
        skip_blanks(&c);
        if (!read_number(&c, &color_file))
            return record(r, SetProblemKind::not_understood);
        skip_blanks(&c);
    }
    uint16_t pages = set_every_page;
    const bool pages_listed = take(&c, ':');
    if (pages_listed && !read_pages(r, &c, &pages))
        return;
    if (!only_blanks_left(&c))
        return record(r, SetProblemKind::not_understood);
    if (object >= set_object_count)
        return record(r, SetProblemKind::out_of_range, object);
    if (color_file >= set_color_file_count)
        return record(r, SetProblemKind::out_of_range, color_file);
    SetConfig* config = r->config;
    if (config->cell_count >= set_cell_count)
        return record(r, SetProblemKind::too_many_cells);
    SetCell cell{
        0,     r->line,     static_cast<uint16_t>(object), static_cast<uint16_t>(color_file),
        pages, pages_listed};
    if (!pool_name(r, name, &cell.name))
        return;
    config->cells[config->cell_count++] = cell;
    if (object >= config->object_count)
        config->object_count = static_cast<int>(object) + 1;
}

// A position's coordinate, which must lie in -set_most_coordinate..set_most_coordinate;
// false when there is no number. *in_range tells the rest.
bool read_coordinate(Cursor* c, long* value, bool* in_range)
{
    if (!read_signed(c, value))
        return false;
    *in_range = *value >= -set_most_coordinate && *value <= set_most_coordinate;
    return true;
}

// The positions "X,Y" or "*" of a page line or its continuation, separated by blanks, for the
// objects from r->next_object on. A position out of range is recorded and left unset; a form
// not understood is recorded and the rest of the line left out, the positions before it kept.
void read_positions(Reader* r, Cursor c)
{
    SetPage& page = r->config->pages[r->continued_page];
    skip_blanks(&c);
    while (!at_end(c)) {
        const long object = r->next_object++;
        long x = 0;
        long y = 0;
        bool x_in_range = true;
        bool y_in_range = true;
        bool given = false;
        if (take(&c, '*')) {
            // no position
        } else {
            if (!read_coordinate(&c, &x, &x_in_range))
                return record(r, SetProblemKind::not_understood);
            skip_blanks(&c);
            if (!take(&c, ','))
                return record(r, SetProblemKind::not_understood);
            skip_blanks(&c);
            if (!read_coordinate(&c, &y, &y_in_range))
                return record(r, SetProblemKind::not_understood);
            given = true;
        }
        if (!at_end(c) && !is_blank(*c.at))
            return record(r, SetProblemKind::not_understood);
        skip_blanks(&c);
        if (object >= set_object_count)
            return record(r, SetProblemKind::out_of_range, object);
        if (!x_in_range || !y_in_range) {
            record(r, SetProblemKind::out_of_range, x_in_range ? y : x);
            continue;
        }
        page.positions[object] =
            SetPosition{static_cast<int32_t>(x), static_cast<int32_t>(y), given};
    }
}

// "$G X,Y X,Y ...". Pages go by order of the lines, so a line that cannot be read still takes
// its page, in group 0 and with no positions, and its continuation lines are skipped; whole is
// false for a line not to be read, why says why. A group out of range is recorded and group 0
// used.
void read_page(Reader* r, Cursor c, bool whole, SetProblemKind why)
{
    SetConfig* config = r->config;
    r->continued_page = dropped_page;
    if (config->page_count >= set_page_count)
        return record(r, SetProblemKind::too_many_pages);
    const int number = config->page_count++;
    SetPage& page = config->pages[number];
    page.line = r->line;
    page.group = 0;
    for (SetPosition& position : page.positions)
        position = SetPosition{0, 0, false};
    if (!whole)
        return record(r, why);
    long group = 0;
    skip_blanks(&c);
    if (!read_number(&c, &group) || (!at_end(c) && !is_blank(*c.at)))
        return record(r, SetProblemKind::not_understood);
    if (group >= set_group_count)
        record(r, SetProblemKind::out_of_range, group);
    else
        page.group = static_cast<uint8_t>(group);
    r->continued_page = number;
    r->next_object = 0;
    read_positions(r, c);
}

// One line without its end, or its first set_line_size bytes when long_line: then a command
// is read only when its comment starts within them. A command, or a line that begins with a
// NUL, holding a NUL before its comment is left out (the NUL would cut a name short).
void read_line(Reader* r, const char* line, size_t length, bool long_line)
{
    const char* comment = static_cast<const char*>(std::memchr(line, ';', length));
    const size_t before_comment = comment ? static_cast<size_t>(comment - line) : length;
    const bool nul = std::memchr(line, '\0', before_comment) != nullptr;
    const char first = length ? line[0] : '\0';
    const bool continuation = first == ' ' || first == '\t';
    const int continued = r->continued_page;
    if (!continuation)
        r->continued_page = no_page;
    if (length == 0)
        return;  // an empty line
    if (first == '\0')
        return record(r, SetProblemKind::nul_byte);
    const bool command = continuation || std::strchr("([%#$", first) != nullptr;
    if (!command)
        return;  // comments and other lines
    const bool whole = (!long_line || comment) && !nul;
    const SetProblemKind why = nul ? SetProblemKind::nul_byte : SetProblemKind::line_too_long;
    Cursor c{line + 1, comment ? comment : line + length};
    if (first == '%')
        return read_color_file_line(r, c, whole, why);
    if (first == '$')
        return read_page(r, c, whole, why);
    if (!whole) {
        if (continuation && continued != no_page)
            r->continued_page = dropped_page;
        return record(r, why);
    }
    if (first == '(')
        return read_screen(r, c);
    if (first == '[')
        return read_border(r, c);
    if (first == '#')
        return read_cell(r, c);
    // A line beginning with a blank.
    c.at = line;
    if (continued >= 0)
        return read_positions(r, c);
    if (continued == no_page && !only_blanks_left(&c))
        record(r, SetProblemKind::not_understood);
}

// The checks that need the whole file: each cell's colour file, the page lines of the pages
// cells list, and a position for every object on each page where its cells show.
void check_set(SetConfig* config)
{
    for (int i = 0; i < config->cell_count; ++i) {
        const SetCell& cell = config->cells[i];
        if (cell.color_file >= config->color_file_count)
            record(config, cell.line, SetProblemKind::no_color_file, cell.color_file);
    }
    uint16_t pages_reported = 0;
    for (int i = 0; i < config->cell_count; ++i) {
        const SetCell& cell = config->cells[i];
        for (int p = config->page_count; p < set_page_count; ++p) {
            const auto bit = static_cast<uint16_t>(1u << p);
            if (cell.pages_listed && (cell.pages & bit) && !(pages_reported & bit)) {
                record(config, cell.line, SetProblemKind::no_page_line, 0, p);
                pages_reported = static_cast<uint16_t>(pages_reported | bit);
            }
        }
    }
    uint16_t shown[set_object_count] = {};  // bit p: a cell of the object shows on page p (8 KiB)
    for (int i = 0; i < config->cell_count; ++i) {
        const SetCell& cell = config->cells[i];
        shown[cell.object] = static_cast<uint16_t>(shown[cell.object] | cell.pages);
    }
    for (int p = 0; p < config->page_count; ++p) {
        const SetPage& page = config->pages[p];
        for (int object = 0; object < config->object_count; ++object) {
            if ((shown[object] & (1u << p)) && !page.positions[object].given)
                record(config, page.line, SetProblemKind::no_position, object, p);
        }
    }
}

void start_config(SetConfig* config)
{
    config->screen_width = set_default_width;
    config->screen_height = set_default_height;
    config->screen_given = false;
    config->screen_line = 0;
    config->border_color = -1;
    config->color_file_count = 0;
    config->cell_count = 0;
    config->object_count = 0;
    config->page_count = 0;  // each page is set up when its line is read
    config->problem_count = 0;
    config->lines_left_out = 0;
    config->name_pool[0] = '\0';  // offset 0: the empty name
    config->name_pool_used = 1;
    config->line_count = 0;
}

}  // namespace

int read_set_config(FILE* stream, SetConfig* config)
{
    return read_set_config_after(KissStart{}, stream, config);
}

int read_set_config_after(const KissStart& start, FILE* stream, SetConfig* config)
{
    start_config(config);
    Reader reader{config, 0, 0, no_page, 0};
    char line[set_line_size];  // 64 KiB
    size_t length = 0;
    bool long_line = false;  // the line goes on past the buffer
    bool in_line = false;    // bytes of a line are read and its end is not
    int byte = 0;
    size_t started = 0;     // bytes of the start taken
    bool after_cr = false;  // the byte before was a CR, which ended a line
    while ((byte = started < start.n ? start.bytes[started++] : std::getc(stream)) != EOF) {
        // LF, CR LF and a CR alone (sets from old Macs) each end a line.
        const bool lf_after_cr = after_cr && byte == '\n';
        after_cr = byte == '\r';
        if (lf_after_cr)
            continue;
        if (byte != '\n' && byte != '\r') {
            in_line = true;
            if (length < sizeof line)
                line[length++] = static_cast<char>(byte);
            else
                long_line = true;
            continue;
        }
        ++reader.line;
        read_line(&reader, line, length, long_line);
        length = 0;
        long_line = false;
        in_line = false;
    }
    if (in_line) {  // a last line without its end
        ++reader.line;
        read_line(&reader, line, length, long_line);
    }
    config->line_count = reader.line;
    check_set(config);
    return std::ferror(stream) ? 1 : 0;
}

const char* set_name(const SetConfig& config, uint32_t name)
{
    return config.name_pool + name;
}

bool cell_shows_on(const SetConfig& config, const SetCell& cell, int page)
{
    return page >= 0 && page < config.page_count && (cell.pages & (1u << page));
}
