// Colour files as pixspill loads them: both layouts, every bit depth, the table's capacity and
// every way a colour file fails. A probe cell shows which colour each table entry got.
#include <gtest/gtest.h>

#include "pixspill_fixtures.h"

using namespace spill;

namespace {


// A headered 8-bit cell of one row holding the given indices.
std::string probe_cel(const std::vector<int>& indices)
{
    // Each output pixel is the table entry its index names, so a run shows the table itself. The
    // width is the number of indices, and zero offsets leave no margin.
    return cel_header(8, static_cast<unsigned>(indices.size()), 1, 0, 0) + indices8(indices);
}

// Comment colours and pixels are given apart because the table can hold more colours than the one
// group that gets comment lines.
std::string probe_output(const std::vector<Color>& comments, const std::vector<Color>& pixels)
{
    return ppm_head("P6", comments, static_cast<long>(pixels.size()), 1) + rgb_bytes(pixels);
}

// Headerless: 10 groups of 16 colours in the 12-bit packing. Red is the high and blue the low
// half of byte 0, green the low half of byte 1; byte 1's high half is set throughout and ignored.
std::string headerless_kcf()
{
    // Each half byte n becomes n * 17. Bytes 0x84 0x02 are red 8, blue 4 and green 2, so 136, 34,
    // 68; 0x00 0xA5 is green 5 alone, so 0, 85, 0, with the A dropped.
    std::string file = bytes({0xF0, 0x0F, 0x0F, 0xF0, 0x84, 0x02, 0x00, 0xA5});
    for (int c = 4; c < 16; ++c)
        file += bytes({0x00, 0xF0});
    // Entry 16 is group 1, colour 0, or 17, 255, 0, and entry 159 is group 9, colour 15, or 153,
    // 0, 255; the layout test probes both. Ten groups of 32 bytes make 320.
    for (int g = 1; g < 10; ++g)
        for (int c = 0; c < 16; ++c)
            file += rgb12(g, 15 - c, c, 0xF);
    return file;
}

// Colour k of a file with many distinct colours.
Color nth_color(int k)
{
    // Red climbs from 0 to 255 and starts again, and blue tells the rounds apart: colour 0 is 0,
    // 255, 0 and colour 256 is 0, 255, 85. The sequence repeats after 768 colours, so a test that
    // must tell colours apart can't span more than that.
    return {k & 0xFF, 255 - (k & 0xFF), (k / 3) & 0xFF};
}

std::vector<Color> nth_colors(int from, int count)
{
    std::vector<Color> colors;
    for (int k = from; k < from + count; ++k)
        colors.push_back(nth_color(k));
    return colors;
}

// A run on probe.cel with col.kcf of these bytes.
Case colors_case(const char* what, const std::string& file, const std::string& out,
                 const std::string& err, int status)
{
    // The case's own files hold just col.kcf, so run_cases has to be given probe.cel among its
    // shared files.
    return {what, {"probe.cel"}, "", out, err, status, {{"col.kcf", file}}};
}

TEST(PixspillColorFile, HeaderlessLayoutIsTenGroupsOfSixteenTwelveBitColours)
{
    TempFolder folder;
    const std::string file = headerless_kcf();
    ASSERT_EQ(file.size(), 320u);
    folder.write("col.kcf", file);
    // Index 4 is the first black filler of group 0, 16 and 159 are the first and last colours
    // after that group, and 160 and 255 lie past the loaded colours, where the table stays black.
    folder.write("probe.cel", probe_cel({0, 1, 2, 3, 4, 16, 159, 160, 255}));

    std::vector<Color> group0 = {{255, 255, 0}, {0, 0, 255}, {136, 34, 68}, {0, 85, 0}};
    group0.resize(16, black);
    // 160 entries are loaded but only one group's worth of comment lines is written.
    expect_run(run_spill(folder, {"probe.cel"}),
               probe_output(group0, {group0[0], group0[1], group0[2], group0[3], black,
                                     {17, 255, 0}, {153, 0, 255}, black, black}),
               "", 0);
}

TEST(PixspillColorFile, HeaderedLayouts)
{
    const std::string packed = bytes({0xF0, 0x0F, 0x0F, 0xF0});
    const std::vector<Color> packed_colors = {{255, 255, 0}, {0, 0, 255}};
    const std::vector<Color> four = {{1, 2, 3}, {40, 50, 60}, {255, 128, 0}, {7, 8, 9}};
    // Colours load in file order whatever the grouping, and entries that no colour reaches are
    // black. The number of comment lines follows the header's colours per group, not what was
    // loaded: 3 colours and 0 groups give three black lines. The reserved bytes case builds its
    // 32-byte header by hand, 4 + 4 + 2 + 2 + 20, to put nonzero filler in it.
    run_cases({
        colors_case("12-bit", kcf_header(12, 2, 1) + packed,
                    probe_output(packed_colors, {packed_colors[0], packed_colors[1], black, black}),
                    "", 0),
        colors_case("24-bit", kcf_header(24, 4, 1) + rgb_bytes(four), probe_output(four, four), "",
                    0),
        colors_case("24-bit, two groups, comments for one", kcf_header(24, 2, 2) + rgb_bytes(four),
                    probe_output({four[0], four[1]}, four), "", 0),
        colors_case("12-bit, two groups", kcf_header(12, 1, 2) + packed,
                    probe_output({packed_colors[0]},
                                 {packed_colors[0], packed_colors[1], black, black}),
                    "", 0),
        colors_case("bytes after the last group are not read",
                    kcf_header(24, 1, 1) + rgb_bytes(four),
                    probe_output({four[0]}, {four[0], black, black, black}), "", 0),
        colors_case("no groups: comments still follow colours per group", kcf_header(24, 3, 0),
                    probe_output({black, black, black}, {black, black, black, black}), "", 0),
        colors_case("no colours per group", kcf_header(24, 0, 7),
                    probe_output({}, {black, black, black, black}), "", 0),
        colors_case("reserved bytes are not read",
                    "KiSS" + bytes({16, 24, 0xAA, 0xBB}) + le16(1) + le16(1) +
                        std::string(20, '\xCC') + rgb_bytes({four[3]}),
                    probe_output({four[3]}, {four[3], black, black, black}), "", 0),
    }, {{"probe.cel", probe_cel({0, 1, 2, 3})}});
}

TEST(PixspillColorFile, BitsNineToSixteenAreTheTwelveBitPacking)
{
    for (int bits = 9; bits <= 16; ++bits) {
        SCOPED_TRACE(bits);
        TempFolder folder;
        // 0x5A 0x03 is red 5, blue 10 and green 3, so 85, 51, 170. 0x00 0xFC is green 12, so 0,
        // 204, 0; its high F must have no effect even when the header claims 16 bits.
        folder.write("col.kcf", kcf_header(bits, 2, 1) + bytes({0x5A, 0x03, 0x00, 0xFC}));
        folder.write("probe.cel", probe_cel({0, 1}));
        const std::vector<Color> colors = {{85, 51, 170}, {0, 204, 0}};
        expect_run(run_spill(folder, {"probe.cel"}), probe_output(colors, colors), "", 0);
    }
}

TEST(PixspillColorFile, FailuresAreReadErrorsWithNothingOnStandardOutput)
{
    // 48 bytes cover one colour at any depth tried here, so the cases that append them can fail
    // only for what the header says.
    const std::string colors = std::string(3 * 16, '\x11');
    const std::string read_error = message("``col.kcf'' read error!");
    // Several files stop one byte short: 319 of 320, 31 of the 32 in a headerless first group or
    // in a header, 11 of 12 for two groups of two at 24 bits, 5 of 6 for three colours at 12 bits.
    // Declaring no colours doesn't excuse a bad depth: the header of 0 bits, 0 colours and 0
    // groups fails too.
    run_cases({
        colors_case("empty", "", "", read_error, 255),
        colors_case("three bytes", "abc", "", read_error, 255),
        colors_case("headerless one byte short", headerless_kcf().substr(0, 319), "", read_error,
                    255),
        colors_case("headerless, first group short", headerless_kcf().substr(0, 31), "",
                    read_error, 255),
        colors_case("header of 31 bytes", kcf_header(24, 1, 1).substr(0, 31), "", read_error, 255),
        colors_case("cell file mark", kcf_header(24, 1, 1, 32) + colors, "", read_error, 255),
        colors_case("file mark 0", kcf_header(24, 1, 1, 0) + colors, "", read_error, 255),
        colors_case("8 bits per colour", kcf_header(8, 1, 1) + colors, "", read_error, 255),
        colors_case("17 bits per colour", kcf_header(17, 1, 1) + colors, "", read_error, 255),
        colors_case("23 bits per colour", kcf_header(23, 1, 1) + colors, "", read_error, 255),
        colors_case("25 bits per colour", kcf_header(25, 1, 1) + colors, "", read_error, 255),
        colors_case("32 bits per colour", kcf_header(32, 1, 1) + colors, "", read_error, 255),
        colors_case("0 bits per colour", kcf_header(0, 1, 1) + colors, "", read_error, 255),
        colors_case("0 bits per colour and no colours", kcf_header(0, 0, 0), "", read_error, 255),
        colors_case("24-bit, second group short", kcf_header(24, 2, 2) + std::string(11, '\x22'),
                    "", read_error, 255),
        colors_case("12-bit, only group short", kcf_header(12, 3, 1) + std::string(5, '\x22'), "",
                    read_error, 255),
    }, {{"probe.cel", probe_cel({0})}});
}

TEST(PixspillColorFile, MissingColorFileIsAnOpenErrorBeforeTheCellIsOpened)
{
    TempFolder folder;
    // The cell does not exist either: only the colour file's message shows.
    expect_run(run_spill(folder, {"none.cel"}), "", message("``col.kcf'' open error!"), 255);
    expect_run(run_spill(folder, {"-c", "other.kcf", "none.cel"}), "",
               message("``other.kcf'' open error!"), 255);
    // The -v line is written before the open is tried, so it names the file that then fails, and
    // no cell file line follows.
    expect_run(run_spill(folder, {"-v", "-c", "dir/x.kcf", "none.cel"}), "",
               "color file: dir/x.kcf\n" + message("``dir/x.kcf'' open error!"), 255);
}

// The table holds 256 entries; colours past them are neither stored nor needed.
TEST(PixspillColorFile, TableHoldsTheFirst256Colours)
{
    const std::vector<Color> probed = {nth_color(0), nth_color(1), nth_color(17), nth_color(254),
                                       nth_color(255)};
    // A load needs the declared colours or 256, whichever is fewer. Ten groups of 256 declare
    // 2560, but the first 768 bytes are enough; twenty groups of 16 declare 320, and sixteen of
    // them fill the table. A group of 300 gets 256 comment lines, a group of 16 gets 16.
    run_cases({
        colors_case("ten groups of 256, only the first present",
                    kcf_header(24, 256, 10) + rgb_bytes(nth_colors(0, 256)),
                    probe_output(nth_colors(0, 256), probed), "", 0),
        colors_case("ten groups of 256, all present",
                    kcf_header(24, 256, 10) + rgb_bytes(nth_colors(0, 2560)),
                    probe_output(nth_colors(0, 256), probed), "", 0),
        colors_case("one group of 300 holding 256",
                    kcf_header(24, 300, 1) + rgb_bytes(nth_colors(0, 256)),
                    probe_output(nth_colors(0, 256), probed), "", 0),
        colors_case("twenty groups of 16, all present",
                    kcf_header(24, 16, 20) + rgb_bytes(nth_colors(0, 320)),
                    probe_output(nth_colors(0, 16), probed), "", 0),
        colors_case("twenty groups of 16, sixteen present",
                    kcf_header(24, 16, 20) + rgb_bytes(nth_colors(0, 256)),
                    probe_output(nth_colors(0, 16), probed), "", 0),
    }, {{"probe.cel", probe_cel({0, 1, 17, 254, 255})}});
}

// A group of more than 256 colours still needs all the colours that fit.
TEST(PixspillColorFile, ALargeGroupShortOfTheRoomFails)
{
    TempFolder folder;
    // 255 colours are one fewer than the table has room for; the group of 300 above loads with
    // exactly 256.
    folder.write("col.kcf", kcf_header(24, 1000, 1) + rgb_bytes(nth_colors(0, 255)));
    folder.write("probe.cel", probe_cel({0}));
    expect_run(run_spill(folder, {"probe.cel"}), "", message("``col.kcf'' read error!"), 255);
}

TEST(PixspillColorFile, CommentLinesStopAt256)
{
    TempFolder folder;
    // 65535 is the most a 16-bit count holds. With no groups the file may end at its header and
    // still load, so the cap on comment lines is tested without any colour data.
    folder.write("col.kcf", kcf_header(24, 65535, 0));
    folder.write("probe.cel", probe_cel({0}));
    expect_run(run_spill(folder, {"probe.cel"}),
               probe_output(std::vector<Color>(256, black), {black}), "", 0);
}

}  // namespace

namespace {

// -g N: the table is read from group N on, and the comment lines are group N's.
TEST(PixspillColorFile, PaletteGroups)
{
    // Indices 15, 16 and 17 straddle the border between groups of 16. Index 255 is the table's
    // last entry, black unless at least 256 colours are present from the chosen group on.
    const std::vector<int> probe = {0, 1, 15, 16, 17, 255};
    // Entries k of a table whose entry i is the file's colour first + i, for `held` colours.
    auto entries = [&](int first, int held) {
        std::vector<Color> colors;
        // With first 16 and held 32, probe 17 expects colour 33; with first 32 and held 16, probe
        // 15 expects colour 47 and probe 16 black.
        for (const int k : probe)
            colors.push_back(k < held ? nth_color(first + k) : black);
        return colors;
    };
    auto group_case = [&](const char* what, std::vector<std::string> args,
                          const std::string& file, const std::string& out,
                          const std::string& err, int status) {
        args.push_back("probe.cel");
        return Case{what, args, "", out, err, status, {{"col.kcf", file}}};
    };
    const std::string groups16 = kcf_header(24, 16, 3) + rgb_bytes(nth_colors(0, 48));
    // 768 is as many colours as nth_color gives before repeating, so a wrong group can't pass for
    // the right one.
    const std::string groups256 = kcf_header(24, 256, 3) + rgb_bytes(nth_colors(0, 768));
    std::string headerless;
    for (int k = 0; k < 160; ++k)
        headerless += rgb12(k / 16, k % 16, 15 - k % 16);
    auto headerless_color = [](int k) { return Color{k / 16 * 17, k % 16 * 17, (15 - k % 16) * 17}; };
    std::vector<Color> headerless_group9;
    std::vector<Color> headerless_probe9;
    for (int i = 0; i < 16; ++i)
        headerless_group9.push_back(headerless_color(144 + i));
    // Group 9 starts at colour 144 of 160, so 16 colours reach the table and the rest stays black.
    // From group 1 on, 144 remain, and only probe 255 is past them.
    for (const int k : probe)
        headerless_probe9.push_back(k < 16 ? headerless_color(144 + k) : black);
    std::vector<Color> headerless_probe1;
    for (const int k : probe)
        headerless_probe1.push_back(k < 144 ? headerless_color(16 + k) : black);
    std::vector<Color> headerless_group1;
    for (int i = 0; i < 16; ++i)
        headerless_group1.push_back(headerless_color(16 + i));

    // Skipped groups take no room in the table: with -g 1 and three groups of 16, colours 16 to 47
    // become entries 0 to 31. The word 010 means ten; read as octal it would pick group 8, which
    // the 11 groups also hold, and so give a wrong colour instead of an error. Group 0 is accepted
    // even when the header declares no groups.
    run_cases({
        group_case("groups of 16: -g 0 is no -g", {"-g", "0"}, groups16,
                   probe_output(nth_colors(0, 16), entries(0, 48)), "", 0),
        group_case("groups of 16: -g 1 fills the table from colour 16", {"-g", "1"}, groups16,
                   probe_output(nth_colors(16, 16), entries(16, 32)), "", 0),
        group_case("groups of 16: the last group", {"-g", "2"}, groups16,
                   probe_output(nth_colors(32, 16), entries(32, 16)), "", 0),
        group_case("groups of 256: a group fills the table", {"-g", "1"}, groups256,
                   probe_output(nth_colors(256, 256), entries(256, 256)), "", 0),
        group_case("groups of 256: the last group", {"-g", "2"}, groups256,
                   probe_output(nth_colors(512, 256), entries(512, 256)), "", 0),
        group_case("leading zeros are decimal", {"-g", "010"}, kcf_header(24, 1, 11) +
                   rgb_bytes(nth_colors(0, 11)), probe_output({nth_color(10)},
                   {nth_color(10), black, black, black, black, black}), "", 0),
        group_case("headerless: group 1", {"-g", "1"}, headerless,
                   probe_output(headerless_group1, headerless_probe1), "", 0),
        group_case("headerless: group 9, the last", {"-g", "9"}, headerless,
                   probe_output(headerless_group9, headerless_probe9), "", 0),
        group_case("-g 0 of a file of no groups is no -g", {"-g", "0"}, kcf_header(24, 2, 0),
                   probe_output({black, black}, entries(0, 0)), "", 0),
        group_case("-g as the last word is ignored", {}, groups16,
                   probe_output(nth_colors(0, 16), entries(0, 48)), "", 0),
    }, {{"probe.cel", probe_cel(probe)}});

    // "-g" goes before the cell name, which the case adds last; here it is given after it.
    TempFolder folder;
    folder.write("col.kcf", groups16);
    folder.write("probe.cel", probe_cel(probe));
    // Each of the two words after the cell name gets its own message, the table still starts at
    // group 0, and the run succeeds.
    expect_run(run_spill(folder, {"probe.cel", "-g", "1"}),
               probe_output(nth_colors(0, 16), entries(0, 48)),
               message("``-g'' after the input name ignored!") +
                   message("``1'' after the input name ignored!"),
               0);
    // A final -g with no word after it is ignored without a message. No cell is named, so the cell
    // comes from standard input.
    expect_run(run_spill(folder, {"-g"}, probe_cel(probe)),
               probe_output(nth_colors(0, 16), entries(0, 48)), "", 0);
}

TEST(PixspillColorFile, MissingGroupsAndBadGroupWords)
{
    const std::string groups16 = kcf_header(24, 16, 3) + rgb_bytes(nth_colors(0, 48));
    std::string headerless;
    for (int k = 0; k < 160; ++k)
        headerless += rgb12(k / 16, k % 16, 15 - k % 16);
    // The word is repeated as typed, so one message serves for missing groups, words that aren't
    // numbers and numbers out of range.
    auto no_group = [](const std::string& word, const std::string& file) {
        return message("no palette group " + word + " in ``" + file + "''!");
    };
    auto group_case = [](const char* what, const std::string& word, const std::string& file,
                         const std::string& err) {
        return Case{what, {"-g", word, "probe.cel"}, "", "", err, 255, {{"col.kcf", file}}};
    };
    // A number up to 65535 is checked against the file, but a bad word fails first: x with an
    // empty col.kcf, or with none, reports the group and not a read or open error. Groups before
    // the chosen one must be whole. Group 2 starts at colour 32, so 20 colours give a read error,
    // as do 40, which hold 8 of its 16. In the headerless case 100 bytes end well before group 9,
    // at byte 288.
    run_cases({
        group_case("past the last group", "3", groups16, no_group("3", "col.kcf")),
        group_case("the largest number", "65535", groups16, no_group("65535", "col.kcf")),
        group_case("headerless holds 10", "10", headerless, no_group("10", "col.kcf")),
        group_case("a file of no groups", "1", kcf_header(24, 2, 0), no_group("1", "col.kcf")),
        group_case("a letter", "x", groups16, no_group("x", "col.kcf")),
        group_case("negative", "-1", groups16, no_group("-1", "col.kcf")),
        group_case("past 65535", "65536", groups16, no_group("65536", "col.kcf")),
        group_case("far past 65535", "99999999999999999999", groups16,
                   no_group("99999999999999999999", "col.kcf")),
        group_case("a number and more", "1x", groups16, no_group("1x", "col.kcf")),
        group_case("a sign", "+1", groups16, no_group("+1", "col.kcf")),
        group_case("empty", "", groups16, no_group("", "col.kcf")),
        group_case("a skipped group cut short is a read error", "2",
                   kcf_header(24, 16, 3) + rgb_bytes(nth_colors(0, 20)),
                   message("``col.kcf'' read error!")),
        group_case("headerless, a skipped group cut short", "9", headerless.substr(0, 100),
                   message("``col.kcf'' read error!")),
        group_case("the chosen group cut short", "2",
                   kcf_header(24, 16, 3) + rgb_bytes(nth_colors(0, 40)),
                   message("``col.kcf'' read error!")),
        group_case("a bad word is found before the file is read", "x", "",
                   no_group("x", "col.kcf")),
        {"a bad word with no colour file", {"-g", "x", "probe.cel"}, "", "", no_group("x", "col.kcf"),
         255},
        {"a missing group of standard input", {"-c", "-", "-g", "3", "probe.cel"}, groups16, "",
         no_group("3", "*stdin*"), 255},
    }, {{"probe.cel", probe_cel({0})}});
}

TEST(PixspillColorFile, VerboseNamesTheGroup)
{
    const std::string groups16 = kcf_header(24, 16, 3) + rgb_bytes(nth_colors(0, 48));
    // The palette group line needs only a valid number, so it is written for 3, which the file
    // lacks, but not for 1x. Neither failure gets as far as the cell file line.
    run_cases({
        {"the group used", {"-v", "-g", "2", "probe.cel"}, "",
         probe_output(nth_colors(32, 16), {nth_color(32)}),
         "color file: col.kcf\npalette group: 2\ncell file: probe.cel\n", 0},
        {"a missing group", {"-v", "-g", "3", "probe.cel"}, "", "",
         "color file: col.kcf\npalette group: 3\n" +
             message("no palette group 3 in ``col.kcf''!"),
         255},
        {"a bad word", {"-v", "-g", "1x", "probe.cel"}, "", "",
         "color file: col.kcf\n" + message("no palette group 1x in ``col.kcf''!"), 255},
    }, {{"probe.cel", probe_cel({0})}, {"col.kcf", groups16}});
}

}  // namespace
