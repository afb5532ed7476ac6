// pixspill on hostile input and failing output: truncated files at every length, headers that
// claim the largest sizes over a few bytes, and a standard output that is full or gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostile_support.h"
#include "pixspill_fixtures.h"

namespace {

using hostile::run_bounded;
using spill::message;

// Sixteen colours whose text forms differ in length, so text lines break at varied places.
const std::vector<Color> colors = {
    {0, 0, 0},      {255, 255, 255}, {1, 2, 3},     {100, 200, 50}, {9, 99, 199}, {12, 0, 255},
    {7, 7, 7},      {128, 64, 32},   {250, 5, 60},  {33, 44, 55},   {0, 1, 0},    {200, 200, 200},
    {17, 170, 255}, {64, 0, 64},     {5, 250, 125}, {99, 9, 9},
};

// Rows of indices (0..15, or up to 255 with 8 bits) as a cell stores them.
std::string pack_rows(int bits, const std::vector<std::vector<int>>& rows)
{
    std::string packed;
    for (const std::vector<int>& row : rows)
        packed += bits == 8 ? indices8(row) : indices4(row);
    return packed;
}

Color color_of(int index)
{
    return index < static_cast<int>(colors.size()) ? colors[static_cast<size_t>(index)]
                                                   : Color{0, 0, 0};
}

// The PPM header that pixspill writes with the sixteen colours loaded.
std::string ppm_header(bool raw, long width, long height)
{
    return spill::ppm_head(raw ? "P6" : "P3", colors, width, height);
}

// Pixels of a picture in an output form ("-b", "-t" or "-a"), each a colour and its alpha:
// raw RGB, RGBA, or text lines that end once they reach 58 characters, of which a cut-short
// picture keeps the finished ones.
std::string color_pixel_data(const std::string& form, const std::vector<std::pair<Color, int>>& pixels,
                             bool finished)
{
    std::string data;
    std::string line;
    for (const auto& p : pixels) {
        const Color c = p.first;
        if (form != "-a") {
            data += rgb_bytes({c}) + (form == "-t" ? bytes({p.second}) : "");
            continue;
        }
        line += std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                std::to_string(c.blue) + " ";
        if (line.size() >= 58) {
            line.back() = '\n';
            data += line;
            line.clear();
        }
    }
    if (finished && !line.empty()) {
        line.back() = '\n';
        data += line;
    }
    return data;
}

// Pixel data for a stream of indices: raw bytes, or text lines.
std::string pixel_data(bool raw, const std::vector<int>& indices, bool finished)
{
    std::vector<std::pair<Color, int>> pixels;
    for (const int index : indices)
        pixels.emplace_back(color_of(index), 255);
    return color_pixel_data(raw ? "-b" : "-a", pixels, finished);
}

struct CelFixture {
    const char* name;
    std::string header;  // empty for the headerless layout's four bytes, which are in rows
    int bits;
    long x_offset, y_offset;
    std::vector<std::vector<int>> rows;
};

std::vector<CelFixture> cel_fixtures()
{
    const std::vector<std::vector<int>> four_bit = {
        {1, 2, 3, 4, 5}, {15, 14, 13, 12, 11}, {0, 8, 0, 8, 0}};
    const std::vector<std::vector<int>> eight_bit = {
        {1, 12, 200, 3}, {255, 0, 7, 9}, {4, 4, 4, 4}};
    return {
        {"headerless 4-bit", le16(5) + le16(3), 4, 0, 0, four_bit},
        {"headered 4-bit at (2, 1)", cel_header(4, 5, 3, 2, 1), 4, 2, 1, four_bit},
        {"headered 8-bit at (1, 2)", cel_header(8, 4, 3, 1, 2), 8, 1, 2, eight_bit},
    };
}

// Every length of a valid cell, in both output forms: too short for the header ends in the
// header's messages with nothing written; a header with part of its rows writes the PPM
// header, then, once the first row has arrived, the margin and the whole rows, then the read
// message; the whole cell converts.
TEST(PixspillHostile, EveryPrefixOfACellEndsAsItsBytesAllow)
{
    TempFolder folder;
    folder.write("pal.kcf", kcf24(colors));
    for (const CelFixture& f : cel_fixtures()) {
        const long width = static_cast<long>(f.rows[0].size());
        const long height = static_cast<long>(f.rows.size());
        const std::string file = f.header + pack_rows(f.bits, f.rows);
        const size_t header_size = f.header.size();
        const size_t row_bytes = static_cast<size_t>((f.bits * width + 7) / 8);
        for (const bool raw : {true, false}) {
            // Indices in output order after k whole rows: top margin (written once the first
            // row is in), then left margin and row.
            auto indices_after = [&](long k) {
                const long margin = k > 0 ? f.y_offset * (f.x_offset + width) : 0;
                std::vector<int> indices(static_cast<size_t>(margin), 0);
                for (long y = 0; y < k; ++y) {
                    indices.insert(indices.end(), static_cast<size_t>(f.x_offset), 0);
                    const std::vector<int>& row = f.rows[static_cast<size_t>(y)];
                    indices.insert(indices.end(), row.begin(), row.end());
                }
                return indices;
            };
            for (size_t length = 0; length <= file.size(); ++length) {
                SCOPED_TRACE(std::string(f.name) + (raw ? " P6" : " P3") + ", " +
                             std::to_string(length) + " bytes");
                folder.write("in.cel", file.substr(0, length));
                const RunResult r =
                    run_program(PIXSPILL_PATH, {raw ? "-b" : "-a", "-c", "pal.kcf", "in.cel"},
                                folder.path);
                const std::string convert = message("``in.cel'' convert error!");
                if (length < 4) {
                    EXPECT_SAME_BYTES(r.out, "");
                    EXPECT_EQ(r.err, message("cell header error!") + convert);
                    EXPECT_EQ(r.status, 255);
                    continue;
                }
                if (length < header_size) {
                    EXPECT_SAME_BYTES(r.out, "");
                    EXPECT_EQ(r.err, convert);
                    EXPECT_EQ(r.status, 255);
                    continue;
                }
                const long whole = static_cast<long>((length - header_size) / row_bytes);
                const long k = whole < height ? whole : height;
                const bool done = length == file.size();
                EXPECT_SAME_BYTES(r.out, ppm_header(raw, f.x_offset + width, f.y_offset + height) +
                                             pixel_data(raw, indices_after(k), done));
                EXPECT_EQ(r.err, done ? "" : message("pixel read error!") + convert);
                EXPECT_EQ(r.status, done ? 0 : 255);
            }
        }
    }
}


// Every length of a 32-bit cell at (1, 2), in the three output forms, as for palette cells.
TEST(PixspillHostile, EveryPrefixOfA32BitCellEndsAsItsBytesAllow)
{
    const long width = 5;
    const long height = 3;
    const long x_offset = 1;
    const long y_offset = 2;
    std::vector<std::vector<std::pair<Color, int>>> rows(height);
    std::string file = cel_header(32, width, height, x_offset, y_offset, 33);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            const Color c = colors[static_cast<size_t>((x + 5 * y) % 16)];
            const int alpha = static_cast<int>(x * 60 + y);
            rows[static_cast<size_t>(y)].push_back({c, alpha});
            file += bgra(c, alpha);
        }
    const std::pair<Color, int> margin{{0, 0, 0}, 0};
    TempFolder folder;
    folder.write("pal.kcf", kcf24(colors));
    for (const std::string form : {"-b", "-a", "-t"}) {
        for (size_t length = 0; length <= file.size(); ++length) {
            SCOPED_TRACE(form + ", " + std::to_string(length) + " bytes");
            folder.write("in.cel", file.substr(0, length));
            const RunResult r = run_program(PIXSPILL_PATH, {form, "-c", "pal.kcf", "in.cel"}, folder.path);
            const std::string convert = message("``in.cel'' convert error!");
            if (length < 32) {
                EXPECT_SAME_BYTES(r.out, "");
                EXPECT_EQ(r.err, (length < 4 ? message("cell header error!") : "") + convert);
                EXPECT_EQ(r.status, 255);
                continue;
            }
            const long k = std::min<long>(static_cast<long>(length - 32) / (4 * width), height);
            std::vector<std::pair<Color, int>> pixels;
            if (k > 0)
                pixels.assign(static_cast<size_t>(y_offset * (x_offset + width)), margin);
            for (long y = 0; y < k; ++y) {
                pixels.insert(pixels.end(), static_cast<size_t>(x_offset), margin);
                pixels.insert(pixels.end(), rows[static_cast<size_t>(y)].begin(),
                              rows[static_cast<size_t>(y)].end());
            }
            const bool done = length == file.size();
            const std::string head =
                form == "-t" ? "P7\nWIDTH 6\nHEIGHT 5\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
                             : (form == "-a" ? "P3" : "P6") + std::string("\n6 5\n255\n");
            EXPECT_SAME_BYTES(r.out, head + color_pixel_data(form, pixels, done));
            EXPECT_EQ(r.err, done ? "" : message("pixel read error!") + convert);
            EXPECT_EQ(r.status, done ? 0 : 255);
        }
    }
}

// The widest 32-bit cell in every output form: each row is read within the 4 x 65535 bytes
// it holds (the sanitizer build, which CI runs, sees a read past them), and every pixel of it
// is written, the last raw block's too.
TEST(PixspillHostile, ColourCellsOf65535PixelsRenderWhole)
{
    const long width = 65535;
    std::string cell = cel_header(32, width, 2, 0, 0, 33);
    std::vector<std::pair<Color, int>> pixels;
    for (long y = 0; y < 2; ++y) {
        for (long x = 0; x < width; ++x) {
            const Color c{static_cast<int>(x & 0xFF), static_cast<int>(x >> 8),
                          static_cast<int>((x * 7 + y) & 0xFF)};
            const int alpha = static_cast<int>((x * 3 + y) & 0xFF);
            cell += bgra(c, alpha);
            pixels.emplace_back(c, alpha);
        }
    }
    TempFolder folder;
    folder.write("wide.cel", cell);
    for (const std::string form : {"-b", "-t", "-a"}) {
        SCOPED_TRACE(form);
        const std::string head =
            form == "-t" ? spill::pam_head({}, width, 2)
                         : spill::ppm_head(form == "-a" ? "P3" : "P6", {}, width, 2);
        expect_run(run_program(PIXSPILL_PATH, {form, "wide.cel"}, folder.path),
                   head + color_pixel_data(form, pixels, true), "", 0);
    }
}

// Every length of a valid colour file short of its end fails before the cell is opened.
TEST(PixspillHostile, EveryPrefixOfAColourFileIsAReadError)
{
    std::string headerless;
    for (int i = 0; i < 160; ++i)
        headerless += rgb12(i % 16, (i * 5) % 16, 15 - i % 16);
    std::string rgb12_file = kcf_header(12, 4, 3);
    for (int i = 0; i < 12; ++i)
        rgb12_file += rgb12(i, i, 15 - i);
    const struct {
        const char* name;
        std::string file;
    } cases[] = {{"headerless", headerless}, {"headered 12-bit, 3 groups", rgb12_file},
                 {"headered 24-bit", kcf24(colors)}};

    TempFolder folder;
    folder.write("in.cel", cel_header(8, 1, 1, 0, 0) + bytes({1}));
    for (const auto& c : cases) {
        for (size_t length = 0; length <= c.file.size(); ++length) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(length) + " bytes");
            folder.write("pal.kcf", c.file.substr(0, length));
            const RunResult r = run_program(PIXSPILL_PATH, {"-c", "pal.kcf", "in.cel"}, folder.path);
            if (length == c.file.size()) {
                EXPECT_EQ(r.err, "");
                EXPECT_EQ(r.status, 0);
                continue;
            }
            EXPECT_SAME_BYTES(r.out, "");
            EXPECT_EQ(r.err, message("``pal.kcf'' read error!"));
            EXPECT_EQ(r.status, 255);
        }
    }
}

// Headers that claim the largest sizes over a few bytes: the claim is found out at the first
// read that comes up short, right after the PPM header (the top margin waits for the first
// row), in fixed memory.
TEST(PixspillHostile, HugeClaimsFailPromptlyInFixedMemory)
{
    const std::string pixel_read = message("pixel read error!") + message("``in.cel'' convert error!");
    const std::string zero_pixel = bytes({colors[0].red, colors[0].green, colors[0].blue});
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string cel;
        std::string out;
    } cases[] = {
        {"headerless 65535 x 65535", {}, le16(65535) + le16(65535) + "abc",
         ppm_header(true, 65535, 65535)},
        {"8-bit 65535 x 65535", {}, cel_header(8, 65535, 65535, 0, 0) + "abc",
         ppm_header(true, 65535, 65535)},
        {"4-bit 65535 x 65535 at x 65535", {}, cel_header(4, 65535, 65535, 65535, 0) + "abc",
         ppm_header(true, 131070, 65535)},
        {"offsets 65535, ignored", {"-i"}, cel_header(8, 65535, 65535, 65535, 65535) + "abc",
         ppm_header(true, 65535, 65535)},
        {"offsets 65535 over a missing first row", {},
         cel_header(8, 65535, 65535, 65535, 65535) + "abc", ppm_header(true, 131070, 131070)},
        {"offsets 65535 as text", {"-a"}, cel_header(8, 65535, 65535, 65535, 65535) + "abc",
         ppm_header(false, 131070, 131070)},
        {"y 65535 over a column", {}, cel_header(8, 1, 65535, 0, 65535) + "",
         ppm_header(true, 1, 131070)},
        {"32-bit 65535 x 65535", {}, cel_header(32, 65535, 65535, 0, 0, 33) + "abc",
         "P6\n65535 65535\n255\n"},
        {"32-bit, mark 32, offsets 65535", {}, cel_header(32, 65535, 65535, 65535, 65535) + "abc",
         "P6\n131070 131070\n255\n"},
        {"32-bit as PAM", {"-t"}, cel_header(32, 65535, 65535, 65535, 65535, 33) + "abc",
         "P7\nWIDTH 131070\nHEIGHT 131070\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"},
        {"x 65535, y 1: the margin row once the first row is in", {},
         cel_header(8, 1, 65535, 65535, 1) + bytes({0}) + "",
         ppm_header(true, 65536, 65536) + repeat(zero_pixel, 65536 + 65535 + 1)},
    };
    TempFolder folder;
    folder.write("pal.kcf", kcf24(colors));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("in.cel", c.cel);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-c", "pal.kcf", "in.cel"});
        const RunResult r = run_bounded(PIXSPILL_PATH, args, folder.path);
        EXPECT_TRUE(r.out == c.out) << "output of " << r.out.size() << " bytes, not "
                                    << c.out.size();
        EXPECT_EQ(r.err, pixel_read);
        EXPECT_EQ(r.status, 255);
    }
}

// Colour files that claim up to 65535 groups of 256 or 65535 colours: the table holds 256
// entries, so one whole group of 256 fills it and the rest is not read; less fails at once.
TEST(PixspillHostile, ColourFilesFailPromptlyInFixedMemory)
{
    std::string group;
    for (int i = 0; i < 256; ++i)
        group += bytes({i, 255 - i, i / 2});
    const struct {
        const char* name;
        std::string kcf;
        int status;
    } cases[] = {
        {"256 x 65535, a few colours", kcf_header(24, 256, 65535) + group.substr(0, 30), 255},
        {"256 x 65535, one group", kcf_header(24, 256, 65535) + group, 0},
        {"65535 x 65535, a few colours", kcf_header(24, 65535, 65535) + group.substr(0, 30), 255},
        {"65535 x 65535 in 12 bits, a few", kcf_header(12, 65535, 65535) + group.substr(0, 30),
         255},
    };
    TempFolder folder;
    folder.write("in.cel", cel_header(8, 2, 1, 0, 0) + bytes({255, 1}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("pal.kcf", c.kcf);
        const RunResult r = run_bounded(PIXSPILL_PATH, {"-c", "pal.kcf", "in.cel"}, folder.path);
        EXPECT_EQ(r.status, c.status);
        if (c.status == 0) {
            // The picture ends with entries 255 and 1 of the one group.
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out.substr(r.out.size() - 6), bytes({255, 0, 127, 1, 254, 0}));
        } else {
            EXPECT_SAME_BYTES(r.out, "");
            EXPECT_EQ(r.err, message("``pal.kcf'' read error!"));
        }
    }
}

// A group far into a file that claims 65535 groups of 65535 colours: the groups before it are
// read a buffer at a time, so a short file fails at its end.
TEST(PixspillHostile, AFarGroupOfAShortColourFileFailsPromptly)
{
    TempFolder folder;
    folder.write("in.cel", cel_header(8, 1, 1, 0, 0) + bytes({1}));
    folder.write("pal.kcf", kcf_header(24, 65535, 65535) + std::string(3000, '\x11'));
    const RunResult r =
        run_bounded(PIXSPILL_PATH, {"-g", "65534", "-c", "pal.kcf", "in.cel"}, folder.path);
    EXPECT_SAME_BYTES(r.out, "");
    EXPECT_EQ(r.err, message("``pal.kcf'' read error!"));
    EXPECT_EQ(r.status, 255);
}

struct OutputCase {
    const char* name;
    std::vector<std::string> options;
    std::string cel;
};

std::vector<OutputCase> output_cases()
{
    return {
        {"P6, small", {"-b"}, cel_header(8, 2, 2, 1, 1) + bytes({1, 2, 3, 4})},
        {"P6, a long row", {"-b"}, cel_header(8, 50000, 1, 0, 0) + std::string(50000, '\x03')},
        {"P6, 4-bit rows", {"-b"}, cel_header(4, 999, 300, 0, 0) + std::string(500 * 300, '\x12')},
        {"P6, a wide top margin", {"-b"}, cel_header(8, 1, 1, 3000, 2) + bytes({1})},
        {"P3, small", {"-a"}, cel_header(8, 2, 2, 1, 1) + bytes({1, 2, 3, 4})},
        {"P3, many lines", {"-a"}, cel_header(8, 2000, 10, 0, 0) + std::string(20000, '\x01')},
    };
}

// A write message, if the failing write was one the conversion could see, then the convert
// message: never status 0.
void expect_write_failure(const RunResult& r)
{
    const std::string convert = message("``in.cel'' convert error!");
    const std::vector<std::string> allowed = {
        convert, message("pixel write error!") + convert, message("xofs pixel write error!") + convert,
        message("yofs pixel write error!") + convert};
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), r.err), allowed.end()) << r.err;
    EXPECT_EQ(r.status, 255);
}

TEST(PixspillHostile, FullDiskEndsWithStatus255AndAMessage)
{
    PIX_NEEDS_POSIX("a device that is always full (/dev/full)");
    TempFolder folder;
    folder.write("pal.kcf", kcf24(colors));
    for (const OutputCase& c : output_cases()) {
        SCOPED_TRACE(c.name);
        folder.write("in.cel", c.cel);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-c", "pal.kcf", "in.cel"});
        RunOptions options;
        options.stdout_path = "/dev/full";
        expect_write_failure(run_program(PIXSPILL_PATH, args, folder.path, options));
    }
}

// A pipe whose reader has gone: ended by SIGPIPE as filters are, or, where SIGPIPE is ignored,
// the write failure is reported; never status 0.
TEST(PixspillHostile, ClosedPipeNeverEndsInSuccess)
{
    TempFolder folder;
    folder.write("pal.kcf", kcf24(colors));
    RunOptions options;
    options.close_stdout_reader = true;
    for (const OutputCase& c : output_cases()) {
        SCOPED_TRACE(c.name);
        folder.write("in.cel", c.cel);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-c", "pal.kcf", "in.cel"});
        const RunResult ended = run_program(PIXSPILL_PATH, args, folder.path, options);
        // Windows has no SIGPIPE: the write fails, as where the signal is ignored.
        if (!posix_system) {
            expect_write_failure(ended);
            continue;
        }
        EXPECT_EQ(ended.status, 128 + 13);
        EXPECT_EQ(ended.err, "");

        std::string command = "trap '' PIPE; exec '" + std::string(PIXSPILL_PATH) + "'";
        for (const std::string& a : args)
            command += " " + a;
        expect_write_failure(run_program("/bin/sh", {"-c", command}, folder.path, options));
    }
}

}  // namespace
