// Starting programs and making folders on Windows: CreateProcessW with the run's files as its
// standard handles. There is no shell and none of the POSIX tools: the tests that need them
// skip (PIX_NEEDS_POSIX in run_program.h).
#include <windows.h>

#include <random>
#include <stdexcept>

#include "byte_streams.h"
#include "run_process.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// The processor time of the programs run and waited for, in seconds.
double children_time = 0;

std::wstring wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        size);
    return result;
}

// One word of a command line as the C runtime splits it again: in quotes, each quote escaped,
// and the backslashes before a quote (or before the closing one) doubled.
std::wstring quoted(const std::wstring& word)
{
    std::wstring result = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        result.push_back(c);
    }
    result.append(2 * backslashes, L'\\');
    return result + L"\"";
}

// The environment block of this process with settings (NAME=value) added or replacing theirs.
std::wstring environment_with(const std::vector<std::string>& settings)
{
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1)
        entries.emplace_back(entry);
    FreeEnvironmentStringsW(block);
    for (const std::string& setting : settings) {
        const std::wstring added = wide(setting);
        const std::wstring name = added.substr(0, added.find(L'=') + 1);
        for (auto it = entries.begin(); it != entries.end();)
            it = _wcsnicmp(it->c_str(), name.c_str(), name.size()) == 0 ? entries.erase(it) : it + 1;
        entries.push_back(added);
    }
    std::wstring result;
    for (const std::wstring& entry : entries)
        result += entry + L'\0';
    return result + L'\0';
}

// A handle the child inherits: path opened to read (existing) or to write (made anew).
HANDLE inherited(const fs::path& path, bool write)
{
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    const HANDLE file = CreateFileW(path.wstring().c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    &attributes, write ? CREATE_ALWAYS : OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("run_program: cannot open " + path.string());
    return file;
}

}  // namespace

RunResult run_argv(const std::vector<std::string>& argv, const fs::path& folder,
                   const RunOptions& options)
{
    const fs::path in_path = folder / ".run.stdin";
    const fs::path out_path = folder / ".run.stdout";
    const fs::path err_path = folder / ".run.stderr";
    spit(in_path, options.input);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inherited(in_path, false);
    startup.hStdError = inherited(err_path, true);
    if (options.close_stdout_reader) {
        // The reader is gone before the program starts, so its first write meets no reader.
        SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
        HANDLE reader = nullptr;
        if (!CreatePipe(&reader, &startup.hStdOutput, &attributes, 0))
            throw std::runtime_error("CreatePipe failed");
        CloseHandle(reader);
    } else {
        startup.hStdOutput = inherited(
            options.stdout_path.empty() ? out_path : fs::u8path(options.stdout_path), true);
    }

    std::wstring command_line;
    for (const std::string& word : argv)
        command_line += (command_line.empty() ? L"" : L" ") + quoted(wide(word));
    std::wstring environment = environment_with(options.environment);
    PROCESS_INFORMATION process{};
    // wine, busy, now and then fails a start with an internal error: tried again.
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 3 && !started; ++attempt)
        started = CreateProcessW(wide(argv[0]).c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                 CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                 folder.wstring().c_str(), &startup, &process);
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!started)
        throw std::runtime_error("CreateProcessW failed for " + argv[0] + ": error " +
                                 std::to_string(GetLastError()));
    WaitForSingleObject(process.hProcess, INFINITE);
    FILETIME created, ended, kernel, user;
    if (GetProcessTimes(process.hProcess, &created, &ended, &kernel, &user)) {
        const auto seconds = [](const FILETIME& time) {
            return ((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
        };
        children_time += seconds(kernel) + seconds(user);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);

    RunResult result;
    // A status past 255 (-1 returned as it is) shows as it is, not as 255.
    result.status = static_cast<int>(code);
    if (options.stdout_path.empty() && !options.close_stdout_reader)
        result.out = read_file(out_path);
    result.err = read_file(err_path);
    fs::remove(in_path);
    fs::remove(out_path);
    fs::remove(err_path);
    return result;
}

std::vector<std::string> preloading(const std::string&)
{
    return {};
}

RunResult run_shell(const std::string& command, const fs::path&, const std::string&)
{
    return RunResult{"", "run_shell: no POSIX shell on Windows for: " + command + "\n", 127};
}

fs::path make_temp_folder()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path path =
            fs::temp_directory_path() / ("pixtest." + std::to_string(random() % 1000000000u));
        if (fs::create_directory(path))
            return path;
    }
    throw std::runtime_error("no temporary folder could be made");
}

bool display_lost(const std::string& output)
{
    return output.find("could not connect to display") != std::string::npos;
}

std::string under_xvfb(const std::string& commands)
{
    return commands;
}

bool have_tool(const std::string&)
{
    return false;
}

const std::string& pillow_python()
{
    static const std::string none;
    return none;
}

const bool posix_system = false;
const char* const null_device = "NUL";

// A stream on a new file in the folder for temporary files, deleted once closed.
FILE* temporary_file()
{
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"pix", 0, name) == 0)
        return nullptr;
    return _wfopen(name, L"w+bD");
}

FILE* stream_of_bytes(const std::string& bytes)
{
    FILE* stream = temporary_file();
    if (stream) {
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
        std::rewind(stream);
    }
    return stream;
}

ByteSink::ByteSink() : stream_(temporary_file()) {}

ByteSink::~ByteSink()
{
    if (stream_)
        std::fclose(stream_);
}

std::string ByteSink::take()
{
    std::string bytes;
    std::fflush(stream_);
    std::rewind(stream_);
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, stream_)) > 0;)
        bytes.append(block, n);
    std::fclose(stream_);
    stream_ = nullptr;
    return bytes;
}

long children_peak_kib()
{
    return -1;
}

double children_seconds()
{
    return children_time;
}

bool make_fifo(const fs::path&)
{
    return false;
}
