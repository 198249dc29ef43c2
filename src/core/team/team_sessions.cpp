// The team store's session log: the local store's operations on the team server, with each
// session's technician, and the ends kept while the server is away.
#include "core/billing_settings.h"
#include "core/db/database.h"
#include "core/db/session_queries.h"
#include "core/db/session_reader.h"
#include "core/logfile.h"
#include "core/store/end_kept.h"
#include "core/team/kept_ends.h"
#include "core/team/team_session_rows.h"
#include "core/team/team_store.h"

#include <array>
#include <cstddef>

namespace team {

namespace {

using time_stamp::Stamp;

// The start day decides, as SQLite's date() reads it from the stamp's beginning; the stamps are
// compared byte for byte, as in the local file, whatever the database's collation.
#define TEAM_SESSIONS_OF_DAYS                                                                      \
    DB_SESSIONS_WITH_CUSTOMER                                                                      \
    " WHERE left(s.started, 10) COLLATE \"C\" BETWEEN $1 AND $2"                                   \
    " AND s.started COLLATE \"C\" >= $1 AND s.started COLLATE \"C\" < $2::text || 'U'"
#define NEWEST_FIRST " ORDER BY s.started COLLATE \"C\" DESC, s.id DESC"

constexpr const char* LIST_SESSIONS = TEAM_SESSIONS_OF_DAYS NEWEST_FIRST;
constexpr const char* LIST_CUSTOMER_SESSIONS =
    TEAM_SESSIONS_OF_DAYS " AND s.customer_id = $3" NEWEST_FIRST;
constexpr const char* LIST_SESSIONS_WITHOUT_CUSTOMER =
    TEAM_SESSIONS_OF_DAYS " AND s.customer_id IS NULL" NEWEST_FIRST;
constexpr const char* GET_SESSION = DB_SESSIONS_WITH_CUSTOMER " WHERE s.id = $1";
constexpr const char* OWN_RUNNING_SESSIONS = DB_SESSIONS_WITH_CUSTOMER
    " WHERE s.ended IS NULL AND s.technician = $1 ORDER BY s.started COLLATE \"C\", s.id";
constexpr const char* OTHERS_RUNNING_SESSIONS =
    DB_SESSIONS_WITH_CUSTOMER " WHERE s.ended IS NULL AND s.technician <> $1" NEWEST_FIRST;
#undef NEWEST_FIRST
#undef TEAM_SESSIONS_OF_DAYS

// An empty note keeps the one stored, which may have been typed on the reports page.
constexpr const char* WRITE_END = "UPDATE sessions SET ended = $1, ended_offset = $2, "
                                  "note = COALESCE(NULLIF($3, ''), note) WHERE id = $4";

// The ids as a bigint[] parameter.
std::string id_array(const std::vector<Id>& ids) {
    std::string array = "{";
    for (const Id id : ids) {
        array += (array.size() > 1 ? "," : "") + std::to_string(id);
    }
    return array + "}";
}

// An invoiced session is kept as it was invoiced until its mark is removed; the rows stay
// locked until the transaction ends, so that no invoice takes them meanwhile.
void refuse_invoiced(Connection& connection, const std::vector<Id>& sids) {
    const Result rows = connection.exec("SELECT invoiced_at IS NOT NULL AS invoiced FROM sessions "
                                        "WHERE id = ANY($1::bigint[]) FOR UPDATE",
                                        {id_array(sids)});
    for (int row = 0; row < rows.rows(); ++row) {
        if (rows.boolean(row, "invoiced")) {
            throw db::SessionInvoiced();
        }
    }
}

// Inside the transaction that refuses an invoiced session.
void write_end(Connection& inside, Id sid, const Stamp& ended, const std::string& note) {
    refuse_invoiced(inside, {sid});
    inside.exec(WRITE_END, {ended.text(), ended.offset_minutes(), note, sid});
}

// Writes a running session's end; a server out of reach has it kept for later instead, which
// EndKept says.
template <class Write> auto keeping_when_away(const KeptEnd& end, Write&& write) {
    try {
        return write();
    } catch (const TeamError& error) {
        if (error.kind() != TeamError::Kind::unreachable) {
            throw;
        }
        keep_end(end);
        throw store::EndKept();
    }
}

} // namespace

void TeamStore::_start_keeping_ends() {
    const Result database = connection_.exec("SELECT current_database() AS name");
    kept_team_ = technician_ + "@" + connection_.server_name() + "/" + database.text(0, "name");
    // Runs inside the call that found the server back, which holds the mutex already.
    const auto write_quietly = [this] {
        try {
            _write_kept_ends();
        } catch (const TeamError& error) {
            if (error.kind() == TeamError::Kind::unreachable) {
                throw;
            }
            logfile::warning(error.what());
        } catch (const std::runtime_error& error) {
            // A kept file that cannot be read stays for write_kept_ends to report.
            logfile::warning(error.what());
        }
    };
    connection_.when_back(write_quietly);
    write_quietly();
}

void TeamStore::write_kept_ends() {
    std::lock_guard lock(mutex_);
    // A server found back here has them written on its return already, before this goes on.
    connection_.exec("SELECT 1");
    _write_kept_ends();
}

void TeamStore::_write_kept_ends() {
    for (const KeptEnd& end : read_kept_ends()) {
        if (end.team != kept_team_) {
            continue;
        }
        const Result written = connection_.exec(
            std::string(WRITE_END) +
                " AND ended IS NULL AND invoiced_at IS NULL AND ($5::text IS NULL OR started = $5)",
            {end.ended, end.ended_offset, end.note, end.session, end.started});
        if (written.changed() == 0) {
            logfile::info("Das aufbewahrte Ende der Sitzung " + std::to_string(end.session) +
                          " entfällt: Sie ist inzwischen beendet oder gelöscht.");
        }
        forget_end(end);
    }
}

Id TeamStore::start_session(Id cid, std::optional<Id> conn_id, const std::string& conn_type) {
    std::lock_guard lock(mutex_);
    const Stamp started = Stamp::now();
    return connection_
        .exec("INSERT INTO sessions (customer_id, connection_id, conn_type, started, "
              "started_offset) VALUES ($1, $2, $3, $4, $5) RETURNING id",
              {cid, conn_id, conn_type, started.text(), started.offset_minutes()})
        .integer(0, "id");
}

Id TeamStore::start_quick_session(const std::string& conn_type, const std::string& address) {
    std::lock_guard lock(mutex_);
    const Stamp started = Stamp::now();
    return connection_
        .exec("INSERT INTO sessions (conn_type, quick_address, started, started_offset) "
              "VALUES ($1, $2, $3, $4) RETURNING id",
              {conn_type, address, started.text(), started.offset_minutes()})
        .integer(0, "id");
}

Id TeamStore::record_session(Id cid, const std::string& conn_type, const Stamp& started,
                             const Stamp& ended, const std::string& note) {
    std::lock_guard lock(mutex_);
    return connection_
        .exec("INSERT INTO sessions (customer_id, conn_type, started, started_offset, ended, "
              "ended_offset, note) VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id",
              {cid, conn_type, started.text(), started.offset_minutes(), ended.text(),
               ended.offset_minutes(), note})
        .integer(0, "id");
}

bool TeamStore::assign_session(Id sid, Id cid, std::optional<Id> conn_id) {
    std::lock_guard lock(mutex_);
    return connection_
               .exec("UPDATE sessions SET customer_id = $1, connection_id = "
                     "COALESCE($2::bigint, connection_id) WHERE id = $3 AND customer_id IS NULL",
                     {cid, conn_id, sid})
               .changed() > 0;
}

void TeamStore::end_session(Id sid, const std::string& note) {
    end_session_at(sid, Stamp::now(), note);
}

void TeamStore::end_session_at(Id sid, const Stamp& ended, const std::string& note) {
    std::lock_guard lock(mutex_);
    keeping_when_away({kept_team_, sid, std::nullopt, ended.text(), ended.offset_minutes(), note},
                      [&] {
                          connection_.transaction(
                              [&](Connection& inside) { write_end(inside, sid, ended, note); });
                      });
}

bool TeamStore::end_same_session(Id sid, const std::string& started, const Stamp& ended,
                                 const std::string& note) {
    std::lock_guard lock(mutex_);
    return keeping_when_away(
        {kept_team_, sid, started, ended.text(), ended.offset_minutes(), note}, [&] {
            return connection_.transaction([&](Connection& inside) {
                const Result same =
                    inside.exec("SELECT 1 FROM sessions WHERE id = $1 AND started = $2 FOR UPDATE",
                                {sid, started});
                if (same.rows() == 0) {
                    return false;
                }
                write_end(inside, sid, ended, note);
                return true;
            });
        });
}

bool TeamStore::keep_note(Id sid, const std::string& started, const std::string& note) {
    std::lock_guard lock(mutex_);
    return connection_
               .exec("UPDATE sessions SET note = $1 WHERE id = $2 AND started = $3 AND "
                     "invoiced_at IS NULL",
                     {note, sid, started})
               .changed() > 0;
}

std::optional<db::Session> TeamStore::get_session(Id sid) {
    std::lock_guard lock(mutex_);
    std::vector<db::Session> found = read_sessions(connection_.exec(GET_SESSION, {sid}));
    if (found.empty()) {
        return std::nullopt;
    }
    return std::move(found.front());
}

std::vector<db::Session> TeamStore::list_sessions(const std::string& date_from,
                                                  const std::string& date_to,
                                                  std::optional<Id> cid) {
    std::lock_guard lock(mutex_);
    if (cid.value_or(0) != 0) {
        return read_sessions(connection_.exec(LIST_CUSTOMER_SESSIONS, {date_from, date_to, *cid}));
    }
    return read_sessions(connection_.exec(LIST_SESSIONS, {date_from, date_to}));
}

std::vector<db::Session> TeamStore::list_sessions_without_customer(const std::string& date_from,
                                                                   const std::string& date_to) {
    std::lock_guard lock(mutex_);
    return read_sessions(connection_.exec(LIST_SESSIONS_WITHOUT_CUSTOMER, {date_from, date_to}));
}

bool TeamStore::has_sessions_without_customer() {
    std::lock_guard lock(mutex_);
    return connection_
        .exec("SELECT EXISTS (SELECT 1 FROM sessions WHERE customer_id IS NULL) AS found")
        .boolean(0, "found");
}

std::vector<db::Session> TeamStore::list_running_sessions() {
    std::lock_guard lock(mutex_);
    return read_sessions(connection_.exec(OWN_RUNNING_SESSIONS, {technician_}));
}

std::vector<db::Session> TeamStore::others_running_sessions() {
    std::lock_guard lock(mutex_);
    return read_sessions(connection_.exec(OTHERS_RUNNING_SESSIONS, {technician_}));
}

int TeamStore::set_invoiced(const std::vector<Id>& sids, bool invoiced) {
    std::lock_guard lock(mutex_);
    // As in the local file: only ended sessions of a customer can be invoiced, a mark once set
    // keeps its first stamp, and the mark of a session on an invoice goes only with the
    // invoice's cancelling.
    const Result changed =
        invoiced ? connection_.exec("UPDATE sessions SET invoiced_at = $1 WHERE id = "
                                    "ANY($2::bigint[]) AND ended IS NOT NULL AND invoiced_at IS "
                                    "NULL AND customer_id IS NOT NULL",
                                    {db::now_text(), id_array(sids)})
                 : connection_.exec("UPDATE sessions SET invoiced_at = NULL WHERE id = "
                                    "ANY($1::bigint[]) AND invoiced_at IS NOT NULL AND "
                                    "invoice_id IS NULL",
                                    {id_array(sids)});
    return static_cast<int>(changed.changed());
}

void TeamStore::correct_session(Id sid, const Stamp& started, const Stamp& ended,
                                const std::string& note) {
    std::lock_guard lock(mutex_);
    connection_.transaction([&](Connection& inside) {
        refuse_invoiced(inside, {sid});
        inside.exec("UPDATE sessions SET started = $1, started_offset = $2, ended = $3, "
                    "ended_offset = $4, note = $5 WHERE id = $6",
                    {started.text(), started.offset_minutes(), ended.text(), ended.offset_minutes(),
                     note, sid});
    });
}

void TeamStore::update_session_note(Id sid, const std::string& note) {
    std::lock_guard lock(mutex_);
    connection_.transaction([&](Connection& inside) {
        refuse_invoiced(inside, {sid});
        inside.exec("UPDATE sessions SET note = $1 WHERE id = $2", {note, sid});
    });
}

void TeamStore::delete_session(Id sid) {
    delete_sessions({sid});
}

void TeamStore::delete_sessions(const std::vector<Id>& sids) {
    std::lock_guard lock(mutex_);
    connection_.transaction([&](Connection& inside) {
        refuse_invoiced(inside, sids);
        inside.exec("DELETE FROM sessions WHERE id = ANY($1::bigint[])", {id_array(sids)});
    });
}

} // namespace team
