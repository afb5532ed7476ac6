// Binary output is refused when standard output is a terminal, before anything is read; text
// (pixspill -a, pixset -a and -l), pixset -x, which writes into its folder, and the texts of
// --help, --version and -? still reach the terminal. The programs run with a pseudo-terminal
// as standard output; the tests are skipped where the system gives none.
#include <gtest/gtest.h>

#ifdef _WIN32
// Windows keeps these promises by its own means; pixfold_keep_guard_test.cpp and the
// other tests that run there check them.
TEST(CommonTerminal, NeedsPosix)
{
    GTEST_SKIP() << "needs a pseudo-terminal (fork, exec and a pty) to run the programs on, which Windows lacks";
}
#else

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "pixfold_fixtures.h"
#include "pixspill_fixtures.h"

namespace {

namespace fs = std::filesystem;

// Runs program with args in folder, standard input empty, standard output a new pseudo-
// terminal and standard error a file. out is what the terminal showed, without the carriage
// returns that the terminal puts before each newline. Returns false when no pseudo-terminal
// could be made.
bool run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                     const fs::path& folder, RunResult* result)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || !ptsname(master)) {
        if (master >= 0)
            close(master);
        return false;
    }
    const std::string terminal = ptsname(master);
    const std::string err_path = (folder / ".terminal.stderr").string();
    const pid_t pid = fork();
    if (pid < 0) {
        close(master);
        return false;
    }
    if (pid == 0) {
        const int out = open(terminal.c_str(), O_RDWR | O_NOCTTY);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            dup2(in, 0) < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        close(master);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& word : args)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The terminal is read while the program runs; once the program has gone and its side is
    // closed, reading ends (Linux says EIO, others end of file).
    result->out.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[i] != '\r')
                    result->out += buffer[i];
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(master);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result->err = read_file(err_path);
    fs::remove(err_path);
    return true;
}

struct TerminalCase {
    const char* what;
    const char* program;
    std::vector<std::string> args;
    std::string out;  // what the terminal shows
    std::string err;
    int status;
};

const std::string spill_refused = framed(
    "pixspill",
    "binary picture not written to a terminal: redirect it to a file or a pipe, or give -a for "
    "text!");
const std::string set_refused = framed(
    "pixset",
    "binary picture not written to a terminal: redirect it to a file or a pipe, or give -a for "
    "text!");
const std::string fold_refused =
    framed("pixfold", "binary cell not written to a terminal: redirect it to a file or a pipe!");

TEST(CommonTerminal, BinaryOutputIsRefusedBeforeAnythingIsRead)
{
    using spill::four_colors;
    const std::string a_cel = bytes({2, 0, 1, 0, 0x12});  // pixels 1, 2
    const std::string a_text = spill::ppm_head("P3", four_colors, 2, 1) + "255 255 255 0 0 0\n";
    const std::string version = std::string(" ") + PIXTOOLS_VERSION + "\n";
    TempFolder listing;
    listing.write("a.cel", a_cel);
    const std::string listed = run_program(PIXSET_PATH, {"-l", "a.cel"}, listing.path).out;
    const TerminalCase cases[] = {
        {"P6, the default", PIXSPILL_PATH, {"a.cel"}, "", spill_refused, 255},
        {"-b", PIXSPILL_PATH, {"-b", "a.cel"}, "", spill_refused, 255},
        {"-t, PAM", PIXSPILL_PATH, {"-t", "a.cel"}, "", spill_refused, 255},
        {"-a, then -b wins", PIXSPILL_PATH, {"-a", "-b", "a.cel"}, "", spill_refused, 255},
        {"before the colour file is opened", PIXSPILL_PATH, {"-c", "none.kcf", "a.cel"}, "",
         spill_refused, 255},
        {"before the cell is opened", PIXSPILL_PATH, {"none.cel"}, "", spill_refused, 255},
        {"-p, PNG", PIXSPILL_PATH, {"-p", "a.cel"}, "", spill_refused, 255},
        {"-a, then -p wins", PIXSPILL_PATH, {"-a", "-p", "a.cel"}, "", spill_refused, 255},
        {"-a: text goes through", PIXSPILL_PATH, {"-a", "a.cel"}, a_text, "", 0},
        {"pixspill --version", PIXSPILL_PATH, {"--version"}, "pixspill" + version, "", 0},
        {"pixspill -? on standard error", PIXSPILL_PATH, {"-?"}, "", spill::usage_text, 1},
        {"an unknown option first", PIXSPILL_PATH, {"-x"}, "",
         spill::message("unknow option 'x'\n") + spill::usage_text, 1},
        {"a cell", PIXFOLD_PATH, {"in.ppm"}, "", fold_refused, 255},
        {"a cell and its colours", PIXFOLD_PATH, {"-k", "-", "in.ppm"}, "", fold_refused, 255},
        {"no colour file written", PIXFOLD_PATH, {"-k", "out.kcf", "in.ppm"}, "", fold_refused,
         255},
        {"before the -c file is opened", PIXFOLD_PATH, {"-c", "none.kcf", "in.ppm"}, "",
         fold_refused, 255},
        {"before the picture is opened", PIXFOLD_PATH, {"none.ppm"}, "", fold_refused, 255},
        {"a bad depth is told first", PIXFOLD_PATH, {"-d", "7", "in.ppm"}, "",
         fold::message("bad cell depth ``7''!"), 255},
        {"pixfold --version", PIXFOLD_PATH, {"--version"}, "pixfold" + version, "", 0},
        {"pixfold -V on standard error", PIXFOLD_PATH, {"-V"}, "", fold::usage_text, 1},
        {"a P6 page, the default", PIXSET_PATH, {"s.cnf"}, "", set_refused, 255},
        {"a PNG page", PIXSET_PATH, {"-p", "s.cnf"}, "", set_refused, 255},
        {"before the set is opened", PIXSET_PATH, {"none.cnf"}, "", set_refused, 255},
        {"-a: a text page goes through", PIXSET_PATH, {"-a", "s.cnf"},
         "P3\n2 1\n255\n255 255 255 0 0 0\n", "", 0},
        {"a P6 page, after -p", PIXSET_PATH, {"-p", "-b", "s.cnf"}, "", set_refused, 255},
        {"-x writes no picture there", PIXSET_PATH, {"-x", ".", "s.cnf"}, "", "", 0},
        {"-l, a text listing, goes through", PIXSET_PATH, {"-l", "a.cel"}, listed, "", 0},
    };
    for (const TerminalCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write("col.kcf", kcf24(four_colors));
        folder.write("a.cel", a_cel);
        folder.write("in.ppm", fold::red_blue::picture);
        folder.write("s.cnf", "(2,1)\n%col.kcf\n#0 a.cel\n$0 0,0\n");
        RunResult got;
        if (!run_on_terminal(c.program, c.args, folder.path, &got))
            GTEST_SKIP() << "no pseudo-terminal on this system";
        expect_run(got, c.out, c.err, c.status);
        EXPECT_FALSE(folder.exists("out.kcf"));
    }
    EXPECT_FALSE(listed.empty());
}

// --help is text and reaches the terminal whole.
TEST(CommonTerminal, HelpIsShown)
{
    TempFolder folder;
    for (const char* program : {PIXSPILL_PATH, PIXFOLD_PATH, PIXSET_PATH}) {
        SCOPED_TRACE(program);
        RunResult got;
        if (!run_on_terminal(program, {"--help"}, folder.path, &got))
            GTEST_SKIP() << "no pseudo-terminal on this system";
        const RunResult piped = run_program(program, {"--help"}, folder.path);
        expect_run(got, piped.out, "", 0);
        EXPECT_EQ(piped.status, 0);
    }
}

}  // namespace

#endif
