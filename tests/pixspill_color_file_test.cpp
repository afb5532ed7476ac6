// Colour files as pixspill loads them: both layouts, every bit depth, the table's capacity and
// every way a colour file fails. A probe cell shows which colour each table entry got.
#include <gtest/gtest.h>

#include "pixspill_fixtures.h"

using namespace spill;

namespace {

// Builds colour files byte by byte, runs pixspill on them with a one-row cell and compares the
// whole PPM output. The output shows the table twice: the header's comment lines list the colours
// of one group, and the pixels show the entries the cell's indices pick out. Expected comments and
// pixels are therefore given separately. Black is what a table entry shows when the file gave it
// no colour, so it marks the entries that were not loaded.
const Color black{0, 0, 0};

// A headered 8-bit cell of one row holding the given indices.
std::string probe_cel(const std::vector<int>& indices)
{
    // The width is the number of indices and both offsets are zero, so output pixel n is exactly
    // the table entry named by indices[n], with no margin around it.
    return cel_header(8, static_cast<unsigned>(indices.size()), 1, 0, 0) + indices8(indices);
}

// The two lists may differ in length: comments follow the colours per group, pixels follow the
// probe cell.
std::string probe_output(const std::vector<Color>& comments, const std::vector<Color>& pixels)
{
    return ppm_head("P6", comments, static_cast<long>(pixels.size()), 1) + rgb_bytes(pixels);
}

// Headerless: 10 groups of 16 colours in the 12-bit packing. Red is the high and blue the low
// half of byte 0, green the low half of byte 1; byte 1's high half is set throughout and ignored.
std::string headerless_kcf()
{
    // The first four colours are written out by hand to pin the packing without a helper. For
    // example 0x84, 0x02 has red 8, blue 4 and green 2, and 0x00, 0xA5 has green 5 under a high
    // half that must not count.
    std::string file = bytes({0xF0, 0x0F, 0x0F, 0xF0, 0x84, 0x02, 0x00, 0xA5});
    // Black again, but with the ignored half set, so a reader that used it would show some other
    // colour.
    for (int c = 4; c < 16; ++c)
        file += bytes({0x00, 0xF0});
    // Red holds the group number and blue the place in the group, so a misplaced group shows up.
    // Entry 16 is group 1, colour 0, or (17, 255, 0); entry 159 is group 9, colour 15, or (153, 0,
    // 255).
    for (int g = 1; g < 10; ++g)
        for (int c = 0; c < 16; ++c)
            file += rgb12(g, 15 - c, c, 0xF);
    return file;
}

// Colour k of a file with many distinct colours.
Color nth_color(int k)
{
    // Red and green repeat after 256 colours but blue does not: colour 0 is (0, 255, 0) and colour
    // 256 is (0, 255, 85). A table that wrapped round and overwrote its start would therefore be
    // noticed. The whole colour repeats only after 768.
    return {k & 0xFF, 255 - (k & 0xFF), (k / 3) & 0xFF};
}

std::vector<Color> nth_colors(int from, int count)
{
    // The range is half open: from 0 with a count of 256 it ends at colour 255.
    std::vector<Color> colors;
    for (int k = from; k < from + count; ++k)
        colors.push_back(nth_color(k));
    return colors;
}

// A run on probe.cel with col.kcf of these bytes.
Case colors_case(const char* what, const std::string& file, const std::string& out,
                 const std::string& err, int status)
{
    // Each case brings its own col.kcf, which pixspill loads by default without -c. The probe.cel
    // it names comes from the files passed to run_cases for the whole table.
    return {what, {"probe.cel"}, "", out, err, status, {{"col.kcf", file}}};
}

TEST(PixspillColorFile, HeaderlessLayoutIsTenGroupsOfSixteenTwelveBitColours)
{
    TempFolder folder;
    const std::string file = headerless_kcf();
    // Ten groups of 16 colours at 2 bytes each. A wrong length would make the run test something
    // else, so the test stops here.
    ASSERT_EQ(file.size(), 320u);
    folder.write("col.kcf", file);
    // Indices 0 to 4 and 16 check the first group and the step to the second, 159 is the last
    // entry loaded, and 160 and 255 lie past it and must be black.
    folder.write("probe.cel", probe_cel({0, 1, 2, 3, 4, 16, 159, 160, 255}));

    // A 4-bit value is widened by multiplying by 17, so 15 becomes 255 and 8 becomes 136. The
    // bytes 0x84, 0x02 thus give (136, 34, 68).
    std::vector<Color> group0 = {{255, 255, 0}, {0, 0, 255}, {136, 34, 68}, {0, 85, 0}};
    // Entries 4 to 15 are black in the file as well, and each still gets its comment line.
    group0.resize(16, black);
    // 160 entries are loaded but only one group's worth of comment lines is written.
    expect_run(run_spill(folder, {"probe.cel"}),
               probe_output(group0, {group0[0], group0[1], group0[2], group0[3], black,
                                     {17, 255, 0}, {153, 0, 255}, black, black}),
               "", 0);
}

TEST(PixspillColorFile, HeaderedLayouts)
{
    // Two colours of 2 bytes each: red 15 with green 15, then blue 15 alone. The second colour's
    // ignored half is set.
    const std::string packed = bytes({0xF0, 0x0F, 0x0F, 0xF0});
    const std::vector<Color> packed_colors = {{255, 255, 0}, {0, 0, 255}};
    const std::vector<Color> four = {{1, 2, 3}, {40, 50, 60}, {255, 128, 0}, {7, 8, 9}};
    // The number of comment lines is the colours per group, whatever the number of groups, while
    // the pixels reach all groups. Two groups of two thus give two comments but four coloured
    // pixels. With no groups there are still three comments, all black. The reserved-bytes case
    // fills bytes 6, 7 and the last 20 of the 32-byte header with junk.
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
        // The same four bytes serve at each depth, so the bit count only selects the layout and
        // does not change the size of a colour. Here 0x5A, 0x03 is red 5, blue 10, green 3, or
        // (85, 51, 170), and 0x00, 0xFC is green 12, or (0, 204, 0).
        folder.write("col.kcf", kcf_header(bits, 2, 1) + bytes({0x5A, 0x03, 0x00, 0xFC}));
        folder.write("probe.cel", probe_cel({0, 1}));
        const std::vector<Color> colors = {{85, 51, 170}, {0, 204, 0}};
        expect_run(run_spill(folder, {"probe.cel"}), probe_output(colors, colors), "", 0);
    }
}

TEST(PixspillColorFile, FailuresAreReadErrorsWithNothingOnStandardOutput)
{
    // 48 bytes are more than the single colour these headers announce can need, so the cases using
    // them fail for the mark or the depth and not for missing data.
    const std::string colors = std::string(3 * 16, '\x11');
    const std::string read_error = message("``col.kcf'' read error!");
    // The short files stop just before a boundary: 31 of the 32 bytes of a headerless group or of
    // a header, 11 of the 12 bytes for two groups of two 24-bit colours, 5 of the 6 for three
    // packed ones. A depth of 0 is refused even when there are no colours to decode.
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
    // The name given with -c replaces the default, and the message quotes it as given.
    expect_run(run_spill(folder, {"-c", "other.kcf", "none.cel"}), "",
               message("``other.kcf'' open error!"), 255);
    // With -v the name is reported before the open is tried, so that line comes ahead of the error
    // on the same stream.
    expect_run(run_spill(folder, {"-v", "-c", "dir/x.kcf", "none.cel"}), "",
               "color file: dir/x.kcf\n" + message("``dir/x.kcf'' open error!"), 255);
}

// The table holds 256 entries; colours past them are neither stored nor needed.
TEST(PixspillColorFile, TableHoldsTheFirst256Colours)
{
    // Entry 17 lies in the second group when groups hold 16, which shows that groups are stored
    // one after another; 254 and 255 check the end of the table.
    const std::vector<Color> probed = {nth_color(0), nth_color(1), nth_color(17), nth_color(254),
                                       nth_color(255)};
    // Twenty groups of 16 announce 320 colours, but sixteen groups already fill the table, so a
    // file that ends there still loads. Comment lines number 16 in those cases and 256 in the
    // others, even where a group claims 300.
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
    // Of the 1000 colours announced 256 would fit, and the file holds 255, a single colour too
    // few.
    folder.write("col.kcf", kcf_header(24, 1000, 1) + rgb_bytes(nth_colors(0, 255)));
    folder.write("probe.cel", probe_cel({0}));
    expect_run(run_spill(folder, {"probe.cel"}), "", message("``col.kcf'' read error!"), 255);
}

TEST(PixspillColorFile, CommentLinesStopAt256)
{
    TempFolder folder;
    // With no groups there are no colour bytes to read and the table stays black. The 65535
    // colours per group then act only on the comment lines, which must end at the table's size.
    folder.write("col.kcf", kcf_header(24, 65535, 0));
    folder.write("probe.cel", probe_cel({0}));
    expect_run(run_spill(folder, {"probe.cel"}),
               probe_output(std::vector<Color>(256, black), {black}), "", 0);
}

}  // namespace
