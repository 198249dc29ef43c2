#include "core/last_folders.h"

#include "platform/platform.h"

#include <string>
#include <system_error>

namespace last_folders {

namespace {
settings::Value stored_folders(settings::Store& store) {
    std::optional<settings::Value> folders = store.get(settings::LAST_FOLDERS);
    return folders && folders->is_object() ? std::move(*folders) : settings::Value::object();
}
} // namespace

std::optional<std::filesystem::path> get(settings::Store& store, std::string_view kind) {
    const settings::Value folders = stored_folders(store);
    const auto found = folders.find(std::string(kind));
    if (found == folders.end() || !found->is_string()) {
        return std::nullopt;
    }
    const std::filesystem::path folder = platform::path_from_utf8(found->get<std::string>());
    std::error_code error;
    if (!folder.is_absolute() || !std::filesystem::is_directory(folder, error)) {
        return std::nullopt;
    }
    return folder;
}

void remember(settings::Store& store, std::string_view kind, const std::filesystem::path& folder) {
    settings::Value folders = stored_folders(store);
    const std::string text = platform::path_to_utf8(folder);
    settings::Value& entry = folders[std::string(kind)];
    if (entry == text) {
        return;
    }
    entry = text;
    store.set(settings::LAST_FOLDERS, std::move(folders));
}

} // namespace last_folders
