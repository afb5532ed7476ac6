// The reader of a set's configuration file on texts in memory: each command form, the defaults,
// line ends, comments and continuation lines, every problem with its line, and hostile files
// that must read whole within the fixed limits.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "kiss/set_config.h"
#include "byte_streams.h"
#include "kiss_bytes.h"
#include "common/find_file.h"

namespace {

// The words here appear in the expected strings of the tables below, so a changed word has to
// change there too. A value that matches no case gives "?", which makes the row fail instead of
// passing unnoticed.
const char* kind_name(SetProblemKind kind)
{
    switch (kind) {
    case SetProblemKind::not_understood: return "not understood";
    case SetProblemKind::line_too_long: return "too long";
    case SetProblemKind::out_of_range: return "out of range";
    case SetProblemKind::too_many_cells: return "too many cells";
    case SetProblemKind::too_many_color_files: return "too many colour files";
    case SetProblemKind::too_many_pages: return "too many pages";
    case SetProblemKind::name_too_long: return "name too long";
    case SetProblemKind::names_full: return "names full";
    case SetProblemKind::nul_byte: return "NUL";
    case SetProblemKind::no_color_file: return "no colour file";
    case SetProblemKind::no_page_line: return "no page line";
    case SetProblemKind::no_position: return "no position";
    }
    return "?";
}

// Everything the reader kept, one item after another, so that a table row shows it whole:
//   screen WxH [given] [border N]; kcf N name @line; cell O name *P :pages|all @line;
//   page N gG @line: x,y|* ... (to the last object of a cell or the last position given);
//   L<line> <problem> [value] [page P]
std::string describe(const SetConfig& config)
{
    // The parts come in a fixed order: screen, colour files, cells, pages, problems. Problems keep
    // the order in which they were recorded, so a row also pins that order, not just the set of
    // problems.
    std::string text = "screen " + std::to_string(config.screen_width) + "x" +
                       std::to_string(config.screen_height);
    if (config.screen_given)
        text += " given";
    // A negative border colour means that none was given; 0 is a real colour and is shown.
    if (config.border_color >= 0)
        text += " border " + std::to_string(config.border_color);
    for (int i = 0; i < config.color_file_count; ++i) {
        const SetColorFile& file = config.color_files[i];
        text += "; kcf " + std::to_string(i) + " " + set_name(config, file.name) + " @" +
                std::to_string(file.line);
    }
    for (int i = 0; i < config.cell_count; ++i) {
        const SetCell& cell = config.cells[i];
        text += "; cell " + std::to_string(cell.object) + " " + set_name(config, cell.name) +
                " *" + std::to_string(cell.color_file) + " :";
        // A cell without a page list must hold exactly set_every_page. The text shows only "all",
        // so the mask itself is checked here, for each such cell of each row.
        if (!cell.pages_listed) {
            text += "all";
            EXPECT_EQ(cell.pages, set_every_page);
        }
        // The digits run together, so pages 0 and 2 show as :02. That stays unambiguous because
        // page numbers have one digit; page 10 is already out of range.
        for (int p = 0; cell.pages_listed && p < set_page_count; ++p)
            if (cell.pages & (1u << p))
                text += std::to_string(p);
        text += " @" + std::to_string(cell.line);
    }
    for (int p = 0; p < config.page_count; ++p) {
        const SetPage& page = config.pages[p];
        text += "; page " + std::to_string(p) + " g" + std::to_string(page.group) + " @" +
                std::to_string(page.line) + ":";
        // At least the objects that have cells are shown, so a missing position at the end is
        // visible: with "#2 a.cel" object_count is 3 and "$0 1,1" shows as "1,1 * *". The loop
        // below extends this to the last position given, for sets with fewer cells than positions.
        // Positions left out past both limits are not shown.
        int shown = config.object_count;
        for (int o = 0; o < set_object_count; ++o)
            if (page.positions[o].given && o >= shown)
                shown = o + 1;
        for (int o = 0; o < shown; ++o) {
            const SetPosition& at = page.positions[o];
            text += at.given ? " " + std::to_string(at.x) + "," + std::to_string(at.y) : " *";
        }
    }
    // problem_count goes on counting after the array is full, so it can't be used as the array's
    // length. Only the first set_problem_count problems were stored.
    const long kept = config.problem_count < set_problem_count ? config.problem_count
                                                               : set_problem_count;
    for (long i = 0; i < kept; ++i) {
        const SetProblem& problem = config.problems[i];
        text += "; L" + std::to_string(problem.line) + " " + kind_name(problem.kind);
        // A value of 0 is not printed. "no colour file" therefore speaks of colour file 0, "no
        // position page 0" of object 0, and a screen width of 0 shows as a bare "out of range".
        if (problem.value)
            text += " " + std::to_string(problem.value);
        // Problems that concern no page hold a negative page; page 0 is a real one and is printed.
        if (problem.page >= 0)
            text += " page " + std::to_string(problem.page);
    }
    return text;
}

// The config is 1.3 MiB, too much for a test's stack; one is made for each read, filled with
// bytes that are not a start value, so that a field the reader leaves unset shows.
std::unique_ptr<SetConfig> read_text(const std::string& text)
{
    auto config = std::make_unique<SetConfig>();
    // Writing over the whole object is valid only while SetConfig is plain data; a member with a
    // constructor of its own, such as a std::string, would be destroyed by it.
    std::memset(config.get(), 0x5A, sizeof(SetConfig));
    FILE* stream = stream_of_bytes(text);
    EXPECT_NE(stream, nullptr);
    // Bad lines are no failure of the read: they are recorded in the config and the result is
    // still 0. Only a stream that fails gives 1, as AFailingStreamIsAFailure checks.
    EXPECT_EQ(read_set_config(stream, config.get()), 0);
    std::fclose(stream);
    return config;
}

// One row of a table: a file's text and the single string that must come out of it, problems
// included. A row whose text names a colour file or a page that the text doesn't supply must
// therefore list those problems too.
struct ConfigCase {
    const char* what;
    std::string cnf;
    std::string kept;  // describe() of what was read
};

// Each row gets a fresh config, so nothing carries over from one text to the next. A row that
// fails doesn't stop the rows after it.
void expect_reads(const ConfigCase* begin, const ConfigCase* end)
{
    for (const ConfigCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->what);
        EXPECT_EQ(describe(*read_text(c->cnf)), c->kept);
    }
}

// Most rows hold a single command, so the set around it is incomplete and the expected text ends
// with the checks made over the whole set. A cell with no *N uses colour file 0 and is reported
// when there is no % line. A cell that lists pages is reported for each page without a $ line,
// while one on every page asks for none. The digits after the dot in "#3.55" are accepted but
// don't show in the result.
TEST(KissSetConfig, ReadsEachCommandForm)
{
    // In the last row the highest object is 2, so three positions are shown. Object 0 has 1,1;
    // object 1 has none but also no cell, so nothing is said of it; object 2 has a cell on page 0
    // and no position, which is recorded at the page's line, 2.
    const ConfigCase cases[] = {
        {"nothing: the default screen", "", "screen 448x320"},
        {"screen", "(640,480)\n", "screen 640x480 given"},
        {"screen with blanks", "( 640 ,\t480 ) \n", "screen 640x480 given"},
        {"border", "[12\n", "screen 448x320 border 12"},
        {"colour files numbered in order", "%A.KCF\n%b.kcf\n",
         "screen 448x320; kcf 0 A.KCF @1; kcf 1 b.kcf @2"},
        {"cell with the defaults", "#0 body.cel\n", "screen 448x320; cell 0 body.cel *0 :all @1; L1 no colour file"},
        {"cell with fix value, colour file and pages", "#3.55 Shirt.CEL *1 :0 2\n",
         "screen 448x320; cell 3 Shirt.CEL *1 :02 @1; L1 no colour file 1; L1 no page line page 0; L1 no page line page 2"},
        {"cell without blanks before * and :", "#2 a.cel*1:4 9\n",
         "screen 448x320; cell 2 a.cel *1 :49 @1; L1 no colour file 1; L1 no page line page 4; L1 no page line page 9"},
        {"a name ending at ':'", "#0 sun.cel:0\n", "screen 448x320; cell 0 sun.cel *0 :0 @1; L1 no colour file; L1 no page line page 0"},
        {"cell with blanks after * and :", "#2\ta.cel  * 1  :  4\t9 \n",
         "screen 448x320; cell 2 a.cel *1 :49 @1; L1 no colour file 1; L1 no page line page 4; L1 no page line page 9"},
        {"cells listed top first", "#1 top.cel\n#0 bottom.cel\n",
         "screen 448x320; cell 1 top.cel *0 :all @1; cell 0 bottom.cel *0 :all @2; L1 no colour file; L2 no colour file"},
        {"page with group, none and a negative position", "#2 a.cel\n$1 10,20 * -5,7\n",
         "screen 448x320; cell 2 a.cel *0 :all @1; page 0 g1 @2: 10,20 * -5,7; L1 no colour file"},
        {"page with blanks around the comma", "$0 10 , 20\t3,4\n", "screen 448x320; page 0 g0 @1: 10,20 3,4"},
        {"pages in order", "$0 1,1\n$4 2,2\n", "screen 448x320; page 0 g0 @1: 1,1; page 1 g4 @2: 2,2"},
        {"page line going on over blank-led lines", "$0 1,2\n 3,4 *\n\t5,6\n$1\n   7,8\n",
         "screen 448x320; page 0 g0 @1: 1,2 3,4 * 5,6; page 1 g1 @4: 7,8"},
        {"page line with no positions", "$3\n", "screen 448x320; page 0 g3 @1:"},
        {"fewer positions than objects", "#2 a.cel :0\n$0 1,1\n",
         "screen 448x320; cell 2 a.cel *0 :0 @1; page 0 g0 @2: 1,1 * *; L1 no colour file; L2 no position 2 page 0"},
    };
    expect_reads(std::begin(cases), std::end(cases));
}

TEST(KissSetConfig, LineEndsCommentsAndOtherLines)
{
    const std::string set = "(640,480)\n%c.kcf\n#0 a.cel :0\n$0 1,2\n 3,4\n";
    const std::string kept = "screen 640x480 given; kcf 0 c.kcf @2; cell 0 a.cel *0 :0 @3; page 0 g0 @4: 1,2 3,4";
    const ConfigCase cases[] = {
        {"LF", set, kept},
        {"CR LF", "(640,480)\r\n%c.kcf\r\n#0 a.cel :0\r\n$0 1,2\r\n 3,4\r\n", kept},
        {"no end on the last line", set.substr(0, set.size() - 1), kept},
        {"comments on their own lines and after commands",
         "; a set\n(640,480) ; the screen\n%c.kcf;its palette\n#0 a.cel :0 ;top\n$0 1,2 ; page\n 3,4;\n", 
         "screen 640x480 given; kcf 0 c.kcf @3; cell 0 a.cel *0 :0 @4; page 0 g0 @5: 1,2 3,4"},
        {"event scripts are comments", ";@EventHandler\n;@initialize()\n;@ map(\"#0\")\n#0 a.cel\n",
         "screen 448x320; cell 0 a.cel *0 :all @4; L4 no colour file"},
        {"other lines, empty lines and a DOS end of file are ignored",
         "A set by someone\n\n*x\n=1\n\x1a", "screen 448x320"},
        {"a blank-led line holding only blanks or a comment", "  \n\t; note\n#0 a.cel\n",
         "screen 448x320; cell 0 a.cel *0 :all @3; L3 no colour file"},
        {"a comment line ends a page line", "$0 1,2\n; next\n 3,4\n",
         "screen 448x320; page 0 g0 @1: 1,2; L3 not understood"},
        {"an empty line ends a page line", "$0 1,2\n\n 3,4\n", "screen 448x320; page 0 g0 @1: 1,2; L3 not understood"},
        {"a blank-led comment keeps a page line going", "$0 1,2\n ; next\n 3,4\n",
         "screen 448x320; page 0 g0 @1: 1,2 3,4"},
        {"a later command ends a page line", "$0 1,2\n#0 a.cel\n 3,4\n",
         "screen 448x320; cell 0 a.cel *0 :all @2; page 0 g0 @1: 1,2; L3 not understood; L2 no colour file"},
        {"CR alone (old Macs)", "(640,480)\r%c.kcf\r#0 a.cel :0\r$0 1,2\r 3,4\r", kept},
        {"CR alone, the first line a comment", "; a set\r(640,480)\r%c.kcf\r#0 a.cel :0\r$0 1,2\r 3,4",
         "screen 640x480 given; kcf 0 c.kcf @3; cell 0 a.cel *0 :0 @4; page 0 g0 @5: 1,2 3,4"},
        {"a CR ends a line; what follows is a line of its own", "(10,10)\rx", "screen 10x10 given"},
        {"a CR within a line ends it", "#0 a.cel\r:1\n", "screen 448x320; cell 0 a.cel *0 :all @1; L1 no colour file"},
        {"CR CR LF: two line ends", "#0 a.cel\r\r\n#1 b.cel\n",
         "screen 448x320; cell 0 a.cel *0 :all @1; cell 1 b.cel *0 :all @3; L1 no colour file; L3 no colour file"},
    };
    expect_reads(std::begin(cases), std::end(cases));
}

TEST(KissSetConfig, RecordsEachLineItCannotReadAndLeavesItOut)
{
    // A % or $ line that can't be read still takes its number. It shows as a colour file with an
    // empty name, hence the two blanks in "kcf 0  @1", or as a page of group 0 without positions.
    // Other bad lines leave nothing behind, and a bad screen line leaves the default of 448x320.
    // In "$0 1,2 3 4,5" the 3 has no comma: 1,2 is kept, and the rest of the line goes, the
    // well-formed 4,5 included. After "$x" the continuation line is skipped without a problem of
    // its own.
    const ConfigCase cases[] = {
        {"screen of one number", "(640 480)\n", "screen 448x320; L1 not understood"},
        {"screen not closed", "(640,480\n", "screen 448x320; L1 not understood"},
        {"screen with more after it", "(640,480)x\n", "screen 448x320; L1 not understood"},
        {"border without a number", "[\n", "screen 448x320; L1 not understood"},
        {"colour file without a name", "%\n", "screen 448x320; kcf 0  @1; L1 not understood"},
        {"colour file of two words", "%a.kcf b\n", "screen 448x320; kcf 0  @1; L1 not understood"},
        {"cell without an object", "# a.cel\n", "screen 448x320; L1 not understood"},
        {"cell without a name", "#0\n", "screen 448x320; L1 not understood"},
        {"cell name against the object", "#0a.cel\n", "screen 448x320; L1 not understood"},
        {"fix value without digits", "#0. a.cel\n", "screen 448x320; L1 not understood"},
        {"colour file without a number", "#0 a.cel *\n", "screen 448x320; L1 not understood"},
        {"no pages after ':'", "#0 a.cel :\n", "screen 448x320; L1 not understood"},
        {"pages before the colour file", "#0 a.cel :0 *1\n", "screen 448x320; L1 not understood"},
        {"a word after the cell", "#0 a.cel b.cel\n", "screen 448x320; L1 not understood"},
        {"page without a group", "$ 1,2\n", "screen 448x320; page 0 g0 @1:; L1 not understood"},
        {"half a position; those before it kept", "$0 1,2 3 4,5\n", "screen 448x320; page 0 g0 @1: 1,2; L1 not understood"},
        {"stars run together", "$0 **\n", "screen 448x320; page 0 g0 @1:; L1 not understood"},
        {"continuation of nothing", " #0 a.cel\n", "screen 448x320; L1 not understood"},
        {"continuation of a page line not read is skipped", "$x\n 1,2\n$1 3,4\n",
         "screen 448x320; page 0 g0 @1:; page 1 g1 @3: 3,4; L1 not understood"},
    };
    expect_reads(std::begin(cases), std::end(cases));
}

// A NUL byte before a line's comment would cut a name short: the line is left out (a % or $
// line still takes its number), and a line that begins with one is named too. After a comment
// it is a comment's byte.
TEST(KissSetConfig, LinesHoldingANulAreLeftOut)
{
    // The NUL has to be a string object of length 1. Written inside a literal, it would end the
    // text at that point when the literal becomes a std::string.
    const std::string nul(1, '\0');
    // Where the NUL stands decides the result. First on a line, it is recorded although no command
    // can be recognised there; after a plain "x" it is not, because such a line is ignored anyway.
    // In a % or $ line the number is still taken, so b.kcf stays colour file 1 and group 2 stays
    // page 1.
    const ConfigCase cases[] = {
        {"a NUL first", nul + "#0 a.cel\n#1 b.cel\n", "screen 448x320; cell 1 b.cel *0 :all @2; L1 NUL; L2 no colour file"},
        {"a NUL alone", nul + "\n", "screen 448x320; L1 NUL"},
        {"a NUL after a cell's name", "#0 a.cel" + nul + "\n", "screen 448x320; L1 NUL"},
        {"a NUL in a colour file's name: its number taken", "%a.kcf" + nul + "x\n%b.kcf\n",
         "screen 448x320; kcf 0  @1; kcf 1 b.kcf @2; L1 NUL"},
        {"a NUL in a page line: its page taken", "$1 1,1" + nul + "\n$2 2,2\n",
         "screen 448x320; page 0 g0 @1:; page 1 g2 @2: 2,2; L1 NUL"},
        {"a NUL in a comment", "#0 a.cel ;" + nul + "\n", "screen 448x320; cell 0 a.cel *0 :all @1; L1 no colour file"},
        {"a NUL in another line", "x" + nul + "\n", "screen 448x320"},
    };
    expect_reads(std::begin(cases), std::end(cases));
}

// Lines left out, whole or in part, are counted once each, however many problems they hold,
// past the problems kept too; the set's own checks (colour files, pages) are no line's.
TEST(KissSetConfig, LinesLeftOutAreCountedOnceEach)
{
    // The first text records a missing colour file 1, but that belongs to the set and not to a
    // line, so the count is 0. In the second, the page line holds two bad positions and the screen
    // line two bad numbers, yet each counts once: with "#x" that makes 3.
    const struct {
        std::string cnf;
        long left_out;
    } cases[] = {
        {"#0 a.cel *1\n$0 0,0\n", 0},
        {"(0,0)\n#x\n$0 99999,0 99999,0\n", 3},
        {repeat("#0 \n", 300), 300},
    };
    for (const auto& c : cases) {
        // The last text is 1200 bytes long, so only its start is used as the label.
        SCOPED_TRACE(c.cnf.substr(0, 40));
        EXPECT_EQ(read_text(c.cnf)->lines_left_out, c.left_out);
    }
}

// At exactly set_cell_count cell lines every one is kept and nothing is past the array; one more
// is the first cell line left out.
TEST(KissSetConfig, TheLastCellLineThatFits)
{
    std::string cnf;
    // The remainder by 7 spreads the cells over objects 0 to 6, which makes object_count 7 and
    // lets seven positions on the page line serve them all.
    for (int i = 0; i < set_cell_count; ++i)
        cnf += "#" + std::to_string(i % 7) + " c.cel *0 :0\n";
    // These lines may follow the cells because colour files, pages and positions are checked only
    // after the whole text is read. They complete the set, so problem_count can be tested for
    // exactly 0.
    cnf += "%c.kcf\n$0 1,1 2,2 3,3 4,4 5,5 6,6 7,7\n";
    const auto config = read_text(cnf);
    EXPECT_EQ(config->cell_count, set_cell_count);
    EXPECT_EQ(config->object_count, 7);
    EXPECT_EQ(config->page_count, 1);
    EXPECT_EQ(config->problem_count, 0);
    EXPECT_EQ(config->lines_left_out, 0);
    // The added line pushes the last cell of cnf past the limit. That cell stands on line
    // set_cell_count + 1 and is the one refused; its object has other cells, so object_count stays
    // 7.
    const auto more = read_text("#0 c.cel :0\n" + cnf);
    EXPECT_EQ(more->cell_count, set_cell_count);
    EXPECT_EQ(more->object_count, 7);
    ASSERT_EQ(more->problem_count, 1);
    EXPECT_EQ(more->problems[0].kind, SetProblemKind::too_many_cells);
    EXPECT_EQ(more->problems[0].line, set_cell_count + 1);
    EXPECT_EQ(more->lines_left_out, 1);
}

// In the first row "%" takes colour file 0 with an empty name, so *1 still means b.kcf. In the
// second "$x" takes page 0, so the cell on page 1 finds its 5,5 there. Page 0 shows "*" for object
// 0 but records no missing position, because the cell isn't on that page.
TEST(KissSetConfig, LinesNotReadKeepTheNumbersOfTheirKind)
{
    // Colour files and pages are numbered by the order of their lines: one that cannot be read
    // must not move those after it.
    const ConfigCase cases[] = {
        {"colour file", "%\n%b.kcf\n#0 a.cel *1\n",
         "screen 448x320; kcf 0  @1; kcf 1 b.kcf @2; cell 0 a.cel *1 :all @3; L1 not understood"},
        {"page", "#0 a.cel :1\n$x\n$1 5,5\n",
         "screen 448x320; cell 0 a.cel *0 :1 @1; page 0 g0 @2: *; page 1 g1 @3: 5,5; L2 not understood; L1 no colour file"},
    };
    expect_reads(std::begin(cases), std::end(cases));
}

// A number stops growing at 999999999, so a long run of digits can't overflow, and the capped
// value is what the problem records, with its sign.
TEST(KissSetConfig, RecordsNumbersOutOfRange)
{
    // What happens to the line depends on the number. A screen size is kept as read, so that a
    // caller can refuse it. A bad border, object, colour file or page drops the line. A bad group
    // becomes 0 and the page's positions are still read. A bad coordinate leaves out its own
    // position but keeps its place: in "65536,0 1,-65536 2,2" the last pair still belongs to
    // object 2. In the last row the left-out position has no object with a cell, so nothing is
    // shown after the colon.
    const ConfigCase cases[] = {
        {"screen width 0", "(0,320)\n", "screen 0x320 given; L1 out of range"},
        {"screen height past 65535, kept to be refused", "(448,65536)\n", "screen 448x65536 given; L1 out of range 65536"},
        {"screen of 65535 x 65535 is in range", "(65535,65535)\n", "screen 65535x65535 given"},
        {"a screen number of many digits stops at the ceiling", "(99999999999999999999999,1)\n",
         "screen 999999999x1 given; L1 out of range 999999999"},
        {"border past 255", "[256\n", "screen 448x320; L1 out of range 256"},
        {"object 4095 is the last", "#4095 a.cel\n", "screen 448x320; cell 4095 a.cel *0 :all @1; L1 no colour file"},
        {"object 4096", "#4096 a.cel\n", "screen 448x320; L1 out of range 4096"},
        {"object of many digits", "#123456789012345678901234567890 a.cel\n", "screen 448x320; L1 out of range 999999999"},
        {"colour file 256", "#0 a.cel *256\n", "screen 448x320; L1 out of range 256"},
        {"page 10", "#0 a.cel :0 10\n", "screen 448x320; L1 out of range 10"},
        {"group 10: group 0 used", "$10 1,1\n", "screen 448x320; page 0 g0 @1: 1,1; L1 out of range 10"},
        {"coordinates at the limits", "$0 65535,-65535 -65535,65535\n", "screen 448x320; page 0 g0 @1: 65535,-65535 -65535,65535"},
        {"coordinate past the limit: that position only is left out",
         "$0 65536,0 1,-65536 2,2\n", "screen 448x320; page 0 g0 @1: * * 2,2; L1 out of range 65536; L1 out of range -65536"},
        {"a coordinate of many digits", "$0 -99999999999999999999,0\n", "screen 448x320; page 0 g0 @1:; L1 out of range -999999999"},
    };
    expect_reads(std::begin(cases), std::end(cases));
}

// These checks run after the last line, in this order: colour files for each cell, then page
// lines, then positions page by page. That is why the line numbers in the expected problems can go
// back, as from L2 to L1 in the third row.
TEST(KissSetConfig, RecordsWhatOnlyTheWholeSetShowsAtItsLine)
{
    const ConfigCase cases[] = {
        {"colour file with no % line, at each cell line",
         "%c.kcf\n#0 a.cel *1\n#1 b.cel\n#2 c.cel *2\n$0 0,0 0,0 0,0\n",
         "screen 448x320; kcf 0 c.kcf @1; cell 0 a.cel *1 :all @2; cell 1 b.cel *0 :all @3; "
         "cell 2 c.cel *2 :all @4; page 0 g0 @5: 0,0 0,0 0,0; L2 no colour file 1; L4 no colour file 2"},
        {"colour file listed after its cell counts", "#0 a.cel *1\n%c.kcf\n%d.kcf\n",
         "screen 448x320; kcf 0 c.kcf @2; kcf 1 d.kcf @3; cell 0 a.cel *1 :all @1"},
        {"page line missing, at the first cell listing the page",
         "#0 a.cel :0 2\n#1 b.cel :2 3\n$0 0,0 0,0\n",
         "screen 448x320; cell 0 a.cel *0 :02 @1; cell 1 b.cel *0 :23 @2; page 0 g0 @3: 0,0 0,0; "
         "L1 no colour file; L2 no colour file; L1 no page line page 2; L2 no page line page 3"},
        {"cells on every page need only the pages there are", "#0 a.cel\n$0 0,0\n$1 1,1\n",
         "screen 448x320; cell 0 a.cel *0 :all @1; page 0 g0 @2: 0,0; page 1 g1 @3: 1,1; L1 no colour file"},
        {"no position, at the page line, once for an object of several cells",
         "#0 a.cel\n#1 b.cel :1\n#1 c.cel :1\n#2 d.cel :0\n$0 * 5,5\n$0 0,0 *\n",
         "screen 448x320; cell 0 a.cel *0 :all @1; cell 1 b.cel *0 :1 @2; cell 1 c.cel *0 :1 @3; "
         "cell 2 d.cel *0 :0 @4; page 0 g0 @5: * 5,5 *; page 1 g0 @6: 0,0 * *; "
         "L1 no colour file; L2 no colour file; L3 no colour file; L4 no colour file; "
         "L5 no position page 0; L5 no position 2 page 0; L6 no position 1 page 1"},
        {"objects without cells need no position", "#2 a.cel\n$0 * * 1,1\n",
         "screen 448x320; cell 2 a.cel *0 :all @1; page 0 g0 @2: * * 1,1; L1 no colour file"},
    };
    expect_reads(std::begin(cases), std::end(cases));
}

// Hostile files: each reads to its end within the fixed limits, recording what went past them.
TEST(KissSetConfig, HostileLongLinesAreRecordedUnlessTheirCommentStartsInTime)
{
    const std::string megabyte(1 << 20, 'x');
    const std::string positions = repeat("1,1 ", 20000);  // 80000 bytes: past one line's room
    // Length counts only up to the comment: a command followed by a megabyte of comment is read as
    // usual, and long lines that are no command are ignored as short ones are. An overlong % or $
    // line takes its number, like other unreadable ones. An overlong line also ends the page line
    // it belongs to, so the "2,2" after it is skipped silently. A name of 255 bytes is the longest
    // accepted; for 256 the length is the recorded value.
    const ConfigCase cases[] = {
        {"a long cell line", "#0 a" + megabyte + ".cel\n#1 b.cel\n",
         "screen 448x320; cell 1 b.cel *0 :all @2; L1 too long; L2 no colour file"},
        {"a long comment line", ";" + megabyte + "\n#1 b.cel\n", "screen 448x320; cell 1 b.cel *0 :all @2; L2 no colour file"},
        {"a long other line", "x" + megabyte + "\n", "screen 448x320"},
        {"a command whose comment is long", "#0 a.cel ;" + megabyte + "\r\n",
         "screen 448x320; cell 0 a.cel *0 :all @1; L1 no colour file"},
        {"a long page line takes its page; its continuation is skipped",
         "$0 " + positions + "\n 2,2\n$1 3,3\n",
         "screen 448x320; page 0 g0 @1:; page 1 g1 @3: 3,3; L1 too long"},
        {"a long continuation line", "$0 1,1\n " + positions + "\n 2,2\n",
         "screen 448x320; page 0 g0 @1: 1,1; L2 too long"},
        {"a long colour file line takes its number", "%" + megabyte + "\n%b.kcf\n",
         "screen 448x320; kcf 0  @1; kcf 1 b.kcf @2; L1 too long"},
        {"a name of 255 bytes fits", "#0 " + std::string(255, 'n') + "\n",
         "screen 448x320; cell 0 " + std::string(255, 'n') + " *0 :all @1; L1 no colour file"},
        {"a name of 256 bytes", "#0 " + std::string(256, 'n') + "\n", "screen 448x320; L1 name too long 256"},
    };
    expect_reads(std::begin(cases), std::end(cases));
}

TEST(KissSetConfig, HostileThousandsOfLinesStopAtTheLimits)
{
    std::string cnf = "(65535,65535)\n";
    // The remainder runs through the object numbers up to the last one, so object_count must reach
    // its own limit too.
    for (int i = 0; i < set_cell_count + 100; ++i)
        cnf += "#" + std::to_string(i % set_object_count) + " c.cel :0\n";
    for (int i = 0; i < set_color_file_count + 2; ++i)
        cnf += "%k.kcf\n";
    // Each page gets 1000 positions on its $ line and 3096 on continuation lines, 4096 together,
    // one for each object. The two sources differ in sign, so positions[999] must come from the $
    // line and the last object's position from the last continuation line.
    for (int i = 0; i < set_page_count + 1; ++i)
        cnf += "$0 " + repeat("65535,65535 ", 1000) + "\n" + repeat(" -65535,-65535\n", 3096);
    const auto config = read_text(cnf);
    EXPECT_EQ(config->screen_width, 65535);
    EXPECT_EQ(config->cell_count, set_cell_count);
    EXPECT_EQ(config->object_count, set_object_count);
    EXPECT_EQ(config->color_file_count, set_color_file_count);
    EXPECT_EQ(config->page_count, set_page_count);
    const SetPage& last = config->pages[set_page_count - 1];
    EXPECT_EQ(last.positions[999].x, 65535);
    EXPECT_EQ(last.positions[set_object_count - 1].y, -65535);
    EXPECT_TRUE(last.positions[set_object_count - 1].given);
    // 100 cells, 2 colour files and a page too many, the page's 3096 continuation lines skipped.
    EXPECT_EQ(config->problem_count, 100 + 2 + 1);
    const SetProblem& first = config->problems[0];
    EXPECT_EQ(first.kind, SetProblemKind::too_many_cells);
    EXPECT_EQ(first.line, 2 + set_cell_count);
    // Index 102 follows the 100 cells and 2 colour files. The refused $ line has 3096 continuation
    // lines after it and then the file ends, so its number is line_count - 3096.
    const SetProblem& page = config->problems[102];
    EXPECT_EQ(page.kind, SetProblemKind::too_many_pages);
    EXPECT_EQ(page.line, config->line_count - 3096);
}

TEST(KissSetConfig, HostilePositionsPastTheLastObjectAndProblemsPastTheLimit)
{
    // 5000 positions over continuation lines: the first past object 4095 is recorded for its
    // line, and the rest of that line left out.
    std::string cnf = "#0 a.cel\n$0\n" + repeat(" 7,7 7,7 7,7 7,7 7,7\n", 1000);
    const auto config = read_text(cnf);
    EXPECT_TRUE(config->pages[0].positions[set_object_count - 1].given);
    // The lines after that one still hold positions, so only the first problem is pinned here and
    // the total is left open.
    ASSERT_GE(config->problem_count, 1);
    EXPECT_EQ(config->problems[0].kind, SetProblemKind::out_of_range);
    EXPECT_EQ(config->problems[0].value, set_object_count);
    EXPECT_EQ(config->problems[0].line, 2 + set_object_count / 5 + 1);

    // Problems past the kept ones are counted.
    const auto many = read_text(repeat("#x\n", 1000));
    EXPECT_EQ(many->problem_count, 1000);
    // Each "#x" line gives one problem, so problem i is on line i + 1. The last one kept must be
    // the one of line set_problem_count, which shows that the first problems are kept and later
    // ones don't replace them.
    EXPECT_EQ(many->problems[set_problem_count - 1].line, set_problem_count);
}

TEST(KissSetConfig, HostileNamesStopAtThePoolsEnd)
{
    // 8192 names of 200 bytes want 1.6 MB; the pool holds 256 KiB.
    const std::string name(200, 'n');
    const auto config = read_text("%k.kcf\n" + repeat("#0 " + name + "\n", set_cell_count));
    // Each stored name takes one byte more than its length: "k.kcf" takes 6 and a cell's name 201,
    // and one further byte of the pool is not available to them. (262144 - 1 - 6) / 201 gives 1304
    // cells that fit.
    const int fit = (set_name_pool_size - 1 - 6) / 201;
    EXPECT_EQ(config->cell_count, fit);
    // The last name that fitted must be whole; a name is either stored in full or its line is
    // refused.
    EXPECT_EQ(set_name(*config, config->cells[fit - 1].name), name);
    // Colour file 0 exists and there are no pages to check, so each cell that didn't fit gives the
    // only problems: 8192 - 1304 = 6888.
    EXPECT_EQ(config->problem_count, set_cell_count - fit);
    EXPECT_EQ(config->problems[0].kind, SetProblemKind::names_full);
    EXPECT_EQ(config->problems[0].line, fit + 2);
}

TEST(KissSetConfig, AFailingStreamIsAFailure)
{
    PIX_NEEDS_POSIX("a folder that opens as a stream whose every read fails");
    auto config = std::make_unique<SetConfig>();
    FILE* stream = std::fopen("/", "rb");  // a folder: every read fails
    ASSERT_NE(stream, nullptr);
    // A failed read ends the input just as the end of the file does. The reader has to tell the
    // two apart, or a set cut short by an error would pass for an empty or shorter one.
    EXPECT_EQ(read_set_config(stream, config.get()), 1);
    std::fclose(stream);
}

TEST(KissSetConfig, CellShowsOnItsPagesThatExist)
{
    // The set has two $ lines, so only pages 0 and 1 exist, although the second cell also lists
    // page 3.
    const auto config = read_text("#0 a.cel\n#1 b.cel :1 3\n$0 0,0 0,0\n$0 0,0 0,0\n");
    const SetCell& every = config->cells[0];
    const SetCell& listed = config->cells[1];
    EXPECT_TRUE(cell_shows_on(*config, every, 0));
    EXPECT_TRUE(cell_shows_on(*config, every, 1));
    // Being on every page means every page of the set, so page 2 gives false even though the
    // cell's mask includes it.
    EXPECT_FALSE(cell_shows_on(*config, every, 2));
    EXPECT_FALSE(cell_shows_on(*config, listed, 0));
    EXPECT_TRUE(cell_shows_on(*config, listed, 1));
    // Page 3 is in the cell's list but has no $ line, and the list alone isn't enough.
    EXPECT_FALSE(cell_shows_on(*config, listed, 3));
    // A negative page is answered with false, so a caller needn't check for one before asking.
    EXPECT_FALSE(cell_shows_on(*config, every, -1));
}

// The example set the README shows: it reads without a problem, every file it names is found
// beside it (SHIRT.CEL, Dress.Cel and BODY.KCF in another case), and the files are the ones
// make_examples.py writes.
TEST(KissSetConfig, TheDollReadsWholeAndItsFilesAreFound)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::filesystem::path doll = std::filesystem::path(SOURCE_DIR) / "examples" / "doll";
    const std::string cnf = (doll / "doll.cnf").string();
    const auto config = read_text(read_file(cnf));
    // The empty tail shows that no problem was recorded. The "*" on each page fits the cells:
    // object 2, the dress, is only on page 1 and object 1, the shirt, only on page 0, so neither
    // needs a position on the other page.
    EXPECT_EQ(describe(*config),
              "screen 80x110 given border 0; kcf 0 BODY.KCF @5; kcf 1 clothes.kcf @6; "
              "cell 3 veil.cel *0 :all @7; cell 1 SHIRT.CEL *0 :0 @8; cell 2 Dress.Cel *1 :1 @9; "
              "cell 0 body.cel *0 :all @10; page 0 g0 @11: 20,8 20,8 * 20,8; page 1 g1 @12: 20,8 * 20,8 22,10");
    // The names as they are on disk, colour files first and then cells, in the order of their
    // lines in doll.cnf. The pointer below runs on from the first loop into the second, so a line
    // added to the set needs its name at the matching place here.
    const char* found[] = {"body.kcf", "clothes.kcf", "veil.cel", "shirt.cel", "dress.cel", "body.cel"};
    const char* const* expected = found;
    char path[PATH_MAX];
    for (int i = 0; i < config->color_file_count; ++i, ++expected) {
        // A failure stops the test here, because path would then hold no result to compare.
        ASSERT_EQ(find_file_beside(cnf.c_str(), set_name(*config, config->color_files[i].name), path, sizeof path), FindFile::found);
        // The path must carry the name as spelled on disk: BODY.KCF in the set has to come back as
        // body.kcf.
        EXPECT_EQ(path, (doll / *expected).string());
    }
    for (int i = 0; i < config->cell_count; ++i, ++expected) {
        ASSERT_EQ(find_file_beside(cnf.c_str(), set_name(*config, config->cells[i].name), path, sizeof path), FindFile::found);
        EXPECT_EQ(path, (doll / *expected).string());
    }

    // This stands after the checks of names, so those still run where there is no python3.
    if (!have_tool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    TempFolder folder;
    // The script is copied to a temporary folder and run there, so its doll folder is made apart
    // from the one in the source tree that it is compared with.
    std::filesystem::copy_file(doll.parent_path() / "make_examples.py", folder.path / "make_examples.py");
    ASSERT_EQ(run_shell("python3 make_examples.py", folder.path).status, 0);
    // The loop goes over the files of the source tree, so it finds one that differs but not an
    // extra one that only the script writes; the count at the end catches that.
    for (const auto& entry : std::filesystem::directory_iterator(doll)) {
        SCOPED_TRACE(entry.path().filename());
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the message when files
        // differ; the trace names the file.
        EXPECT_TRUE(read_file(entry.path()) == folder.read("doll/" + entry.path().filename().string()));
    }
    // Seven files: doll.cnf, two colour files and four cells.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path / "doll"), {}), 7);
}

}  // namespace
