// The .cnf reader on arbitrary bytes: whatever it reads must stay inside its fixed limits, and
// every name, problem and position it keeps must be one the rest of the program can use as is.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_stream.h"
#include "kiss/set_config.h"

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// A name offset leads to a NUL-terminated name of fewer than set_name_size bytes in the pool.
void check_name(const SetConfig& config, uint32_t name)
{
    check(name < config.name_pool_used && config.name_pool_used <= set_name_pool_size);
    const void* end = std::memchr(config.name_pool + name, '\0', config.name_pool_used - name);
    check(end != nullptr);
    check(std::strlen(set_name(config, name)) < static_cast<size_t>(set_name_size));
}

void check_config(const SetConfig& config, const uint8_t* data, size_t size)
{
    // LF, CR LF and a CR alone each end a line.
    long lines = 0;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\r' || (data[i] == '\n' && (i == 0 || data[i - 1] != '\r'));
    if (size && data[size - 1] != '\n' && data[size - 1] != '\r')
        ++lines;
    check(config.line_count == lines);
    check(config.screen_width >= 0 && config.screen_width <= set_number_ceiling);
    check(config.screen_height >= 0 && config.screen_height <= set_number_ceiling);
    check(config.screen_given ||
          (config.screen_width == set_default_width && config.screen_height == set_default_height));
    check(config.border_color >= -1 && config.border_color <= 255);
    check(config.color_file_count >= 0 && config.color_file_count <= set_color_file_count);
    for (int i = 0; i < config.color_file_count; ++i) {
        check_name(config, config.color_files[i].name);
        check(config.color_files[i].line >= 1 && config.color_files[i].line <= lines);
    }
    check(config.cell_count >= 0 && config.cell_count <= set_cell_count);
    check(config.object_count >= 0 && config.object_count <= set_object_count);
    for (int i = 0; i < config.cell_count; ++i) {
        const SetCell& cell = config.cells[i];
        check_name(config, cell.name);
        check(cell.name != 0);  // a cell always has its name
        check(cell.object < config.object_count);
        check(cell.color_file < set_color_file_count);
        check(cell.pages != 0 && cell.pages <= set_every_page);
        check(cell.pages_listed || cell.pages == set_every_page);
        check(i == 0 || cell.line > config.cells[i - 1].line);
    }
    check(config.page_count >= 0 && config.page_count <= set_page_count);
    for (int p = 0; p < config.page_count; ++p) {
        const SetPage& page = config.pages[p];
        check(page.group < set_group_count);
        check(page.line >= 1 && page.line <= lines);
        for (const SetPosition& at : page.positions) {
            check(at.x >= -set_most_coordinate && at.x <= set_most_coordinate);
            check(at.y >= -set_most_coordinate && at.y <= set_most_coordinate);
        }
    }
    check(config.problem_count >= 0);
    const long kept =
        config.problem_count < set_problem_count ? config.problem_count : set_problem_count;
    for (long i = 0; i < kept; ++i) {
        const SetProblem& problem = config.problems[i];
        check(problem.line >= 1 && problem.line <= lines);
        check(problem.kind <= SetProblemKind::no_position);
        const bool paged = problem.kind == SetProblemKind::no_page_line ||
                           problem.kind == SetProblemKind::no_position;
        check(paged ? problem.page >= 0 && problem.page < set_page_count : problem.page == -1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made once: the reader starts it afresh each time, so what one input leaves shows in the
    // next only if the reader fails to.
    static const std::unique_ptr<SetConfig> config = std::make_unique<SetConfig>();
    FILE* stream = memory_input(data, size);
    check(read_set_config(stream, config.get()) == 0);
    std::fclose(stream);
    check_config(*config, data, size);
    return 0;
}
