// Starting programs and making folders on POSIX systems: fork and exec, mkdtemp, a shell.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "byte_streams.h"
#include "run_process.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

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

}  // namespace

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

fs::path make_temp_folder()
{
    std::string pattern = (fs::temp_directory_path() / "pixtest.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

bool display_lost(const std::string& output)
{
    return output.find("could not connect to display") != std::string::npos;
}

std::string under_xvfb(const std::string& commands)
{
    // Under load a display can go before its program has connected ("could not connect to
    // display"): the commands, which only write files, run again on a new one, three times.
    const std::string lock = have_tool("flock") ? "flock \"${TMPDIR:-/tmp}/pixtools-xvfb.lock\" " : "";
    return "HOME=\"$PWD/home\" " + lock +
           "sh -c 'for try in 1 2 3; do xvfb-run -a sh -c \"$1\" && exit 0; done; exit 1' sh '" +
           commands + "' 2>&1";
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

const bool posix_system = true;
const char* const null_device = "/dev/null";

FILE* stream_of_bytes(const std::string& bytes)
{
    return fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
}

ByteSink::ByteSink() : stream_(open_memstream(&buffer_, &size_)) {}

ByteSink::~ByteSink()
{
    if (stream_)
        std::fclose(stream_);
    std::free(buffer_);
}

std::string ByteSink::take()
{
    std::fclose(stream_);
    stream_ = nullptr;
    return std::string(buffer_, size_);
}

long children_peak_kib()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

double children_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool make_fifo(const fs::path& path)
{
    return mkfifo(path.c_str(), 0600) == 0;
}
