#include "platform/platform.h"
#include "win/wide.h"

#include <shlobj.h>
#include <vector>
#include <windows.h>

namespace platform {

System running_system() {
    return System::windows;
}

std::optional<std::string> env(std::string_view name) {
    const std::wstring wide_name = win::widen(name);
    DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return std::nullopt;
        }
        return std::string();
    }
    std::wstring value(size, L'\0');
    size = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
    value.resize(size);
    return win::narrow(value);
}

namespace {
std::filesystem::path known_folder(REFKNOWNFOLDERID id) {
    PWSTR folder = nullptr;
    std::filesystem::path result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &folder))) {
        result = std::filesystem::path(folder);
    }
    CoTaskMemFree(folder);
    return result;
}
} // namespace

// The profile folder as the environment names it, as HOME does on POSIX (the same folder,
// unless a caller such as a test points it elsewhere); else the account's known folder.
std::filesystem::path home_dir() {
    if (auto profile = env("USERPROFILE"); profile && !profile->empty()) {
        return path_from_utf8(*profile);
    }
    return known_folder(FOLDERID_Profile);
}

std::filesystem::path executable_dir() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) {
            return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::filesystem::path default_data_home() {
    return home_dir();
}

std::filesystem::path programs_dir() {
    return known_folder(FOLDERID_ProgramFiles);
}

void set_app_user_model_id(std::string_view id) {
    SetCurrentProcessExplicitAppUserModelID(win::widen(id).c_str());
}

std::filesystem::path path_from_utf8(std::string_view utf8) {
    return std::filesystem::path(win::widen(utf8));
}

std::string path_to_utf8(const std::filesystem::path& path) {
    return win::narrow(path.wstring());
}

} // namespace platform
