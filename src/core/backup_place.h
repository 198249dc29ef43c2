// Where the backups go: the folder the user chose (a network share, a USB drive) while it can
// be reached, else "Backups" in the data folder.
#pragma once

#include "core/settings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace backup_place {

// The setting that holds the chosen folder; absent or empty: the data folder.
inline constexpr std::string_view FOLDER_KEY = "backup_folder";

struct Place {
    std::filesystem::path folder;
    // The chosen folder, when it could not be reached and the data folder stands in for it.
    std::optional<std::filesystem::path> unreachable;
};

// The chosen folder as stored, or nothing when the backups go to the data folder.
std::optional<std::filesystem::path> chosen(settings::Store& store);

// Whether backups can go into the folder: an existing folder, given with its full path. A
// missing folder is never created, so that a drive not attached does not get a local stand-in.
bool reachable(const std::filesystem::path& folder);

// Where backups go now.
Place current(settings::Store& store);

// What the user is told when the chosen folder of `place` could not be reached.
std::string fallback_message(const Place& place);

} // namespace backup_place
