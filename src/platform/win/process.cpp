#include "common/arguments.h"
#include "common/os_error.h"
#include "platform/platform.h"
#include "win/command_line.h"
#include "win/handle.h"
#include "win/wide.h"
#include "win/win_error.h"
#include "win/wipe.h"

#include <algorithm>
#include <windows.h>

namespace platform {

namespace {

// A pipe whose one end goes to the child; the end kept here is not inherited.
void open_pipe(win::Handle& child_end, win::Handle& own_end, bool child_reads) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    win::Handle& read_end = child_reads ? child_end : own_end;
    win::Handle& write_end = child_reads ? own_end : child_end;
    if (!CreatePipe(read_end.out(), write_end.out(), &inheritable, 0) ||
        !SetHandleInformation(own_end.get(), HANDLE_FLAG_INHERIT, 0)) {
        throw win::last_error();
    }
}

// The error of writing everything, or 0.
DWORD write_all(HANDLE pipe, std::string_view data) {
    while (!data.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1U << 20));
        if (!WriteFile(pipe, data.data(), chunk, &written, nullptr)) {
            return GetLastError();
        }
        data.remove_prefix(written);
    }
    return 0;
}

std::string read_all(HANDLE pipe) {
    std::string result;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0) {
        result.append(buffer, count);
    }
    return result;
}

std::vector<std::wstring> split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    size_t begin = 0;
    while (begin <= text.size()) {
        const size_t end = std::min(text.find(separator, begin), text.size());
        if (end > begin) {
            parts.push_back(text.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    return parts;
}

bool is_file(const std::wstring& candidate) {
    const DWORD attributes = GetFileAttributesW(candidate.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool has_extension_of(const std::wstring& name, const std::vector<std::wstring>& extensions) {
    for (const auto& extension : extensions) {
        if (name.size() > extension.size() &&
            CompareStringOrdinal(name.c_str() + name.size() - extension.size(),
                                 static_cast<int>(extension.size()), extension.c_str(),
                                 static_cast<int>(extension.size()), TRUE) == CSTR_EQUAL) {
            return true;
        }
    }
    return false;
}

// The program and arguments as UTF-16 with the command line made of them; any argument may be
// a password, so all of it is wiped at the end.
class WideCommand {
public:
    WideCommand(const std::string& program, const std::vector<std::string>& args)
        : program_(win::widen(program)), args_(args.size()) {
        for (size_t i = 0; i < args.size(); ++i) {
            win::widen_into(args[i], args_[i]);
        }
        line_ = win::command_line(program_, args_);
    }
    ~WideCommand() {
        for (auto& arg : args_) {
            win::wipe(arg);
        }
        win::wipe(line_);
    }
    WideCommand(const WideCommand&) = delete;
    WideCommand& operator=(const WideCommand&) = delete;

    const std::wstring& program() const { return program_; }
    const std::vector<std::wstring>& args() const { return args_; }
    std::wstring& line() { return line_; }

private:
    std::wstring program_;
    std::vector<std::wstring> args_;
    std::wstring line_;
};

OsError bad_arguments(std::string_view why) {
    return os_error(ERROR_CODE_BAD_ARGUMENTS, why);
}

} // namespace

std::size_t command_line_length(const std::string& program, const std::vector<std::string>& args) {
    return WideCommand(program, args).line().size();
}

std::string system_program(std::string_view name) {
    std::vector<wchar_t> folder(MAX_PATH);
    for (;;) {
        const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
        if (length == 0) {
            throw win::last_error();
        }
        if (length < folder.size()) {
            return win::narrow(std::wstring_view(folder.data(), length)) + "\\" +
                   std::string(name) + ".exe";
        }
        folder.resize(length);
    }
}

SpawnResult spawn(const std::string& program, const std::vector<std::string>& args,
                  const SpawnOptions& options) {
    refuse_nul_in_arguments(args);
    if (options.descriptor_file) {
        throw os_error(ERROR_CODE_NOT_SUPPORTED,
                       "Windows reicht keine Datei als Deskriptor weiter.");
    }
    WideCommand command(program, args);
    if (command.line().size() > COMMAND_LINE_LIMIT) {
        throw bad_arguments("Die Befehlszeile ist länger, als Windows erlaubt.");
    }
    // cmd reads the command line of a batch file by its own rules, which no quoting survives.
    if (win::is_batch_file(command.program())) {
        for (const auto& arg : command.args()) {
            if (win::cmd_would_interpret(arg)) {
                throw bad_arguments("Ein Argument enthält Zeichen, die cmd auslegen würde.");
            }
        }
    }

    win::Handle child_input;
    win::Handle input;
    win::Handle output;
    win::Handle child_output;
    if (options.input) {
        open_pipe(child_input, input, /*child_reads=*/true);
    }
    if (options.wait) {
        open_pipe(child_output, output, /*child_reads=*/false);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const bool redirected = options.input || options.wait;
    if (redirected) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = options.input ? child_input.get() : GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = options.wait ? child_output.get() : GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = options.wait ? child_output.get() : GetStdHandle(STD_ERROR_HANDLE);
    }
    DWORD flags = 0;
    if (options.new_console) {
        flags |= CREATE_NEW_CONSOLE;
    }
    if (options.no_window) {
        flags |= CREATE_NO_WINDOW;
    }
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command.line().data(), nullptr, nullptr, redirected ? TRUE : FALSE,
                        flags, nullptr, nullptr, &startup, &started)) {
        throw win::last_error();
    }
    win::Handle process;
    *process.out() = started.hProcess;
    CloseHandle(started.hThread);
    child_input.reset();
    child_output.reset();

    DWORD input_error = 0;
    if (options.input) {
        input_error = write_all(input.get(), *options.input);
        input.reset();
    }
    SpawnResult result;
    if (options.wait) {
        result.output = read_all(output.get());
        WaitForSingleObject(process.get(), INFINITE);
        DWORD exit_code = 0;
        GetExitCodeProcess(process.get(), &exit_code);
        result.exit_code = exit_code;
    }
    if (input_error != 0) {
        throw win::windows_error(input_error);
    }
    return result;
}

std::optional<std::filesystem::path> find_on_path(std::string_view name) {
    const std::wstring wide_name = win::widen(name);
    std::vector<std::wstring> extensions =
        split(win::widen(env("PATHEXT").value_or(".COM;.EXE;.BAT;.CMD")), L';');
    // A name that already carries an executable extension is looked up as it is.
    if (has_extension_of(wide_name, extensions)) {
        extensions = {L""};
    }
    for (auto folder : split(win::widen(env("PATH").value_or("")), L';')) {
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
            folder = folder.substr(1, folder.size() - 2);
        }
        for (const auto& extension : extensions) {
            std::wstring candidate = folder;
            if (!candidate.empty() && candidate.back() != L'\\' && candidate.back() != L'/') {
                candidate += L'\\';
            }
            candidate += wide_name + extension;
            if (is_file(candidate)) {
                return std::filesystem::path(candidate);
            }
        }
    }
    return std::nullopt;
}

bool is_program(const std::filesystem::path& file) {
    return is_file(file.native()) &&
           has_extension_of(file.native(), {L".exe", L".com", L".bat", L".cmd"});
}

} // namespace platform
