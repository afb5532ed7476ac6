/*
 * Runs a program or a shell command as a child process in a given folder and gathers its output
 * and exit status. Both ways in build an argument list for one fork-and-exec routine, which passes
 * standard input and captured output through files, so large data cannot fill a pipe and stall the
 * run. Those files are read once the child has ended, then removed. The folder must be an absolute
 * path, because the child opens them after changing into it.
 */
#include "run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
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

int redirect(const std::string& path, int fd, int flags)
{
    const int opened = open(path.c_str(), flags, 0644);
    if (opened < 0)
        return -1;
    dup2(opened, fd);
    close(opened);
    return 0;
}

// A death by signal becomes 128 plus its number, as shells report it: SIGPIPE (13) gives 141.
int wait_status(pid_t pid)
{
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0) {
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
        // _exit leaves the stdio buffers copied from the parent unflushed, so its pending output
        // is not written twice.
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        // An ignored signal stays ignored across exec; the default lets a write without a reader
        // end the program.
        signal(SIGPIPE, SIG_DFL);
        redirect(in_path, 0, O_RDONLY);
        if (options.close_stdout_reader) {
            dup2(pipe_fds[1], 1);
            close(pipe_fds[1]);
        } else {
            redirect(options.stdout_path.empty() ? out_path.string() : options.stdout_path, 1,
                     O_WRONLY | O_CREAT | O_TRUNC);
        }
        redirect(err_path, 2, O_WRONLY | O_CREAT | O_TRUNC);
        std::vector<char*> args;
        for (const std::string& word : argv)
            args.push_back(const_cast<char*>(word.c_str()));
        args.push_back(nullptr);
        // execv searches no PATH and returns only on failure, which shows as status 127.
        execv(args[0], args.data());
        _exit(127);
    }
    if (options.close_stdout_reader)
        close(pipe_fds[1]);
    RunResult result;
    result.status = wait_status(pid);
    if (options.stdout_path.empty() && !options.close_stdout_reader)
        result.out = read_file(out_path);
    result.err = read_file(err_path);
    fs::remove(in_path);
    // Removing a file that was not created, as when output went elsewhere, is no error.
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

RunResult run_shell(const std::string& command, const fs::path& folder, const std::string& input)
{
    RunOptions options;
    options.input = input;
    return run_argv({"/bin/sh", "-c", command}, folder, options);
}

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "pixtest.XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempFolder::~TempFolder()
{
    // With an error code remove_all reports failure without throwing from the destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const
{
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

// Low byte first, bits above 16 dropped: 0x1234 gives 34 12.
std::string le16(unsigned value)
{
    return bytes({static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF)});
}

bool have_tool(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}
