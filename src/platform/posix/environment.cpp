#include "platform/platform.h"
#include "posix/xdg.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace platform {

System running_system() {
    return System::posix;
}

std::optional<std::string> env(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

std::filesystem::path home_dir() {
    if (auto home = env("HOME"); home && !home->empty()) {
        return path_from_utf8(*home);
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return path_from_utf8(entry->pw_dir);
    }
    return std::filesystem::current_path();
}

std::filesystem::path executable_dir() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::filesystem::current_path();
    }
    return exe.parent_path();
}

std::filesystem::path default_data_home() {
    return posix::xdg_base("XDG_DATA_HOME", std::filesystem::path(".local") / "share");
}

std::filesystem::path programs_dir() {
    return "/usr/bin";
}

void set_app_user_model_id(std::string_view) {}

std::filesystem::path path_from_utf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace platform
