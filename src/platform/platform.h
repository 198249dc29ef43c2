// The operating-system layer. Strings are UTF-8; paths are made from UTF-8 only through
// path_from_utf8, so that on Windows no narrow string reaches a path unconverted.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A failure reported by the operating system: the Windows error code (POSIX errno mapped to
// the nearest Windows code) and the system's message, as "[WinError N] message".
class OsError : public std::runtime_error {
public:
    OsError(unsigned long code, const std::string& text) : std::runtime_error(text), code_(code) {}
    unsigned long code() const { return code_; }
    // Whether the error means that a file or path was not found.
    bool is_file_not_found() const;

private:
    unsigned long code_;
};

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> env(std::string_view name);

// The user's home folder (the profile folder on Windows).
std::filesystem::path home_dir();

// The folder of the running executable.
std::filesystem::path executable_dir();

// The desktop's per-user data folder, the last fallback of the data folder's base:
// the profile folder on Windows, $XDG_DATA_HOME or ~/.local/share elsewhere.
std::filesystem::path default_data_home();

// Sets the process's application user model id; does nothing outside Windows.
void set_app_user_model_id(std::string_view id);

std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);

} // namespace platform
