// The team's data, all of it as this technician sees it, saved as a new local database file:
// the snapshot of the team (core/team/snapshot.h) with every stored password opened through the
// team store and sealed again for this PC's account (vault::encrypt). Sessions become plain
// local sessions: the file has no technicians.
#pragma once

#include "core/team/row_counts.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace team {

class TeamStore;

struct SavedLocally {
    RowCounts saved;
    // Stored passwords this PC could not open: left out of the file, their rows kept.
    std::int64_t passwords_left_out = 0;
};

// The result line: "Gespeichert in …: 2 Kunden, 3 Verbindungen; 1 Passwort …".
std::string saved_text(const SavedLocally& saved, const std::filesystem::path& file);

// Writes the file at `file`, which is replaced only once the new one is complete; the local
// data file itself is refused with a German message.
SavedLocally save_team_locally(TeamStore& store, const std::filesystem::path& file);

} // namespace team
