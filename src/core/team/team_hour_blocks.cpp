#include "core/team/team_hour_blocks.h"

#include "core/db/billing_rows.h"
#include "core/db/database.h"
#include "core/team/result_row.h"
#include "core/team/team_session_rows.h"
#include "core/team/team_store.h"

namespace team {

namespace {

// Oldest first: by start, then as made.
std::vector<db::HourBlock> hour_blocks_in(Connection& connection, Id cid) {
    const Result result = connection.exec("SELECT * FROM hour_blocks WHERE customer_id = $1 "
                                          "ORDER BY start_day COLLATE \"C\", id",
                                          {cid});
    const Columns columns(result);
    std::vector<db::HourBlock> blocks;
    for (int row = 0; row < result.rows(); ++row) {
        blocks.push_back(db::hour_block_from(ResultRow{result, columns, row}));
    }
    return blocks;
}

} // namespace

db::BlockHistory block_history_in(Connection& connection, Id cid) {
    db::BlockHistory history;
    history.blocks = hour_blocks_in(connection, cid);
    if (!history.blocks.empty()) {
        // Listed by start: the first block starts first.
        history.sessions = customer_sessions_in(connection, cid, history.blocks.front().start);
    }
    return history;
}

std::vector<db::HourBlock> TeamStore::list_hour_blocks(Id cid) {
    std::lock_guard lock(mutex_);
    return hour_blocks_in(connection_, cid);
}

db::BlockHistory TeamStore::block_history(Id cid) {
    std::lock_guard lock(mutex_);
    // Blocks and sessions read at one moment.
    return connection_.transaction([cid](Connection& reading) {
        reading.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        return block_history_in(reading, cid);
    });
}

Id TeamStore::save_hour_block(Id cid, const db::HourBlockData& data, std::optional<Id> bid) {
    if (const std::optional<std::string> problem = db::hour_block_problem(data)) {
        throw db::HourBlockRefused(*problem);
    }
    std::lock_guard lock(mutex_);
    if (bid) {
        connection_.exec("UPDATE hour_blocks SET minutes = $1, start_day = $2, end_day = $3, "
                         "price_cents = $4 WHERE id = $5",
                         {data.minutes, data.start, data.end, data.price_cents, *bid});
        return *bid;
    }
    return connection_
        .exec("INSERT INTO hour_blocks (minutes, start_day, end_day, price_cents, customer_id, "
              "created) VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
              {data.minutes, data.start, data.end, data.price_cents, cid, db::now_text()})
        .integer(0, "id");
}

void TeamStore::delete_hour_block(Id bid) {
    std::lock_guard lock(mutex_);
    connection_.exec("DELETE FROM hour_blocks WHERE id = $1", {bid});
}

} // namespace team
