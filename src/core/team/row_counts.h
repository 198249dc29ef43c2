// How many rows of each kind a move between the local file and the team took, and their German
// listing in a result line.
#pragma once

#include <cstdint>
#include <string>

namespace team {

struct RowCounts {
    std::int64_t customers = 0;
    std::int64_t credentials = 0;
    std::int64_t connections = 0;
    std::int64_t invoices = 0;
    std::int64_t sessions = 0;
    std::int64_t hour_blocks = 0;

    std::int64_t total() const;
};

// "2 Kunden, 1 Verbindung, 3 Zugangsdaten"; kinds without rows left out, empty for none.
std::string listed(const RowCounts& counts);

} // namespace team
