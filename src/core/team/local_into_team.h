// Local data moved into an empty team database: every row of the local file's tables, with
// their ids, into the team schema; the team's own columns take their defaults (the login role
// as technician and writer, version 1).
#pragma once

#include <cstdint>

namespace SQLite {
class Database;
} // namespace SQLite

namespace team {

class Connection;

struct MovedRows {
    std::int64_t customers = 0;
    std::int64_t connections = 0;
    std::int64_t sessions = 0;
    std::int64_t invoices = 0;
    std::int64_t hour_blocks = 0;
};

// Copies in one transaction; a team database that holds a customer already is refused with a
// German TeamError, and a failure leaves it empty.
MovedRows move_local_into_team(SQLite::Database& local, Connection& team);

} // namespace team
