#include "core/paths.h"

#include "core/constants.h"
#include "platform/platform.h"

namespace paths {

namespace {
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

std::filesystem::path user_data_dir() {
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
