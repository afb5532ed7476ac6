// Text output (P3): whole pixels per line, a line ends once it reaches 58 characters, and the
// lines run on across rows and from margin pixels into cell pixels.
#include <gtest/gtest.h>

#include <sstream>

#include "pixspill_fixtures.h"

using namespace spill;

namespace {

// Pixel texts of 6, 12, 9 and 10 characters with their trailing space.
const std::vector<Color> text_colors = {{0, 0, 0}, {255, 255, 255}, {10, 20, 30}, {0, 255, 255}};

// A run of -a on a.cel, whose picture of width x height has these pixel lines.
Case text_case(const char* what, const std::string& cel, long width, long height,
               const std::string& lines)
{
    // The lines are all that follows the header, final newline included; text_colors must also be
    // the colour file given to run_cases, as the header is built from it.
    return cell_case(what, {"-a"}, cel, ppm_head("P3", text_colors, width, height) + lines, "", 0);
}

TEST(PixspillText, LineWrapping)
{
    const std::string white = "255 255 255";
    const std::string black = "0 0 0";
    // The count that must reach 58 includes each pixel's trailing space, which the newline then
    // replaces. Eight blacks count 48; "0 255 255 " adds 10 and ends the line at 58, while "10 20
    // 30 " adds 9 and leaves it open at 57. White's 12 on top of that 57 gives 69, or 68 once the
    // space is gone, which is the longest line possible with these colours.
    run_cases({
        text_case("white: 5 pixels on a line of 59",
                  cel_header(8, 10, 1, 0, 0) + std::string(10, '\x01'), 10, 1,
                  repeat(white + " ", 4) + white + "\n" + repeat(white + " ", 4) + white + "\n"),
        text_case("black: 10 pixels on a line of 59",
                  cel_header(8, 20, 1, 0, 0) + std::string(20, '\0'), 20, 1,
                  repeat(black + " ", 9) + black + "\n" + repeat(black + " ", 9) + black + "\n"),
        text_case("partial last line, without its trailing space",
                  cel_header(8, 7, 1, 0, 0) + std::string(7, '\x01'), 7, 1,
                  repeat(white + " ", 4) + white + "\n" + white + " " + white + "\n"),
        text_case("one pixel", cel_header(8, 1, 1, 0, 0) + "\x02", 1, 1, "10 20 30\n"),
        text_case("rows do not end lines", cel_header(8, 3, 2, 0, 0) + std::string(6, '\0'), 3, 2,
                  repeat(black + " ", 5) + black + "\n"),
        text_case("margin pixels run on into cell pixels",
                  cel_header(8, 2, 2, 2, 1) + std::string(4, '\x01'), 4, 3,
                  repeat(black + " ", 6) + white + " " + white + "\n" + repeat(black + " ", 2) +
                      white + " " + white + "\n"),
        text_case("58 characters end the line",
                  cel_header(8, 10, 1, 0, 0) + indices8({0, 0, 0, 0, 0, 0, 0, 0, 3, 0}), 10, 1,
                  repeat(black + " ", 8) + "0 255 255\n" + black + "\n"),
        text_case("57 characters do not",
                  cel_header(8, 10, 1, 0, 0) + indices8({0, 0, 0, 0, 0, 0, 0, 0, 2, 0}), 10, 1,
                  repeat(black + " ", 8) + "10 20 30 " + black + "\n"),
        text_case("the longest line holds 68 characters",
                  cel_header(8, 11, 1, 0, 0) + indices8({0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0}), 11, 1,
                  repeat(black + " ", 8) + "10 20 30 " + white + "\n" + black + "\n"),
        text_case("no pixels, no lines", cel_header(8, 0, 5, 0, 0), 0, 5, ""),
        text_case("headerless 3 x 1", bytes({3, 0, 1, 0, 0x12, 0x30}), 3, 1,
                  white + " 10 20 30 0 255 255\n"),
    }, {{"col.kcf", kcf24(text_colors)}});
}

// The numbers of a P3 picture's pixel lines, each line checked against the wrapping rule.
std::string pixel_bytes_of_text(const std::string& lines)
{
    std::string pixels;
    std::istringstream in(lines);
    std::string line;
    // Looked at on the next pass, so a short line is an error only if another line follows it.
    bool last_was_short = false;
    while (std::getline(in, line)) {
        EXPECT_FALSE(last_was_short) << "only the last line may be short";
        EXPECT_LE(line.size(), 68u) << line;
        EXPECT_NE(line.back(), ' ') << line;
        // 57 is the limit of 58 less the trailing space that the newline replaced.
        last_was_short = line.size() < 57;
        std::istringstream numbers(line);
        int value = 0;
        int count = 0;
        while (numbers >> value) {
            // Values up to 255 become single bytes, the form in which P6 stores them, so the
            // result compares directly with raw output.
            pixels += static_cast<char>(value);
            ++count;
        }
        // Three numbers make a pixel; a remainder means that a line break split one.
        EXPECT_EQ(count % 3, 0) << "whole pixels only: " << line;
    }
    return pixels;
}

// Large pictures in text and raw form carry the same pixels.
TEST(PixspillText, CarriesThePixelsOfTheRawOutput)
{
    struct Case {
        const char* name;
        std::string cel;
        std::string size_line;
        size_t pixel_count;
    };
    // Each byte packs two pixels, the left one in the high half. At 301 pixels a row takes 151
    // bytes, and the low half of the last is padding that is often not 0, so using it as a pixel
    // would spoil the comparison.
    std::string rows;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 301; x += 2)
            rows += static_cast<char>((((x * y + x) % 4) << 4) | ((x + y) % 4));
    // Sizes include the offsets: 301 + 7 by 40 + 3 is 308 x 43. In the second case 65000 + 600 is
    // 65600, which a 16-bit width would turn into 64.
    const std::vector<Case> cases = {
        {"mixed colours with offsets", cel_header(4, 301, 40, 7, 3) + rows, "308 43\n",
         308u * 43},
        {"x offset + width above 65535",
         cel_header(8, 600, 1, 65000, 0) + std::string(300, '\x01') + std::string(300, '\x03'),
         "65600 1\n", 65600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("col.kcf", kcf24(text_colors));
        folder.write("a.cel", c.cel);
        const RunResult text = run_spill(folder, {"-a", "a.cel"});
        // Without an option the output is raw P6, the reference for the text.
        const RunResult raw = run_spill(folder, {"a.cel"});
        ASSERT_EQ(text.status, 0);
        ASSERT_EQ(raw.status, 0);
        // Both forms share everything after the two-character magic, so one string checks both
        // headers and 2 + head.size() is where the pixels start.
        const std::string head = "\n" + color_comments(text_colors) + c.size_line + "255\n";
        // Asserted because the substr calls below rely on the output being at least this long.
        ASSERT_EQ(text.out.substr(0, 2 + head.size()), "P3" + head);
        ASSERT_EQ(raw.out.substr(0, 2 + head.size()), "P6" + head);
        const std::string raw_pixels = raw.out.substr(2 + head.size());
        // Fixes the amount of data as well, since two outputs cut at the same pixel would still
        // match each other.
        EXPECT_EQ(raw_pixels.size(), 3 * c.pixel_count);
        EXPECT_TRUE(pixel_bytes_of_text(text.out.substr(2 + head.size())) == raw_pixels);
    }
}

}  // namespace
