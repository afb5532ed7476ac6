#include "run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

void spit(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// In the child: says on standard error what failed and why, and ends it with 127, so that a
// test sees the cause in the run's standard error instead of a bare status.
[[noreturn]] void child_fails(const char* what, const std::string& name)
{
    const std::string text = "run_program: " + std::string(what) + " " + name + ": " +
                             std::strerror(errno) + "\n";
    const ssize_t ignored = write(2, text.data(), text.size());
    (void)ignored;
    _exit(127);
}

// In the child: opens path with flags as descriptor fd, or ends the child saying why.
void redirect(const std::string& path, int fd, int flags)
{
    const int opened = open(path.c_str(), flags, 0644);
    if (opened < 0)
        child_fails("cannot open", path);
    if (opened != fd) {
        if (dup2(opened, fd) < 0)
            child_fails("cannot redirect to", path);
        close(opened);
    }
}

// The status the child ended with; waits through signals, and throws when waiting fails.
int wait_status(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("waitpid failed: ") + std::strerror(errno));
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// Files of the run live beside the folder's own files, under names a test will not use.
RunResult run_argv(const std::vector<std::string>& argv, const fs::path& folder,
                   const RunOptions& options)
{
    const fs::path in_path = folder / ".run.stdin";
    const fs::path out_path = folder / ".run.stdout";
    const fs::path err_path = folder / ".run.stderr";
    spit(in_path, options.input);
    int pipe_fds[2] = {-1, -1};
    if (options.close_stdout_reader) {
        // The reader is gone before the program starts, so its first write meets no reader.
        if (pipe(pipe_fds) != 0)
            throw std::runtime_error("pipe failed");
        close(pipe_fds[0]);
    }

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Standard error first, so that every later failure shows in the run's own stderr.
        redirect(err_path, 2, O_WRONLY | O_CREAT | O_TRUNC);
        redirect(in_path, 0, O_RDONLY);
        if (options.close_stdout_reader) {
            if (dup2(pipe_fds[1], 1) < 0)
                child_fails("cannot redirect to", "the pipe");
            close(pipe_fds[1]);
        } else {
            redirect(options.stdout_path.empty() ? out_path.string() : options.stdout_path, 1,
                     O_WRONLY | O_CREAT | O_TRUNC);
        }
        if (chdir(folder.c_str()) != 0)
            child_fails("cannot change to", folder.string());
        signal(SIGPIPE, SIG_DFL);
        for (const std::string& setting : options.environment)
            putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> args;
        for (const std::string& word : argv)
            args.push_back(const_cast<char*>(word.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        child_fails("cannot run", argv[0]);
    }
    if (options.close_stdout_reader)
        close(pipe_fds[1]);
    RunResult result;
    result.status = wait_status(pid);
    if (options.stdout_path.empty() && !options.close_stdout_reader)
        result.out = read_file(out_path);
    result.err = read_file(err_path);
    fs::remove(in_path);
    fs::remove(out_path);
    fs::remove(err_path);
    return result;
}

}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const fs::path& folder, const RunOptions& options)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_argv(argv, folder, options);
}

std::vector<std::string> preloading(const std::string& library)
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> settings = {std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                         (asan && *asan ? ":" : "") + "verify_asan_link_order=0"};
    if (!library.empty())
        settings.push_back("LD_PRELOAD=" + library);
    return settings;
}

RunResult run_shell(const std::string& command, const fs::path& folder, const std::string& input)
{
    RunOptions options;
    options.input = input;
    return run_argv({"/bin/sh", "-c", command}, folder, options);
}

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "pixtest.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempFolder::~TempFolder()
{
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
    return bytes({static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF)});
}

bool have_tool(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

const std::string& pillow_python()
{
    static const std::string found = [] {
        for (const char* python : {"/usr/bin/python3", "python3"})
            if (std::system((std::string(python) + " -c 'import PIL' >/dev/null 2>&1").c_str()) == 0)
                return std::string(python);
        return std::string();
    }();
    return found;
}

namespace {

// Up to 24 bytes from a little before at, printable ASCII as it is and every other byte as an
// escape, in quotes; "..." marks bytes left out at either end.
std::string window(const std::string& text, size_t at)
{
    const size_t from = at > 8 ? at - 8 : 0;
    const size_t to = std::min(text.size(), from + 24);
    std::string shown = from > 0 ? "...\"" : "\"";
    for (size_t i = from; i < to; ++i) {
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
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    return "first difference at byte " + std::to_string(at) + " (got " +
           std::to_string(got.size()) + " bytes, want " + std::to_string(want.size()) +
           ")\n  got:  " + window(got, at) + "\n  want: " + window(want, at);
}
