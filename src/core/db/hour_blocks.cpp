#include "core/db/hour_blocks.h"

#include "core/billing.h"
#include "core/calendar.h"
#include "core/db/billing_rows.h"
#include "core/db/database.h"
#include "core/db/session_rows.h"
#include "core/db/statement_row.h"
#include "core/hour_blocks.h"

namespace db {

namespace {

constexpr const char* CUSTOMER_BLOCKS =
    "SELECT * FROM hour_blocks WHERE customer_id = ? ORDER BY start_day, id";

HourBlock read_block(const SQLite::Statement& row) {
    return hour_block_from(StatementRow{row, ColumnPlaces(row)});
}

void bind_data(SQLite::Statement& statement, const HourBlockData& data) {
    statement.bind(1, data.minutes);
    statement.bind(2, data.start);
    if (data.end) {
        statement.bind(3, *data.end);
    } else {
        statement.bind(3);
    }
    statement.bind(4, data.price_cents);
}

} // namespace

std::optional<std::string> hour_block_problem(const HourBlockData& data) {
    if (data.minutes <= 0 || data.minutes > hour_blocks::LARGEST_HOURS * 60) {
        return "Die Stunden eines Kontingents liegen zwischen einer Minute und " +
               std::to_string(hour_blocks::LARGEST_HOURS) + " Stunden.";
    }
    if (!calendar::is_day(data.start)) {
        return "„" + data.start + "“ ist kein Datum (JJJJ-MM-TT).";
    }
    if (data.end && !calendar::is_day(*data.end)) {
        return "„" + *data.end + "“ ist kein Datum (JJJJ-MM-TT).";
    }
    if (data.end && *data.end < data.start) {
        return std::string("Das Kontingent endet vor seinem Beginn.");
    }
    if (!billing::in_range(data.price_cents)) {
        return "Der Preis liegt zwischen 0.00 und " +
               billing::format_amount(billing::LARGEST_CENTS) + ".";
    }
    return std::nullopt;
}

std::vector<HourBlock> hour_blocks_in(SQLite::Database& database, Id cid) {
    SQLite::Statement query(database, CUSTOMER_BLOCKS);
    query.bind(1, cid);
    std::vector<HourBlock> blocks;
    while (query.executeStep()) {
        blocks.push_back(read_block(query));
    }
    return blocks;
}

std::vector<HourBlock> list_hour_blocks(Id cid) {
    return with_database([&](SQLite::Database& database) { return hour_blocks_in(database, cid); });
}

BlockHistory block_history_in(SQLite::Database& database, Id cid) {
    BlockHistory history;
    history.blocks = hour_blocks_in(database, cid);
    if (!history.blocks.empty()) {
        // Listed by start: the first block starts first.
        history.sessions = customer_sessions_in(database, cid, history.blocks.front().start);
    }
    return history;
}

BlockHistory block_history(Id cid) {
    return with_database(
        [&](SQLite::Database& database) { return block_history_in(database, cid); });
}

Id save_hour_block(Id cid, const HourBlockData& data, std::optional<Id> bid) {
    if (const std::optional<std::string> problem = hour_block_problem(data)) {
        throw HourBlockRefused(*problem);
    }
    return with_database([&](SQLite::Database& database) {
        if (bid) {
            SQLite::Statement update(database, "UPDATE hour_blocks SET minutes = ?, start_day = ?, "
                                               "end_day = ?, price_cents = ? WHERE id = ?");
            bind_data(update, data);
            update.bind(5, *bid);
            update.exec();
            return *bid;
        }
        SQLite::Statement insert(database,
                                 "INSERT INTO hour_blocks (minutes, start_day, end_day, "
                                 "price_cents, customer_id, created) VALUES (?, ?, ?, ?, ?, ?)");
        bind_data(insert, data);
        insert.bind(5, cid);
        insert.bind(6, now_text());
        insert.exec();
        return Id{database.getLastInsertRowid()};
    });
}

void delete_hour_block(Id bid) {
    with_database([&](SQLite::Database& database) {
        SQLite::Statement remove(database, "DELETE FROM hour_blocks WHERE id = ?");
        remove.bind(1, bid);
        remove.exec();
    });
}

} // namespace db
