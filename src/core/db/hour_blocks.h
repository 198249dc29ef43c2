// A customer's prepaid hour blocks ("Kontingent"): listed, saved and deleted; they go with their
// customer.
#pragma once

#include "core/db/records.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace SQLite {
class Database;
} // namespace SQLite

namespace db {

// The fields a save writes.
struct HourBlockData {
    std::int64_t minutes = 0;
    std::string start;
    std::optional<std::string> end;
    std::int64_t price_cents = 0;
};

// A block that cannot be saved as given; the message tells why. Nothing was written.
class HourBlockRefused : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Why the data cannot be saved, in German, or nothing when it can.
std::optional<std::string> hour_block_problem(const HourBlockData& data);

// The customer's blocks, oldest first (by start, then as made).
std::vector<HourBlock> list_hour_blocks(Id cid);
// The same inside an operation already running on its connection.
std::vector<HourBlock> hour_blocks_in(SQLite::Database& database, Id cid);
// A customer's blocks, and its sessions (newest first) since the first block starts; no
// sessions when it has no block. What the drawdown of its blocks needs, read at one moment.
struct BlockHistory {
    std::vector<HourBlock> blocks;
    std::vector<Session> sessions;
};
BlockHistory block_history(Id cid);
// The same inside an operation already running on its connection, such as the invoice's.
BlockHistory block_history_in(SQLite::Database& database, Id cid);
// Updates the block when bid is given, else inserts one for cid; returns its id. Refuses data
// with a problem with HourBlockRefused.
Id save_hour_block(Id cid, const HourBlockData& data, std::optional<Id> bid = std::nullopt);
void delete_hour_block(Id bid);

} // namespace db
