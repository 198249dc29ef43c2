#include "core/paths.h"

#include "core/constants.h"
#include "core/text.h"
#include "core/text_case.h"
#include "platform/platform.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace paths {

namespace {
constexpr std::string_view PORTABLE_DATA = "Daten";
constexpr std::string_view BOM = "\xEF\xBB\xBF";

bool is_file(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

// What the "portable" lines of an INI text say; false without one.
bool ini_says_portable(std::string_view text) {
    if (text.starts_with(BOM)) {
        text.remove_prefix(BOM.size());
    }
    bool portable = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text::trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos ||
            text_case::to_lower(text::trimmed(line.substr(0, equals))) != "portable") {
            continue;
        }
        const std::string value = text_case::to_lower(text::trimmed(line.substr(equals + 1)));
        portable =
            value == "1" || value == "true" || value == "yes" || value == "ja" || value == "on";
    }
    return portable;
}

std::filesystem::path data_base() {
    for (const char* name : {"APPDATA", "LOCALAPPDATA"}) {
        if (auto value = platform::env(name); value && !value->empty()) {
            return platform::path_from_utf8(*value);
        }
    }
    return platform::default_data_home();
}

std::filesystem::path ensured(std::filesystem::path folder) {
    std::filesystem::create_directories(folder);
    return folder;
}
} // namespace

std::filesystem::path resource_dir() {
    return platform::executable_dir();
}

std::filesystem::path resource_path(std::string_view relative) {
    return resource_dir() / platform::path_from_utf8(relative);
}

bool is_portable(const std::filesystem::path& program_dir) {
    if (is_file(program_dir / "portable") || is_file(program_dir / "portable.txt")) {
        return true;
    }
    std::ifstream ini(program_dir / "wartorium.ini", std::ios::binary);
    if (!ini) {
        return false;
    }
    std::stringstream text;
    text << ini.rdbuf();
    return ini_says_portable(text.str());
}

std::filesystem::path user_data_dir() {
    if (const std::filesystem::path program_dir = platform::executable_dir();
        is_portable(program_dir)) {
        return ensured(program_dir / platform::path_from_utf8(PORTABLE_DATA));
    }
    return ensured(data_base() / platform::path_from_utf8(constants::ORG_NAME) /
                   platform::path_from_utf8(constants::APP_NAME));
}

std::filesystem::path db_path() {
    return user_data_dir() / "wartorium.db";
}
std::filesystem::path settings_path() {
    return user_data_dir() / "settings.json";
}
std::filesystem::path backup_dir() {
    return ensured(user_data_dir() / "Backups");
}
std::filesystem::path log_path() {
    return user_data_dir() / "app.log";
}
std::filesystem::path lock_path() {
    return user_data_dir() / "wartorium.lock";
}

} // namespace paths
