// Local data taken into the team by a technician who joins it: the local file's customers,
// credential entries, connections, invoices, sessions and hour blocks, each as a new row of the
// team beside the others' data, its references turned into the team's ids. The team keeps which
// rows of which file it took (table moved_rows, by the file's identity), so that a second run
// takes only what is new. Sessions carry the login role as their technician; passwords go
// through the team's row writer, which seals them for the team. The local file only gains its
// identity.
#pragma once

#include "core/team/row_counts.h"
#include "core/team/team_key_keeping.h"

#include <optional>
#include <string>

namespace SQLite {
class Database;
} // namespace SQLite

namespace team {

class Connection;

struct MovedIntoTeam {
    // Taken into the team by this run.
    RowCounts copied;
    // Taken by an earlier run and still in the team: left as they are.
    RowCounts already;
};

// The result line: "2 Kunden, 3 Verbindungen übernommen; 1 Kunde war schon im Team".
std::string moved_text(const MovedIntoTeam& moved);

// Moves in one transaction: a failure leaves the team as it was. An invoice whose number (or
// place in the count of numbers) the team has given already is refused with a German
// TeamError, and nothing is moved. A row an earlier run took that the team has deleted since
// is taken again.
// Passwords are sealed with the team key `key` (TeamStore::move_local_into_team passes its own).
MovedIntoTeam move_local_into_team(SQLite::Database& local, Connection& team,
                                   const std::optional<KeptKey>& key);

} // namespace team
