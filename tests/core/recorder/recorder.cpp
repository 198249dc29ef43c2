// A stand-in for an outside program: it records its name, its arguments and its standard
// input into a file of its own in the folder $RECORDER_DIR, then ends with exit code 0.
// Record layout: "program <n>\n<name>\n", per argument "arg <n>\n<bytes>\n", then
// "stdin <n>\n<bytes>\n", n being the byte count; on POSIX then "fd3 <n>\n<bytes>\n" when it
// was handed a file as descriptor 3.
// Built with RECORDER_READS_ANSI (Windows), it takes its arguments from the ANSI command line
// (GetCommandLineA), as a program with a narrow main does on Windows: the code page has then
// mapped every character it lacks to a look-alike. The arguments are recorded as UTF-8.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

void field(std::string& record, const char* tag, const std::string& bytes) {
    record += tag;
    record += ' ' + std::to_string(bytes.size()) + '\n' + bytes + '\n';
}

// Standard input when it was redirected; a console or terminal is never read.
std::string redirected_input() {
#ifdef _WIN32
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE || GetFileType(input) == FILE_TYPE_CHAR) {
        return {};
    }
    _setmode(_fileno(stdin), _O_BINARY);
#else
    if (isatty(STDIN_FILENO)) {
        return {};
    }
#endif
    std::string bytes;
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        bytes.append(buffer, count);
    }
    return bytes;
}

#ifndef _WIN32
// The file that spawn handed as descriptor 3 (one of its "wartorium-" files in the runtime
// folder), read from its start; nothing when there is none, as when the test runner's own
// descriptor 3 was passed on.
bool handed_file(std::string& bytes) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink("/proc/self/fd/3", error).filename();
    if (error || !target.starts_with("wartorium-")) {
        return false;
    }
    char buffer[4096];
    ssize_t count = 0;
    off_t at = 0;
    while ((count = ::pread(3, buffer, sizeof buffer, at)) > 0) {
        bytes.append(buffer, static_cast<size_t>(count));
        at += count;
    }
    return true;
}
#endif

int record(const std::string& name, const std::vector<std::string>& args) {
    const char* folder = std::getenv("RECORDER_DIR");
    if (folder == nullptr) {
        return 2;
    }
    std::string record;
    field(record, "program", name);
    for (const auto& arg : args) {
        field(record, "arg", arg);
    }
    field(record, "stdin", redirected_input());
#ifndef _WIN32
    if (std::string bytes; handed_file(bytes)) {
        field(record, "fd3", bytes);
    }
#endif
#ifdef _WIN32
    const std::string id = std::to_string(GetCurrentProcessId());
#else
    const std::string id = std::to_string(getpid());
#endif
    const std::filesystem::path dir = std::filesystem::u8path(folder);
    const auto partial = dir / ("." + id + ".partial");
    {
        std::ofstream out(partial, std::ios::binary);
        out << record;
    }
    // Renamed into place, so that a reader sees a record whole or not at all.
    std::filesystem::rename(partial, dir / (name + "-" + id + ".rec"));
    return 0;
}

std::string program_name(std::filesystem::path path) {
    if (path.extension() == ".exe" || path.extension() == ".EXE") {
        path.replace_extension();
    }
    const auto name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

} // namespace

#ifdef _WIN32
std::string utf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    return text;
}

#ifdef RECORDER_READS_ANSI
std::string utf8_of_ansi(const std::string& ansi) {
    const int size = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide.data(), size);
    return utf8(wide.c_str());
}

// The arguments after the program name by the C runtime's rules: blanks and tabs separate
// outside quotes; 2n backslashes before a quote give n and the quote opens or closes, 2n+1
// give n and a literal quote; "" inside quotes is a literal quote.
std::vector<std::string> ansi_arguments(const char* line) {
    const char* at = line;
    // The program name ends at the first blank outside quotes and knows no escapes.
    for (bool quoted = false; *at != '\0' && (quoted || (*at != ' ' && *at != '\t')); ++at) {
        quoted = *at == '"' ? !quoted : quoted;
    }
    std::vector<std::string> args;
    for (;;) {
        while (*at == ' ' || *at == '\t') {
            ++at;
        }
        if (*at == '\0') {
            return args;
        }
        std::string arg;
        bool quoted = false;
        while (*at != '\0' && (quoted || (*at != ' ' && *at != '\t'))) {
            size_t backslashes = 0;
            while (*at == '\\') {
                ++backslashes;
                ++at;
            }
            if (*at == '"') {
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                } else if (quoted && at[1] == '"') {
                    arg += '"';
                    ++at;
                } else {
                    quoted = !quoted;
                }
                ++at;
            } else {
                arg.append(backslashes, '\\');
                if (*at != '\0' && (quoted || (*at != ' ' && *at != '\t'))) {
                    arg += *at++;
                }
            }
        }
        args.push_back(utf8_of_ansi(arg));
    }
}
#endif

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
#ifdef RECORDER_READS_ANSI
    (void)argc;
    (void)argv;
    args = ansi_arguments(GetCommandLineA());
#else
    for (int i = 1; i < argc; ++i) {
        args.push_back(utf8(argv[i]));
    }
#endif
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    return record(program_name(std::filesystem::path(module)), args);
}
#else
int main(int argc, char** argv) {
    return record(program_name(argv[0]), std::vector<std::string>(argv + 1, argv + argc));
}
#endif
