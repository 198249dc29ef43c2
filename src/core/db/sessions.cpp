#include "core/db/sessions.h"

#include <chrono>
#include <string_view>

namespace db {

namespace {

#define SESSIONS_WITH_CUSTOMER                                                                     \
    "SELECT s.*, cu.name AS customer, cu.company AS company,"                                      \
    " CAST(ROUND((julianday(COALESCE(s.ended, s.started)) - julianday(s.started)) * 1440)"         \
    " AS INTEGER) AS minutes, cu.hourly_rate AS hourly_rate"                                       \
    " FROM sessions AS s JOIN customers AS cu ON cu.id = s.customer_id"

// The start day decides; the range on the raw stamp (which begins with its day) only lets
// SQLite walk the index on started instead of reading every session.
#define SESSIONS_OF_DAYS                                                                           \
    SESSIONS_WITH_CUSTOMER                                                                         \
    " WHERE date(s.started) BETWEEN :date_from AND :date_to"                                       \
    " AND s.started >= :date_from AND s.started < :date_to || 'U'"

constexpr const char* LIST_SESSIONS = SESSIONS_OF_DAYS " ORDER BY s.started DESC";
// One customer's sessions are found through idx_sess_customer.
constexpr const char* LIST_CUSTOMER_SESSIONS =
    SESSIONS_OF_DAYS " AND s.customer_id = :cid ORDER BY s.started DESC";
constexpr const char* LIST_RUNNING_SESSIONS =
    SESSIONS_WITH_CUSTOMER " WHERE s.ended IS NULL ORDER BY s.started";
#undef SESSIONS_OF_DAYS
#undef SESSIONS_WITH_CUSTOMER

// Seconds since 1970 of a stamp YYYY-MM-DDTHH:MM:SS (or with a blank for the "T"), read as
// UTC like SQLite's date functions; nothing for any other text.
std::optional<std::int64_t> stamp_seconds(std::string_view stamp) {
    const auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (std::size_t index = at; index < at + length; ++index) {
            if (index >= stamp.size() || stamp[index] < '0' || stamp[index] > '9') {
                return std::nullopt;
            }
            value = value * 10 + (stamp[index] - '0');
        }
        return value;
    };
    const auto year = number(0, 4);
    const auto month = number(5, 2);
    const auto day = number(8, 2);
    const auto hour = number(11, 2);
    const auto minute = number(14, 2);
    const auto second = number(17, 2);
    if (stamp.size() != 19 || !year || !month || !day || !hour || !minute || !second ||
        stamp[4] != '-' || stamp[7] != '-' || (stamp[10] != 'T' && stamp[10] != ' ') ||
        stamp[13] != ':' || stamp[16] != ':') {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok()) {
        return std::nullopt;
    }
    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    return days * 86400 + *hour * 3600 + *minute * 60 + *second;
}

std::optional<std::int64_t> seconds_between(const std::string& started, const std::string& ended) {
    const std::optional<std::int64_t> from = stamp_seconds(started);
    const std::optional<std::int64_t> to = stamp_seconds(ended);
    if (!from || !to) {
        return std::nullopt;
    }
    return *to - *from;
}

Session read_session(const SQLite::Statement& row) {
    Session session;
    session.id = row.getColumn("id").getInt64();
    session.customer_id = row.getColumn("customer_id").getInt64();
    session.connection_id = optional_id(row, "connection_id");
    session.conn_type = text(row, "conn_type");
    session.started = text(row, "started");
    session.ended = optional_text(row, "ended");
    session.note = text(row, "note");
    session.customer = text(row, "customer");
    session.company = text(row, "company");
    session.minutes = row.getColumn("minutes").getInt();
    // Counted here rather than in SQL: date functions on every row made the list 30 % slower.
    session.seconds =
        session.ended ? seconds_between(session.started, *session.ended) : std::nullopt;
    session.hourly_rate = optional_rate(row, "hourly_rate", session.customer_id);
    session.invoiced_at = optional_text(row, "invoiced_at");
    return session;
}

std::vector<Session> read_sessions(SQLite::Statement& query) {
    std::vector<Session> sessions;
    while (query.executeStep()) {
        sessions.push_back(read_session(query));
    }
    return sessions;
}

// An invoiced session is kept as it was invoiced until its mark is removed.
void refuse_invoiced(SQLite::Database& database, Id sid) {
    SQLite::Statement query(database,
                            "SELECT 1 FROM sessions WHERE id = ? AND invoiced_at IS NOT NULL");
    query.bind(1, sid);
    if (query.executeStep()) {
        throw SessionInvoiced();
    }
}

} // namespace

Id start_session(Id cid, std::optional<Id> conn_id, const std::string& conn_type) {
    return connect([&](SQLite::Database& database) {
        SQLite::Statement insert(database, "INSERT INTO sessions (customer_id, connection_id, "
                                           "conn_type, started) VALUES (?, ?, ?, ?)");
        insert.bind(1, cid);
        if (conn_id) {
            insert.bind(2, *conn_id);
        } else {
            insert.bind(2);
        }
        insert.bind(3, conn_type);
        insert.bind(4, _now());
        insert.exec();
        return database.getLastInsertRowid();
    });
}

void end_session(Id sid, const std::string& note) {
    end_session_at(sid, _now(), note);
}

void end_session_at(Id sid, const std::string& ended, const std::string& note) {
    connect([&](SQLite::Database& database) {
        refuse_invoiced(database, sid);
        // An empty note keeps the one stored, which may have been typed on the reports page.
        SQLite::Statement update(
            database, "UPDATE sessions SET ended = ?, note = COALESCE(NULLIF(?, ''), note) "
                      "WHERE id = ?");
        update.bind(1, ended);
        update.bind(2, note);
        update.bind(3, sid);
        update.exec();
    });
}

std::vector<Session> list_sessions(const std::string& date_from, const std::string& date_to,
                                   std::optional<Id> cid) {
    return connect([&](SQLite::Database& database) {
        const bool one_customer = cid.value_or(0) != 0;
        SQLite::Statement query(database, one_customer ? LIST_CUSTOMER_SESSIONS : LIST_SESSIONS);
        query.bind(":date_from", date_from);
        query.bind(":date_to", date_to);
        if (one_customer) {
            query.bind(":cid", *cid);
        }
        return read_sessions(query);
    });
}

std::vector<Session> list_running_sessions() {
    return connect([](SQLite::Database& database) {
        SQLite::Statement query(database, LIST_RUNNING_SESSIONS);
        return read_sessions(query);
    });
}

int set_invoiced(const std::vector<Id>& sids, bool invoiced) {
    return connect([&](SQLite::Database& database) {
        // Only ended sessions can be invoiced; a mark once set keeps its first stamp.
        SQLite::Statement update(database,
                                 invoiced ? "UPDATE sessions SET invoiced_at = ? WHERE id = ? AND "
                                            "ended IS NOT NULL AND invoiced_at IS NULL"
                                          : "UPDATE sessions SET invoiced_at = NULL WHERE id = ?2 "
                                            "AND invoiced_at IS NOT NULL");
        const std::string now = _now();
        int changed = 0;
        for (Id sid : sids) {
            if (invoiced) {
                update.bind(1, now);
            }
            update.bind(2, sid);
            changed += update.exec();
            update.reset();
        }
        return changed;
    });
}

void update_session_note(Id sid, const std::string& note) {
    connect([&](SQLite::Database& database) {
        refuse_invoiced(database, sid);
        SQLite::Statement update(database, "UPDATE sessions SET note = ? WHERE id = ?");
        update.bind(1, note);
        update.bind(2, sid);
        update.exec();
    });
}

void delete_session(Id sid) {
    connect([&](SQLite::Database& database) {
        refuse_invoiced(database, sid);
        SQLite::Statement remove(database, "DELETE FROM sessions WHERE id = ?");
        remove.bind(1, sid);
        remove.exec();
    });
}

SessionInvoiced::SessionInvoiced()
    : std::runtime_error("Die Sitzung ist als verrechnet markiert und kann erst geändert oder "
                         "gelöscht werden, wenn die Markierung entfernt ist.") {}

} // namespace db
