#include "core/team/team_session_rows.h"

#include "core/billing_settings.h"
#include "core/db/session_queries.h"
#include "core/db/session_reader.h"

#include <array>
#include <cstddef>

namespace team {

namespace {

// A row of a team session query, for the reader both stores share.
class TeamSessionRow {
public:
    using Places = std::array<int, db::SESSION_COLUMN_NAMES.size()>;

    TeamSessionRow(const Result& result, int row, const Places& at)
        : result_(result), row_(row), at_(at) {}

    static Places places(const Result& result) {
        return db::session_columns([&](const char* name) { return result.column(name); });
    }

    db::Id integer(db::SessionColumn column) const { return result_.integer(row_, _at(column)); }
    std::string text(db::SessionColumn column) const { return result_.text(row_, _at(column)); }
    std::optional<std::string> optional_text(db::SessionColumn column) const {
        return result_.optional_text(row_, _at(column));
    }
    std::optional<std::int64_t> optional_integer(db::SessionColumn column) const {
        return result_.optional_integer(row_, _at(column));
    }
    // The column is a bigint; only its range is checked.
    std::optional<std::int64_t> rate(db::SessionColumn column, db::Id customer_id) const {
        const std::optional<std::int64_t> cents = optional_integer(column);
        if (!cents) {
            return std::nullopt;
        }
        return billing::checked_rate(*cents, "Kunde " + std::to_string(customer_id));
    }

private:
    int _at(db::SessionColumn column) const { return at_[static_cast<std::size_t>(column)]; }

    const Result& result_;
    int row_;
    const Places& at_;
};

} // namespace

std::vector<db::Session> read_sessions(const Result& result) {
    const TeamSessionRow::Places places = TeamSessionRow::places(result);
    const int technician = result.column("technician");
    std::vector<db::Session> sessions;
    for (int row = 0; row < result.rows(); ++row) {
        db::Session session = db::read_session(TeamSessionRow(result, row, places));
        session.technician = result.text(row, technician);
        sessions.push_back(std::move(session));
    }
    return sessions;
}

std::vector<db::Session> sessions_of_invoice(Connection& connection, db::Id invoice_id) {
    return read_sessions(connection.exec(
        DB_SESSIONS_WITH_CUSTOMER " WHERE s.invoice_id = $1 ORDER BY s.started COLLATE \"C\", s.id",
        {invoice_id}));
}

std::vector<db::Session> customer_sessions_in(Connection& connection, db::Id cid,
                                              const std::string& from_day) {
    // Stamps compare as the local file compares them, byte by byte.
    return read_sessions(connection.exec(
        DB_SESSIONS_WITH_CUSTOMER " WHERE s.customer_id = $1 AND s.started COLLATE \"C\" >= $2"
                                  " ORDER BY s.started COLLATE \"C\" DESC, s.id DESC",
        {cid, from_day}));
}

} // namespace team
