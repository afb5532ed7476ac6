// pixfold on hostile input and failing output: truncated files at every length, headers that
// claim the largest sizes over a few bytes, a standard output that is full or gone, and the
// -k colour file, which a failed conversion never creates or empties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "hostile_support.h"
#include "pixfold_fixtures.h"

namespace {

using fold::message;
using hostile::run_bounded;

const std::string kept_before = "colours kept from before";

// A 3 x 2 picture whose rows each end in a 0 sample, so a text row cut inside its last sample
// cannot read as another colour. With the hints for black and white its indices are
// 0 1 2 / 3 0 4 and the table that results holds five colours.
const std::vector<std::vector<Color>> picture = {
    {{0, 0, 0}, {255, 255, 255}, {200, 10, 0}},
    {{10, 20, 30}, {0, 0, 0}, {255, 0, 0}},
};
const std::string cel_rows = bytes({0, 1, 2, 3, 0, 4});
const std::string kept_colors = kcf_header(24, 5, 1) + bytes({0, 0, 0, 255, 255, 255, 200, 10, 0,
                                                              10, 20, 30, 255, 0, 0});
const std::string hints = "# color:0 0 0 0\n# color:1 255 255 255\n";

struct PpmFixture {
    std::string name;
    std::string file;
    size_t header_read_from;       // shortest length whose header reads: maxval's first digit in
    std::vector<size_t> row_done;  // shortest length that holds each row whole
};

// The picture as P6 or P3, with one- or two-byte samples (maxval 255 or 65535).
PpmFixture make_ppm(bool raw, int maxval)
{
    const int scale = maxval == 255 ? 1 : 257;
    PpmFixture f;
    f.name = std::string(raw ? "P6" : "P3") + (maxval == 255 ? " 8-bit" : " 16-bit");
    f.file = std::string(raw ? "P6" : "P3") + "\n" + hints + "3 2\n";
    f.header_read_from = f.file.size() + 1;
    f.file += std::to_string(maxval) + "\n";
    for (const std::vector<Color>& row : picture) {
        for (const Color& p : row) {
            for (const int v : {p.red * scale, p.green * scale, p.blue * scale}) {
                if (!raw) {
                    f.file += std::to_string(v) + " ";
                } else if (maxval == 255) {
                    f.file += bytes({v});
                } else {
                    f.file += bytes({v >> 8, v & 0xFF});
                }
            }
        }
        // A text row is whole with the blank after its last sample: until then that sample may
        // be cut short.
        f.row_done.push_back(f.file.size());
        if (!raw)
            f.file += "\n";
    }
    return f;
}

// The picture as PAM, RGB or RGB_ALPHA (its black pixels transparent, which the hint for black
// gives index 0 either way), with one- or two-byte samples.
PpmFixture make_pam(bool alpha, int maxval)
{
    const int scale = maxval == 255 ? 1 : 257;
    PpmFixture f;
    f.name = std::string(alpha ? "PAM RGB_ALPHA" : "PAM RGB") + (maxval == 255 ? " 8-bit" : " 16-bit");
    f.file = "P7\n" + hints + "WIDTH 3\nHEIGHT 2\nDEPTH " + (alpha ? "4" : "3") + "\nMAXVAL " +
             std::to_string(maxval) + "\nTUPLTYPE " + (alpha ? "RGB_ALPHA" : "RGB") + "\nENDHDR\n";
    f.header_read_from = f.file.size();
    for (const std::vector<Color>& row : picture) {
        for (const Color& p : row) {
            const bool black = p.red == 0 && p.green == 0 && p.blue == 0;
            std::vector<int> samples = {p.red * scale, p.green * scale, p.blue * scale};
            if (alpha)
                samples.push_back(black ? 0 : maxval);
            for (const int v : samples)
                f.file += maxval == 255 ? bytes({v}) : bytes({v >> 8, v & 0xFF});
        }
        f.row_done.push_back(f.file.size());
    }
    return f;
}

// Every length of a valid PPM, each layout: a header cut short is a header error; after it,
// the cell header and each whole row are written before the convert message; the whole file
// converts and only then is the -k file written.
TEST(PixfoldHostile, EveryPrefixOfAPpmEndsAsItsBytesAllow)
{
    TempFolder folder;
    for (const PpmFixture& f :
         {make_ppm(true, 255), make_ppm(true, 65535), make_ppm(false, 255), make_ppm(false, 65535),
          make_pam(false, 255), make_pam(true, 255), make_pam(true, 65535)}) {
        for (size_t length = 0; length <= f.file.size(); ++length) {
            SCOPED_TRACE(f.name + ", " + std::to_string(length) + " bytes");
            folder.write("in.ppm", f.file.substr(0, length));
            folder.write("keep.kcf", kept_before);
            const RunResult r = run_program(PIXFOLD_PATH, {"-k", "keep.kcf", "in.ppm"}, folder.path);
            if (length < f.header_read_from) {
                EXPECT_SAME_BYTES(r.out, "");
                EXPECT_EQ(r.err, message("``in.ppm'' ppm header read error!"));
                EXPECT_EQ(r.status, 255);
                EXPECT_SAME_BYTES(folder.read("keep.kcf"), kept_before);
                continue;
            }
            const size_t rows = static_cast<size_t>(
                std::count_if(f.row_done.begin(), f.row_done.end(),
                              [&](size_t done) { return done <= length; }));
            EXPECT_SAME_BYTES(r.out, cel_header(8, 3, 2, 0, 0) + cel_rows.substr(0, 3 * rows));
            if (rows == f.row_done.size()) {
                EXPECT_EQ(r.err, "");
                EXPECT_EQ(r.status, 0);
                EXPECT_SAME_BYTES(folder.read("keep.kcf"), kept_colors);
            } else {
                EXPECT_EQ(r.err, message("``in.ppm'' convert error!"));
                EXPECT_EQ(r.status, 255);
                EXPECT_SAME_BYTES(folder.read("keep.kcf"), kept_before);
            }
        }
    }
}

// The same lengths with -o at each depth: nothing reaches standard output before the whole
// picture is read, so a cut-off picture leaves it empty, and the whole one gives the cell (no
// edge of this picture is all transparent, so nothing is cut).
TEST(PixfoldHostile, EveryPrefixWithMinusOLeavesNothingOrTheWholeCell)
{
    std::string cel4 = cel_header(4, 3, 2, 0, 0);
    for (const std::vector<int>& row : {std::vector<int>{0, 1, 2}, std::vector<int>{3, 0, 4}})
        cel4 += indices4(row);
    TempFolder folder;
    for (const PpmFixture& f : {make_ppm(true, 255), make_ppm(false, 65535), make_pam(true, 255),
                                make_pam(true, 65535)}) {
        const bool alpha = f.name.find("ALPHA") != std::string::npos;
        std::string cel32 = cel_header(32, 3, 2, 0, 0, 33);
        for (const std::vector<Color>& row : picture)
            for (const Color& p : row) {
                const bool black = p.red == 0 && p.green == 0 && p.blue == 0;
                cel32 += bgra(p, alpha && black ? 0 : 255);
            }
        const struct {
            const char* name;
            std::vector<std::string> args;
            std::string cell;
        } depths[] = {
            {"-o", {"-o", "in.ppm"}, cel_header(8, 3, 2, 0, 0) + cel_rows},
            {"-o -d 4", {"-o", "-d", "4", "in.ppm"}, cel4},
            {"-o -d 32", {"-o", "-d", "32", "in.ppm"}, cel32},
        };
        for (const auto& depth : depths) {
            for (size_t length = 0; length <= f.file.size(); ++length) {
                SCOPED_TRACE(f.name + ", " + depth.name + ", " + std::to_string(length) + " bytes");
                folder.write("in.ppm", f.file.substr(0, length));
                const RunResult r = run_program(PIXFOLD_PATH, depth.args, folder.path);
                if (length >= f.row_done.back()) {
                    expect_run(r, depth.cell, "", 0);
                } else if (length < f.header_read_from) {
                    expect_run(r, "", message("``in.ppm'' ppm header read error!"), 255);
                } else {
                    expect_run(r, "", message("``in.ppm'' convert error!"), 255);
                }
            }
        }
    }
}

// Every length of a valid align colour file short of its end fails before the PPM is read.
TEST(PixfoldHostile, EveryPrefixOfAnAlignColourFileIsAReadError)
{
    std::string headerless;
    for (int i = 0; i < 160; ++i)
        headerless += rgb12(i % 16, i % 16, i / 16);
    std::string rgb24 = kcf_header(24, 5, 2);
    for (int i = 0; i < 10; ++i)
        rgb24 += bytes({i * 20, 255 - i, i});
    const struct {
        const char* name;
        std::string file;
    } cases[] = {{"headerless", headerless}, {"headered 24-bit, 2 groups", rgb24}};

    TempFolder folder;
    folder.write("in.ppm", "P6\n1 1\n255\n" + bytes({0, 0, 0}));
    for (const auto& c : cases) {
        for (size_t length = 0; length < c.file.size(); ++length) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(length) + " bytes");
            folder.write("align.kcf", c.file.substr(0, length));
            const RunResult r =
                run_program(PIXFOLD_PATH, {"-c", "align.kcf", "-k", "new.kcf", "in.ppm"}, folder.path);
            EXPECT_SAME_BYTES(r.out, "");
            EXPECT_EQ(r.err, message("``align.kcf'' read error!\n"));
            EXPECT_EQ(r.status, 255);
            EXPECT_FALSE(folder.exists("new.kcf"));
        }
    }
}

// Headers that claim 65535 x 65535 pixels over a few bytes: the cell header is written and the
// first row comes up short, in fixed memory.
TEST(PixfoldHostile, PpmsFailPromptlyInFixedMemory)
{
    const struct {
        const char* name;
        std::string ppm;
        unsigned height;
    } cases[] = {
        {"P6 8-bit", "P6\n65535 65535\n255\n" + std::string(100, '\x7f'), 65535},
        {"P6 16-bit", "P6\n65535 65535\n65535\n" + std::string(100, '\x7f'), 65535},
        {"P3", "P3\n65535 65535\n255\n1 2 3 4 5 6\n", 65535},
        {"P4", "P4\n65535 65535\n" + std::string(100, '\x7f'), 65535},
        {"PAM RGB_ALPHA 16-bit",
         "P7\nWIDTH 65535\nHEIGHT 65535\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n" +
             std::string(100, '\x7f'),
         65535},
        {"a row one pixel short", "P6\n65535 1\n255\n" + std::string(3 * 65534, '\x01'), 1},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("in.ppm", c.ppm);
        const RunResult r = run_bounded(PIXFOLD_PATH, {"in.ppm"}, folder.path);
        EXPECT_SAME_BYTES(r.out, cel_header(8, 65535, c.height, 0, 0));
        EXPECT_EQ(r.err, message("``in.ppm'' convert error!"));
        EXPECT_EQ(r.status, 255);
    }
}

// The same claims at 32 bits and with -o, whose temporary file gets no more than what arrived:
// standard output stays empty with -o, and holds the header alone without it.
TEST(PixfoldHostile, DepthsAndMinusOFailPromptlyInFixedMemory)
{
    const std::string p6 = "P6\n65535 65535\n255\n" + std::string(100, '\x7f');
    const std::string pam =
        "P7\nWIDTH 65535\nHEIGHT 65535\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" +
        std::string(1000, '\x7f');
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string ppm;
        std::string out;
    } cases[] = {
        {"-d 32", {"-d", "32", "in.ppm"}, p6, cel_header(32, 65535, 65535, 0, 0, 33)},
        {"-d 32 RGB_ALPHA", {"-d", "32", "in.ppm"}, pam, cel_header(32, 65535, 65535, 0, 0, 33)},
        {"-d 4", {"-d", "4", "in.ppm"}, p6, cel_header(4, 65535, 65535, 0, 0)},
        {"-o", {"-o", "in.ppm"}, p6, ""},
        {"-o -d 32", {"-o", "-d", "32", "in.ppm"}, pam, ""},
        {"-o -d 4", {"-o", "-d", "4", "in.ppm"}, pam, ""},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("in.ppm", c.ppm);
        const RunResult r = run_bounded(PIXFOLD_PATH, c.args, folder.path);
        expect_run(r, c.out, message("``in.ppm'' convert error!"), 255);
    }
}

// Rows of the widest width in text samples, each a sample of up to 5 digits: the row buffers
// hold three samples of every pixel of them.
TEST(PixfoldHostile, TextRowsOf65535PixelsConvertWhole)
{
    const long width = 65535;
    std::vector<int> indices;
    for (long x = 0; x < width; ++x)
        indices.push_back(static_cast<int>(x / 20000));
    indices.back() = 4;  // a colour of its own in the last pixel, (9, 9, 9)
    TempFolder folder;
    for (const int maxval : {255, 65535}) {
        SCOPED_TRACE(maxval);
        const int scale = maxval / 255;
        std::string row;
        for (long x = 0; x < width; ++x) {
            const int k = indices[static_cast<size_t>(x)];
            const int v = (k == 4 ? 9 : 50 * k) * scale;
            row += std::to_string(v) + " " + std::to_string(v) + " " + std::to_string(v) + "\n";
        }
        folder.write("wide.ppm", "P3\n65535 2\n" + std::to_string(maxval) + "\n" + row + row);
        std::string cell = cel_header(8, 65535, 2, 0, 0);
        for (int y = 0; y < 2; ++y)
            for (const int k : indices)
                cell.push_back(static_cast<char>(k));
        const RunResult r = run_program(PIXFOLD_PATH, {"wide.ppm"}, folder.path);
        EXPECT_SAME_BYTES(r.out, cell);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

// 256 colours that a hash of the key 1 << 24 | red << 16 | green << 8 | blue, multiplied by
// 2654435761 and cut to its top 12 bits, puts all in one slot: under a key fixed like that,
// every lookup of the last of them probes all 256 entries.
std::vector<Color> colliding_colors()
{
    std::vector<Color> colors;
    for (uint32_t c = 0; colors.size() < 256; ++c)
        if ((((1u << 24 | c) * 2654435761u) >> 20) == 0)
            colors.push_back({static_cast<int>(c >> 16), static_cast<int>(c >> 8 & 0xFF),
                              static_cast<int>(c & 0xFF)});
    return colors;
}

// A picture of those colours folds as promptly as any: the lookup's key is drawn anew in each
// run, so no chosen colours share a slot. 8000 x 8001 pixels (190 MB, streamed through a pipe):
// the first row brings the 256 colours in, every other pixel is one of the last two. Under a
// fixed key this takes over 10 s; under a random one well under a second.
TEST(PixfoldHostile, CollidingColoursFoldPromptly)
{
    PIX_NEEDS_POSIX("a POSIX shell and its tools");
    const std::vector<Color> colors = colliding_colors();
    const long width = 8000;
    std::string pair = rgb_bytes({colors[254], colors[255]});
    std::string first_row = rgb_bytes(colors) + repeat(pair, (width - 256) / 2);
    TempFolder folder;
    folder.write("head.ppm", "P6\n8000 8001\n255\n" + first_row);
    folder.write("rows.ppm", repeat(pair, width / 2 * 100));  // 100 rows, sent 80 times
    const RunResult r = run_bounded(
        "/bin/sh",
        {"-c",
         "{ cat head.ppm; i=0; while [ $i -lt 80 ]; do cat rows.ppm; i=$((i + 1)); done; } | "
         "\"$0\" -k colors.kcf > /dev/null",
         PIXFOLD_PATH},
        folder.path);
    expect_run(r, "", "", 0);
    EXPECT_SAME_BYTES(folder.read("colors.kcf"), kcf24(colors));
}

// Align colour files that claim 65535 groups of 256 or 65535 colours over a few bytes.
TEST(PixfoldHostile, AlignColourFilesFailPromptlyInFixedMemory)
{
    const struct {
        const char* name;
        std::string kcf;
    } cases[] = {
        {"256 x 65535", kcf_header(24, 256, 65535) + std::string(30, '\x10')},
        {"65535 x 65535", kcf_header(24, 65535, 65535) + std::string(30, '\x10')},
        {"65535 x 65535 in 12 bits", kcf_header(12, 65535, 65535) + std::string(30, '\x10')},
    };
    TempFolder folder;
    folder.write("in.ppm", "P6\n1 1\n255\n" + bytes({0, 0, 0}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("align.kcf", c.kcf);
        const RunResult r = run_bounded(PIXFOLD_PATH, {"-c", "align.kcf", "in.ppm"}, folder.path);
        EXPECT_SAME_BYTES(r.out, "");
        EXPECT_EQ(r.err, message("``align.kcf'' read error!\n"));
        EXPECT_EQ(r.status, 255);
    }
}

std::string quoted_command(const std::string& prefix, const std::vector<std::string>& args)
{
    std::string command = prefix + "exec '" + std::string(PIXFOLD_PATH) + "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    return command;
}

// A full disk under each output form. The cell fails first, so -k writes nothing; a -k file on
// the full disk fails on its own after the cell was written.
TEST(PixfoldHostile, FullDiskEndsWithStatus255AndAMessage)
{
    PIX_NEEDS_POSIX("a device that is always full (/dev/full)");
    TempFolder folder;
    folder.write("in.ppm", "P6\n2 1\n255\n" + bytes({1, 2, 3, 4, 5, 6}));
    std::string big = "P6\n1000 200\n255\n";
    for (int p = 0; p < 1000 * 200; ++p)
        big += bytes({p % 7, 0, 0});
    folder.write("big.ppm", big);
    const struct {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"cell", {"in.ppm"}},
        {"cell of many rows", {"big.ppm"}},
        {"cell, then -k -", {"-k", "-", "in.ppm"}},
        {"cell, then -k file", {"-k", "new.kcf", "in.ppm"}},
    };
    RunOptions full;
    full.stdout_path = "/dev/full";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_program(PIXFOLD_PATH, c.args, folder.path, full);
        EXPECT_EQ(r.err, message("``" + c.args.back() + "'' convert error!"));
        EXPECT_EQ(r.status, 255);
        EXPECT_FALSE(folder.exists("new.kcf"));
    }

    const RunResult to_full = run_program(PIXFOLD_PATH, {"-k", "/dev/full", "in.ppm"}, folder.path);
    EXPECT_SAME_BYTES(to_full.out, cel_header(8, 2, 1, 0, 0) + bytes({0, 1}));
    EXPECT_EQ(to_full.err, message("``/dev/full'' write error!"));
    EXPECT_EQ(to_full.status, 255);

    // The cell fits under a file size limit of 512 bytes and the colour file after it does not.
    std::string many = "P6\n256 1\n255\n";
    for (int x = 0; x < 256; ++x)
        many += bytes({x, 0, 0});
    folder.write("many.ppm", many);
    const RunResult limited = run_program(
        "/bin/sh", {"-c", quoted_command("trap '' XFSZ; ulimit -f 1; ", {"-k", "-", "many.ppm"}) +
                              " > out.bin"},
        folder.path);
    EXPECT_EQ(limited.err, message("``-'' write error!"));
    EXPECT_EQ(limited.status, 255);
    EXPECT_SAME_BYTES(folder.read("out.bin").substr(0, 32), cel_header(8, 256, 1, 0, 0));
}

// A pipe whose reader has gone: ended by SIGPIPE, or with SIGPIPE ignored the write failure is
// reported; never status 0.
TEST(PixfoldHostile, ClosedPipeNeverEndsInSuccess)
{
    TempFolder folder;
    folder.write("in.ppm", "P6\n2 1\n255\n" + bytes({1, 2, 3, 4, 5, 6}));
    RunOptions gone;
    gone.close_stdout_reader = true;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"in.ppm"}, std::vector<std::string>{"-k", "-", "in.ppm"}}) {
        SCOPED_TRACE(args.size() == 1 ? "cell" : "cell, then -k -");
        const RunResult ended = run_program(PIXFOLD_PATH, args, folder.path, gone);
        // Windows has no SIGPIPE: the write fails, as where the signal is ignored.
        if (!posix_system) {
            EXPECT_EQ(ended.err, message("``in.ppm'' convert error!"));
            EXPECT_EQ(ended.status, 255);
            continue;
        }
        EXPECT_EQ(ended.status, 128 + 13);
        EXPECT_EQ(ended.err, "");

        const RunResult ignored =
            run_program("/bin/sh", {"-c", quoted_command("trap '' PIPE; ", args)}, folder.path, gone);
        EXPECT_EQ(ignored.err, message("``in.ppm'' convert error!"));
        EXPECT_EQ(ignored.status, 255);
    }
}

// Whatever makes the conversion fail, the -k file is neither created nor emptied.
TEST(PixfoldHostile, KeepFileNeverCreatedOrEmptiedWhenTheConversionFails)
{
    std::string colors257 = "P6\n257 1\n255\n";
    for (int x = 0; x < 257; ++x)
        colors257 += bytes({x % 256, x / 256, 0});
    const struct {
        const char* name;
        std::vector<std::string> args;  // the -k option comes first
        std::string ppm;
        std::string err;
    } cases[] = {
        {"missing input", {"none.ppm"}, "", message("``none.ppm'' open error!")},
        {"format P8", {"in.ppm"}, "P8\n1 1\n255\n\x01", message("``in.ppm'' ppm header read error!")},
        {"header cut short", {"in.ppm"}, "P6\n1 1\n", message("``in.ppm'' ppm header read error!")},
        {"rows cut short", {"in.ppm"}, "P6\n2 2\n255\n" + std::string(9, '\x05'),
         message("``in.ppm'' convert error!")},
        {"sample above maxval", {"in.ppm"}, "P6\n1 1\n15\n\x01\x10\x01",
         message("``in.ppm'' convert error!")},
        {"257 colours", {"in.ppm"}, colors257,
         message("over 256 colors!") + message("``in.ppm'' convert error!")},
        {"missing align file", {"-c", "none.kcf", "in.ppm"}, "P6\n1 1\n255\n\x01\x02\x03",
         message("``none.kcf'' open error!\n")},
        {"align file cut short", {"-c", "short.kcf", "in.ppm"}, "P6\n1 1\n255\n\x01\x02\x03",
         message("``short.kcf'' read error!\n")},
    };
    TempFolder folder;
    folder.write("short.kcf", kcf_header(24, 2, 1) + bytes({1, 2, 3}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("in.ppm", c.ppm);
        for (const char* name : {"keep.kcf", "new.kcf"}) {
            folder.write("keep.kcf", kept_before);
            std::vector<std::string> args = {"-k", name};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const RunResult r = run_program(PIXFOLD_PATH, args, folder.path);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.status, 255);
            EXPECT_SAME_BYTES(folder.read("keep.kcf"), kept_before);
            EXPECT_FALSE(folder.exists("new.kcf"));
        }
    }
}

}  // namespace
