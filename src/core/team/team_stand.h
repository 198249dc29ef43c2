// The newest snapshot of the team's data, kept in the data folder as "team-stand.db" for a start
// without the server: after each daily backup and at each clean exit in team mode.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace store {
class DataStore;
} // namespace store

namespace team {

struct Server;

inline constexpr std::string_view STAND_FILE = "team-stand.db";

std::filesystem::path stand_path(const std::filesystem::path& data_folder);

// Replaces the kept snapshot by a copy of this one, its time kept.
void keep_stand(const std::filesystem::path& snapshot, const std::filesystem::path& data_folder);

// A new snapshot as the kept one, when the store is the team's server; any other store leaves
// it as it is.
void keep_stand_of(store::DataStore& store, const std::filesystem::path& data_folder);

// The day's backup of the team's data in `folder`, named and pruned as the local one
// (db::backup), through a connection of its own, then kept as the newest snapshot; nothing when
// today's backup is there already.
std::optional<std::filesystem::path> backup_day(const Server& server,
                                                const std::filesystem::path& folder,
                                                const std::filesystem::path& data_folder);

// A backup on demand of the team's data in `folder`, named and pruned as the local one
// (db::backup_now), then kept as the newest snapshot; returns the file.
std::filesystem::path backup_now(const Server& server, const std::filesystem::path& folder,
                                 const std::filesystem::path& data_folder);

// When the kept snapshot was taken, as "21.12.2026 18:05"; nothing when there is none.
std::optional<std::string> stand_of(const std::filesystem::path& data_folder);

} // namespace team
