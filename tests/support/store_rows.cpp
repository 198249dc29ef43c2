#include "support/store_rows.h"

#include "core/db/database.h"

#include <SQLiteCpp/Statement.h>

namespace testing_support {

StoreRows::StoreRows(TeamDatabase* team) {
    if (team) {
        team_ = std::make_unique<team::Connection>(team->server());
    }
}

void StoreRows::exec(const std::string& sql, const std::vector<team::Param>& params) {
    value(sql, params);
}

std::optional<std::string> StoreRows::value(const std::string& sql,
                                            const std::vector<team::Param>& params) {
    if (team_) {
        const team::Result result = team_->exec(sql, params);
        return result.rows() > 0 ? result.optional_text(0, 0) : std::nullopt;
    }
    SQLite::Database database = db::open_connection();
    SQLite::Statement statement(database, sql);
    for (std::size_t index = 0; index < params.size(); ++index) {
        const int place = static_cast<int>(index) + 1;
        if (params[index].value) {
            statement.bind(place, *params[index].value);
        } else {
            statement.bind(place);
        }
    }
    if (!statement.executeStep() || statement.getColumnCount() == 0) {
        return std::nullopt;
    }
    return db::optional_text(statement, 0);
}

std::int64_t StoreRows::add_customer(const std::string& name, std::optional<std::int64_t> rate) {
    return std::stoll(*value("INSERT INTO customers (name, hourly_rate, created, updated) "
                             "VALUES ($1, $2, '2026-01-01T08:00:00', '2026-01-01T08:00:00') "
                             "RETURNING id",
                             {name, rate}));
}

std::int64_t StoreRows::add_session(std::optional<std::int64_t> cid, const std::string& started,
                                    const std::optional<std::string>& ended) {
    return std::stoll(*value("INSERT INTO sessions (customer_id, conn_type, started, ended, "
                             "started_offset, ended_offset) VALUES ($1, 'anydesk', $2, $3, 60, "
                             "60) RETURNING id",
                             {cid, started, ended}));
}

} // namespace testing_support
