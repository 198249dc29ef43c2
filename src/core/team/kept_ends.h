// Ends of running sessions that could not reach the team server, kept in a file of the data
// folder until they are written there. The file is replaced only by a complete new one.
#pragma once

#include "core/db/records.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace team {

struct KeptEnd {
    // The team database and login it belongs to, as TeamStore names them.
    std::string team;
    db::Id session = 0;
    // The start the session must still have; nothing for an end given by the id alone.
    std::optional<std::string> started;
    std::string ended;
    int ended_offset = 0;
    std::string note;

    bool operator==(const KeptEnd&) const = default;
};

std::filesystem::path kept_ends_path();

// Every kept end, of any team; none without the file. A file that cannot be read throws a
// German message naming it, and stays as it is.
std::vector<KeptEnd> read_kept_ends();
// Keeps the end in place of one kept before for the same session of the same team.
void keep_end(const KeptEnd& end);
// Takes the end out of the file once it is written; the last one takes the file with it.
void forget_end(const KeptEnd& end);

} // namespace team
