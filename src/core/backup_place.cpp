#include "core/backup_place.h"

#include "core/paths.h"
#include "platform/platform.h"

#include <system_error>

namespace backup_place {

std::optional<std::filesystem::path> chosen(settings::Store& store) {
    const std::optional<settings::Value> stored = store.get(FOLDER_KEY);
    if (!stored || !stored->is_string() || stored->get<std::string>().empty()) {
        return std::nullopt;
    }
    return platform::path_from_utf8(stored->get<std::string>());
}

bool reachable(const std::filesystem::path& folder) {
    std::error_code unreadable;
    return folder.is_absolute() && std::filesystem::is_directory(folder, unreadable);
}

Place current(settings::Store& store) {
    const std::optional<std::filesystem::path> folder = chosen(store);
    if (!folder) {
        return {paths::backup_dir(), std::nullopt};
    }
    if (!reachable(*folder)) {
        return {paths::backup_dir(), folder};
    }
    return {*folder, std::nullopt};
}

std::string fallback_message(const Place& place) {
    return "Der Backup-Ordner „" + platform::path_to_utf8(place.unreachable.value_or("")) +
           "“ ist nicht erreichbar (Netzlaufwerk nicht verbunden oder Laufwerk nicht "
           "angeschlossen?). Die Backups gehen bis dahin in den Datenordner: " +
           platform::path_to_utf8(place.folder);
}

} // namespace backup_place
