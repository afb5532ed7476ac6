// A -k name that comes to be the picture, the cell of -u or standard output's file while pixfold
// runs (a link made after the check at the start) is refused at the end as at the start: the
// file keeps its bytes. Each run is held at a point the test knows to be past the first check, through a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>

#ifdef _WIN32
// Windows keeps these promises by its own means; pixfold_keep_guard_test.cpp and the
// other tests that run there check them.
TEST(PixfoldKeepRace, NeedsPosix)
{
    GTEST_SKIP() << "needs fork and symbolic links made while a program runs, which Windows lacks";
}
#else
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pixfold_fixtures.h"

using namespace fold;
namespace fs = std::filesystem;

namespace {

using namespace fold::red_blue;


// A pipe whose ends are closed on exec, so that only the descriptors given to a child stay open.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2 failed");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe()
    {
        close_read();
        close_write();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void close_read()
    {
        if (read >= 0)
            close(read);
        read = -1;
    }
    void close_write()
    {
        if (write >= 0)
            close(write);
        write = -1;
    }
};

// Starts pixfold with args in folder, with the given descriptors as its standard input, output
// and error.
pid_t start_fold(const fs::path& folder, const std::vector<std::string>& args, int in, int out,
                 int err)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(folder.c_str()) != 0)
        _exit(127);
    std::vector<std::string> words{PIXFOLD_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

void write_all(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        ASSERT_GT(n, 0);
        done += static_cast<size_t>(n);
    }
}

// Reads until what was read ends with end, or up to the end of input for an empty end.
std::string read_until(int fd, const std::string& end = {})
{
    std::string text;
    char c = 0;
    while ((end.empty() || text.size() < end.size() ||
            text.compare(text.size() - end.size(), end.size(), end) != 0) &&
           read(fd, &c, 1) == 1)
        text.push_back(c);
    return text;
}

int exit_status(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

const std::string refused = message("``pal.kcf'' is the input or the output!");

// The file standard output goes to: pixfold waits for its pixels on a pipe, past the header
// (its -v size line shows the first check done), while the link is made.
TEST(PixfoldKeepRace, ALinkToTheOutputMadeDuringTheRunIsRefused)
{
    PIX_NEEDS_POSIX("symbolic links");
    for (const bool old_file : {false, true}) {
        SCOPED_TRACE(old_file ? "an old pal.kcf replaced by the link" : "a new name");
        TempFolder folder;
        if (old_file)
            folder.write("pal.kcf", "colours kept from before");
        const int out = open((folder.path / "out.cel").c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(out, 0);
        Pipe in;
        Pipe err;
        const pid_t pid = start_fold(folder.path, {"-v", "-k", "pal.kcf"}, in.read, out, err.write);
        close(out);
        in.close_read();
        err.close_write();
        const std::string header = "P6\n2 1\n255\n";
        write_all(in.write, header);
        std::string errors = read_until(err.read, "2 x 1 255\n");
        fs::remove(folder.path / "pal.kcf");
        fs::create_symlink("out.cel", folder.path / "pal.kcf");
        write_all(in.write, picture.substr(header.size()));
        in.close_write();
        errors += read_until(err.read);
        EXPECT_EQ(exit_status(pid), 255);
        EXPECT_EQ(errors, "input (ppm): *stdin*\n2 x 1 255\n# color:0 255 0 0\n"
                          "# color:1 0 0 255\noutput (kcf): pal.kcf\n" + refused);
        EXPECT_EQ(folder.read("out.cel"), cell);
        EXPECT_TRUE(fs::is_symlink(folder.path / "pal.kcf"));
        EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"out.cel", "pal.kcf"}));
    }
}

// The cell of -u: a link to it made while pixfold waits for the picture's pixels.
TEST(PixfoldKeepRace, ALinkToTheOldCellMadeDuringTheRunIsRefused)
{
    PIX_NEEDS_POSIX("symbolic links");
    TempFolder folder;
    folder.write("old.cel", cell);
    folder.write("col.kcf", colors);
    const int out = open((folder.path / "out.cel").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                         0644);
    ASSERT_GE(out, 0);
    Pipe in;
    Pipe err;
    const pid_t pid = start_fold(folder.path, {"-v", "-c", "col.kcf", "-u", "old.cel", "-k", "pal.kcf"},
                                 in.read, out, err.write);
    close(out);
    in.close_read();
    err.close_write();
    const std::string header = "P6\n2 1\n255\n";
    write_all(in.write, header);
    std::string errors = read_until(err.read, "2 x 1 255\n");
    fs::create_symlink("old.cel", folder.path / "pal.kcf");
    write_all(in.write, picture.substr(header.size()));
    in.close_write();
    errors += read_until(err.read);
    EXPECT_EQ(exit_status(pid), 255);
    EXPECT_EQ(errors, "input (kcf): col.kcf\ninput (cel): old.cel\ninput (ppm): *stdin*\n"
                      "2 x 1 255\n# color:0 255 0 0\n# color:1 0 0 255\noutput (kcf): pal.kcf\n" +
                          refused);
    EXPECT_EQ(folder.read("out.cel"), cell);
    EXPECT_EQ(folder.read("old.cel"), cell);
    EXPECT_EQ(names_in(folder.path),
              (std::vector<std::string>{"col.kcf", "old.cel", "out.cel", "pal.kcf"}));
}

// The picture itself, by name: pixfold is held writing a cell larger than the pipe and its own
// buffer take, after the first check (the cell's first byte shows it done), while the link is
// made.
TEST(PixfoldKeepRace, ALinkToTheInputMadeDuringTheRunIsRefused)
{
    PIX_NEEDS_POSIX("symbolic links");
    constexpr unsigned width = 1024;
    constexpr unsigned height = 512;  // a cell of 512 KiB
    const std::string grey = "P5\n" + std::to_string(width) + " " + std::to_string(height) +
                             "\n255\n" + std::string(width * height, '\x07');
    TempFolder folder;
    folder.write("in.pgm", grey);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(null, 0);
    Pipe out;
    Pipe err;
    const pid_t pid = start_fold(folder.path, {"-k", "pal.kcf", "in.pgm"}, null, out.write,
                                 err.write);
    close(null);
    out.close_write();
    err.close_write();
    char first = 0;
    ASSERT_EQ(read(out.read, &first, 1), 1);
    fs::create_symlink("in.pgm", folder.path / "pal.kcf");
    const std::string rest = read_until(out.read);
    const std::string errors = read_until(err.read);
    EXPECT_EQ(exit_status(pid), 255);
    EXPECT_EQ(errors, refused);
    // Compared whole, without half a megabyte of bytes shown when they differ.
    EXPECT_TRUE(first + rest == cel8(width, height, std::vector<int>(width * height, 0)));
    EXPECT_TRUE(folder.read("in.pgm") == grey) << "the picture changed";
    EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"in.pgm", "pal.kcf"}));
}

}  // namespace

#endif
