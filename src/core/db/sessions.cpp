#include "core/db/sessions.h"

#include "core/db/database.h"
#include "core/db/session_queries.h"
#include "core/db/session_reader.h"
#include "core/db/session_rows.h"

#include <array>
#include <cstddef>

namespace db {

namespace {

using time_stamp::Stamp;

// The start day decides; the range on the raw stamp (which begins with its day) only lets
// SQLite walk the index on started instead of reading every session.
#define SESSIONS_OF_DAYS                                                                           \
    DB_SESSIONS_WITH_CUSTOMER                                                                      \
    " WHERE date(s.started) BETWEEN :date_from AND :date_to"                                       \
    " AND s.started >= :date_from AND s.started < :date_to || 'U'"

constexpr const char* LIST_SESSIONS = SESSIONS_OF_DAYS " ORDER BY s.started DESC";
// One customer's sessions are found through idx_sess_customer.
constexpr const char* LIST_CUSTOMER_SESSIONS =
    SESSIONS_OF_DAYS " AND s.customer_id = :cid ORDER BY s.started DESC";
constexpr const char* LIST_SESSIONS_WITHOUT_CUSTOMER =
    SESSIONS_OF_DAYS " AND s.customer_id IS NULL ORDER BY s.started DESC";
constexpr const char* GET_SESSION = DB_SESSIONS_WITH_CUSTOMER " WHERE s.id = ?";
constexpr const char* INVOICE_SESSIONS =
    DB_SESSIONS_WITH_CUSTOMER " WHERE s.invoice_id = ? ORDER BY s.started";
#undef SESSIONS_OF_DAYS

// A row of an SQLite session query, for the reader both stores share.
class SqliteSessionRow {
public:
    using Places = std::array<int, SESSION_COLUMN_NAMES.size()>;

    SqliteSessionRow(const SQLite::Statement& row, const Places& at) : row_(row), at_(at) {}

    static Places places(const SQLite::Statement& query) {
        return session_columns([&](const char* name) { return query.getColumnIndex(name); });
    }

    Id integer(SessionColumn column) const { return row_.getColumn(_at(column)).getInt64(); }
    std::string text(SessionColumn column) const { return db::text(row_, _at(column)); }
    std::optional<std::string> optional_text(SessionColumn column) const {
        return db::optional_text(row_, _at(column));
    }
    std::optional<std::int64_t> optional_integer(SessionColumn column) const {
        return optional_id(row_, _at(column));
    }
    std::optional<std::int64_t> rate(SessionColumn column, Id customer_id) const {
        return optional_rate(row_, _at(column), customer_id);
    }

private:
    int _at(SessionColumn column) const { return at_[static_cast<std::size_t>(column)]; }

    const SQLite::Statement& row_;
    const Places& at_;
};

std::vector<Session> read_sessions(SQLite::Statement& query) {
    const SqliteSessionRow::Places places = SqliteSessionRow::places(query);
    std::vector<Session> sessions;
    while (query.executeStep()) {
        sessions.push_back(read_session(SqliteSessionRow(query, places)));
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

void write_end(SQLite::Database& database, Id sid, const Stamp& ended, const std::string& note) {
    refuse_invoiced(database, sid);
    // An empty note keeps the one stored, which may have been typed on the reports page.
    SQLite::Statement update(database, "UPDATE sessions SET ended = ?, ended_offset = ?, "
                                       "note = COALESCE(NULLIF(?, ''), note) WHERE id = ?");
    update.bind(1, ended.text());
    update.bind(2, ended.offset_minutes());
    update.bind(3, note);
    update.bind(4, sid);
    update.exec();
}

} // namespace

Id start_session(Id cid, std::optional<Id> conn_id, const std::string& conn_type) {
    return with_database([&](SQLite::Database& database) {
        const Stamp started = Stamp::now();
        SQLite::Statement insert(database, "INSERT INTO sessions (customer_id, connection_id, "
                                           "conn_type, started, started_offset) "
                                           "VALUES (?, ?, ?, ?, ?)");
        insert.bind(1, cid);
        if (conn_id) {
            insert.bind(2, *conn_id);
        } else {
            insert.bind(2);
        }
        insert.bind(3, conn_type);
        insert.bind(4, started.text());
        insert.bind(5, started.offset_minutes());
        insert.exec();
        return database.getLastInsertRowid();
    });
}

Id start_quick_session(const std::string& conn_type, const std::string& address) {
    return with_database([&](SQLite::Database& database) {
        const Stamp started = Stamp::now();
        SQLite::Statement insert(database, "INSERT INTO sessions (conn_type, quick_address, "
                                           "started, started_offset) VALUES (?, ?, ?, ?)");
        insert.bind(1, conn_type);
        insert.bind(2, address);
        insert.bind(3, started.text());
        insert.bind(4, started.offset_minutes());
        insert.exec();
        return database.getLastInsertRowid();
    });
}

Id record_session(Id cid, const std::string& conn_type, const Stamp& started, const Stamp& ended,
                  const std::string& note) {
    return with_database([&](SQLite::Database& database) {
        SQLite::Statement insert(database, "INSERT INTO sessions (customer_id, conn_type, started, "
                                           "started_offset, ended, ended_offset, note) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, cid);
        insert.bind(2, conn_type);
        insert.bind(3, started.text());
        insert.bind(4, started.offset_minutes());
        insert.bind(5, ended.text());
        insert.bind(6, ended.offset_minutes());
        insert.bind(7, note);
        insert.exec();
        return database.getLastInsertRowid();
    });
}

bool assign_session(Id sid, Id cid, std::optional<Id> conn_id) {
    return with_database([&](SQLite::Database& database) {
        SQLite::Statement update(database,
                                 "UPDATE sessions SET customer_id = ?, connection_id = "
                                 "COALESCE(?, connection_id) WHERE id = ? AND customer_id IS NULL");
        update.bind(1, cid);
        if (conn_id) {
            update.bind(2, *conn_id);
        } else {
            update.bind(2);
        }
        update.bind(3, sid);
        return update.exec() > 0;
    });
}

void end_session(Id sid, const std::string& note) {
    end_session_at(sid, Stamp::now(), note);
}

void end_session_at(Id sid, const Stamp& ended, const std::string& note) {
    with_database([&](SQLite::Database& database) { write_end(database, sid, ended, note); });
}

bool end_same_session(Id sid, const std::string& started, const Stamp& ended,
                      const std::string& note) {
    return with_database([&](SQLite::Database& database) {
        SQLite::Statement same(database, "SELECT 1 FROM sessions WHERE id = ? AND started = ?");
        same.bind(1, sid);
        same.bind(2, started);
        if (!same.executeStep()) {
            return false;
        }
        write_end(database, sid, ended, note);
        return true;
    });
}

bool keep_note(Id sid, const std::string& started, const std::string& note) {
    return with_database([&](SQLite::Database& database) {
        SQLite::Statement update(database, "UPDATE sessions SET note = ? WHERE id = ? AND "
                                           "started = ? AND invoiced_at IS NULL");
        update.bind(1, note);
        update.bind(2, sid);
        update.bind(3, started);
        return update.exec() > 0;
    });
}

std::optional<Session> session_in(SQLite::Database& database, Id sid) {
    SQLite::Statement query(database, GET_SESSION);
    query.bind(1, sid);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return read_session(SqliteSessionRow(query, SqliteSessionRow::places(query)));
}

std::vector<Session> sessions_of_invoice(SQLite::Database& database, Id invoice_id) {
    SQLite::Statement query(database, INVOICE_SESSIONS);
    query.bind(1, invoice_id);
    return read_sessions(query);
}

std::vector<Session> customer_sessions_in(SQLite::Database& database, Id cid,
                                          const std::string& from_day) {
    SQLite::Statement query(database, LIST_CUSTOMER_SESSIONS);
    query.bind(":date_from", from_day);
    query.bind(":date_to", "9999-12-31");
    query.bind(":cid", cid);
    return read_sessions(query);
}

std::optional<Session> get_session(Id sid) {
    return with_database([&](SQLite::Database& database) { return session_in(database, sid); });
}

std::vector<Session> list_sessions(const std::string& date_from, const std::string& date_to,
                                   std::optional<Id> cid) {
    return with_database([&](SQLite::Database& database) {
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

std::vector<Session> list_sessions_without_customer(const std::string& date_from,
                                                    const std::string& date_to) {
    return with_database([&](SQLite::Database& database) {
        SQLite::Statement query(database, LIST_SESSIONS_WITHOUT_CUSTOMER);
        query.bind(":date_from", date_from);
        query.bind(":date_to", date_to);
        return read_sessions(query);
    });
}

bool has_sessions_without_customer() {
    return with_database([](SQLite::Database& database) {
        SQLite::Statement query(database, "SELECT 1 FROM sessions WHERE customer_id IS NULL");
        return query.executeStep();
    });
}

std::vector<Session> list_running_sessions() {
    return with_database([](SQLite::Database& database) {
        SQLite::Statement query(database, LIST_RUNNING_SESSIONS_SQL);
        return read_sessions(query);
    });
}

int set_invoiced(const std::vector<Id>& sids, bool invoiced) {
    return with_database([&](SQLite::Database& database) {
        // Only ended sessions of a customer can be invoiced; a mark once set keeps its first
        // stamp. The mark of a session on an invoice goes only with the invoice's cancelling.
        SQLite::Statement update(database,
                                 invoiced ? "UPDATE sessions SET invoiced_at = ? WHERE id = ? AND "
                                            "ended IS NOT NULL AND invoiced_at IS NULL AND "
                                            "customer_id IS NOT NULL"
                                          : "UPDATE sessions SET invoiced_at = NULL WHERE id = ?2 "
                                            "AND invoiced_at IS NOT NULL AND invoice_id IS NULL");
        const std::string now = now_text();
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

void correct_session(Id sid, const Stamp& started, const Stamp& ended, const std::string& note) {
    with_database([&](SQLite::Database& database) {
        refuse_invoiced(database, sid);
        SQLite::Statement update(database, "UPDATE sessions SET started = ?, started_offset = ?, "
                                           "ended = ?, ended_offset = ?, note = ? WHERE id = ?");
        update.bind(1, started.text());
        update.bind(2, started.offset_minutes());
        update.bind(3, ended.text());
        update.bind(4, ended.offset_minutes());
        update.bind(5, note);
        update.bind(6, sid);
        update.exec();
    });
}

void update_session_note(Id sid, const std::string& note) {
    with_database([&](SQLite::Database& database) {
        refuse_invoiced(database, sid);
        SQLite::Statement update(database, "UPDATE sessions SET note = ? WHERE id = ?");
        update.bind(1, note);
        update.bind(2, sid);
        update.exec();
    });
}

void delete_session(Id sid) {
    delete_sessions({sid});
}

void delete_sessions(const std::vector<Id>& sids) {
    with_database([&](SQLite::Database& database) {
        SQLite::Statement remove(database, "DELETE FROM sessions WHERE id = ?");
        for (Id sid : sids) {
            refuse_invoiced(database, sid);
            remove.bind(1, sid);
            remove.exec();
            remove.reset();
        }
    });
}

SessionInvoiced::SessionInvoiced()
    : std::runtime_error("Die Sitzung ist als verrechnet markiert und kann erst geändert oder "
                         "gelöscht werden, wenn die Markierung entfernt ist.") {}

} // namespace db
