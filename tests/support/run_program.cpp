/*
 * Carries test runs and their files as plain byte strings, leaving the start of processes and the
 * choice of a temporary folder to the system's own code. A run goes through run_program to
 * run_argv, which gets its input to the child by way of spit and its output back by way of
 * read_file. TempFolder puts the same two helpers behind names relative to its folder. When bytes
 * do not match, difference finds the place and window renders each side around it.
 */
#include "run_program.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "run_process.h"

namespace fs = std::filesystem;

std::string read_file(const fs::path& path)
{
    // Binary mode keeps Windows from turning CR LF into LF, which would break comparisons byte for
    // byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void spit(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const fs::path& folder, const RunOptions& options)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_argv(argv, folder, options);
}

TempFolder::TempFolder() : path(make_temp_folder()) {}

TempFolder::~TempFolder()
{
    // The overload taking an error code reports a failed removal there instead of throwing, which
    // in a destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const
{
    // A name may lie in a folder of its own, e.g. a set's.
    fs::create_directories((path / name).parent_path());
    spit(path / name, bytes);
}

std::string TempFolder::read(const std::string& name) const
{
    return read_file(path / name);
}

bool TempFolder::exists(const std::string& name) const
{
    return fs::exists(path / name);
}

std::string bytes(std::initializer_list<int> values)
{
    std::string result;
    for (const int value : values)
        result.push_back(static_cast<char>(value));
    return result;
}

std::string le16(unsigned value)
{
    // Low byte first: 0x1234 gives 34 12. Bits above the low 16 are dropped.
    return bytes({static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF)});
}

namespace {

// Up to 24 bytes from a little before at, printable ASCII as it is and every other byte as an
// escape, in quotes; "..." marks bytes left out at either end.
std::string window(const std::string& text, size_t at)
{
    // With at 20 in 100 bytes this shows bytes 12 to 35, with "..." at both ends.
    const size_t from = at > 8 ? at - 8 : 0;
    const size_t to = std::min(text.size(), from + 24);
    std::string shown = from > 0 ? "...\"" : "\"";
    for (size_t i = from; i < to; ++i) {
        // Unsigned, so that byte 0xFF prints as \xff and not as a sign-extended number too long
        // for escape.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\\' || c == '"') {
            shown += std::string("\\") + static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            shown += escape;
        }
    }
    return shown + (to < text.size() ? "\"..." : "\"");
}

}  // namespace

std::string difference(const std::string& got, const std::string& want)
{
    if (got == want)
        return {};
    size_t at = 0;
    // Where one string begins the other, this stops at the shorter one's length: "abc" against
    // "abcd" gives 3.
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    return "first difference at byte " + std::to_string(at) + " (got " +
           std::to_string(got.size()) + " bytes, want " + std::to_string(want.size()) +
           ")\n  got:  " + window(got, at) + "\n  want: " + window(want, at);
}
