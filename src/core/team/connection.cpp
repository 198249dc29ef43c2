#include "core/team/connection.h"

#include <array>
#include <charconv>
#include <libpq-fe.h>

namespace team {

namespace {

constexpr const char* CONNECT_TIMEOUT_SECONDS = "5";
// The program's statements are short: compiling them (JIT) would cost more than it saves, up
// to a fifth of a second for the customer list.
constexpr const char* SESSION_OPTIONS = "-c jit=off";

// The connection failed, or the server is shutting down.
bool is_connection_failure(const std::string& sqlstate) {
    return sqlstate.rfind("08", 0) == 0 || sqlstate.rfind("57P", 0) == 0;
}

// An INSERT, UPDATE or DELETE that changed at least one row ("UPDATE 2", "INSERT 0 1").
bool changes_rows(PGresult* result) {
    const std::string_view command = PQcmdStatus(result);
    const bool writes = command.starts_with("INSERT ") || command.starts_with("UPDATE ") ||
                        command.starts_with("DELETE ");
    const char* rows = PQcmdTuples(result);
    return writes && rows && *rows && std::string_view(rows) != "0";
}

std::string field(const PGresult* result, int code) {
    const char* value = result ? PQresultErrorField(result, code) : nullptr;
    return value ? value : "";
}

// libpq's text without its "connection to server ... failed:" part, its "FATAL:" and its
// hints on further lines.
std::string short_reason(const char* message) {
    std::string reason = message ? message : "";
    reason = reason.substr(0, reason.find('\n'));
    constexpr std::string_view FAILED = "failed: ";
    if (const auto failed = reason.rfind(FAILED); failed != std::string::npos) {
        reason.erase(0, failed + FAILED.size());
    }
    for (const std::string_view prefix : {"FATAL:  ", "ERROR:  "}) {
        if (reason.rfind(prefix, 0) == 0) {
            reason.erase(0, prefix.size());
        }
    }
    return reason.empty() ? "keine Antwort" : reason;
}

} // namespace

TeamError::TeamError(Kind kind, std::string sqlstate, const std::string& message)
    : std::runtime_error(message), kind_(kind), sqlstate_(std::move(sqlstate)) {}

Result::Result(pg_result* result) : result_(result) {}

Result::~Result() {
    PQclear(result_);
}

Result::Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}

Result& Result::operator=(Result&& other) noexcept {
    if (this != &other) {
        PQclear(result_);
        result_ = std::exchange(other.result_, nullptr);
    }
    return *this;
}

int Result::rows() const {
    return PQntuples(result_);
}

std::int64_t Result::changed() const {
    const std::string count = PQcmdTuples(result_);
    return count.empty() ? 0 : std::stoll(count);
}

int Result::column(std::string_view name) const {
    const int place = PQfnumber(result_, std::string(name).c_str());
    if (place < 0) {
        throw std::out_of_range("Die Abfrage liefert keine Spalte " + std::string(name));
    }
    return place;
}

bool Result::is_null(int row, int column) const {
    return PQgetisnull(result_, row, column) != 0;
}

std::string Result::text(int row, int column) const {
    return optional_text(row, column).value_or(std::string());
}

std::optional<std::string> Result::optional_text(int row, int column) const {
    if (is_null(row, column)) {
        return std::nullopt;
    }
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

std::optional<std::int64_t> Result::optional_integer(int row, int column) const {
    const std::optional<std::string> value = optional_text(row, column);
    if (!value) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    const char* end = value->data() + value->size();
    const auto [stop, error] = std::from_chars(value->data(), end, number);
    if (error != std::errc() || stop != end) {
        throw std::invalid_argument("Spalte " + std::string(PQfname(result_, column)) +
                                    " ist keine ganze Zahl: " + *value);
    }
    return number;
}

std::int64_t Result::integer(int row, int column) const {
    const std::optional<std::int64_t> number = optional_integer(row, column);
    if (!number) {
        throw std::invalid_argument("Spalte " + std::string(PQfname(result_, column)) +
                                    " ist leer");
    }
    return *number;
}

bool Result::boolean(int row, int column) const {
    return text(row, column) == "t";
}

Connection::Connection(Server server) : server_(std::move(server)) {}

Connection::~Connection() {
    PQfinish(connection_);
}

void Connection::_connect() {
    // A connection that the server closed since the last call (a restart) shows it by what
    // waits on it; nothing of a statement has been sent yet, so a new connection takes over.
    if (connection_ && PQstatus(connection_) == CONNECTION_OK) {
        // Reads what waits without blocking; PQisBusy parses it, handing the server's last
        // words to the notice receiver.
        PQconsumeInput(connection_);
        PQisBusy(connection_);
        if (PQstatus(connection_) == CONNECTION_OK && !closed_by_server_) {
            return;
        }
    }
    if (connection_ && in_transaction_) {
        // The transaction went with the connection: its statements must not go on without it.
        throw _unreachable("");
    }
    const bool again = connection_ != nullptr;
    if (again) {
        PQreset(connection_);
    } else {
        const std::string port = server_.port ? std::to_string(*server_.port) : "";
        // Empty values leave libpq's defaults in force; an empty password, its password file.
        const std::array<const char*, 11> keys = {"host",
                                                  "port",
                                                  "dbname",
                                                  "user",
                                                  "password",
                                                  "sslmode",
                                                  "client_encoding",
                                                  "connect_timeout",
                                                  "application_name",
                                                  "options",
                                                  nullptr};
        const std::array<const char*, 11> values = {server_.host.c_str(),
                                                    port.c_str(),
                                                    server_.database.c_str(),
                                                    server_.user.c_str(),
                                                    server_.password.c_str(),
                                                    server_.sslmode.c_str(),
                                                    "UTF8",
                                                    CONNECT_TIMEOUT_SECONDS,
                                                    "Wartorium",
                                                    SESSION_OPTIONS,
                                                    nullptr};
        connection_ = PQconnectdbParams(keys.data(), values.data(), 0);
        if (connection_) {
            PQsetNoticeReceiver(connection_, &Connection::_notice, this);
        }
    }
    closed_by_server_ = false;
    if (!connection_) {
        throw TeamError(TeamError::Kind::unreachable, "",
                        _about_server("ist nicht erreichbar: kein Speicher für die Verbindung"));
    }
    if (PQstatus(connection_) != CONNECTION_OK) {
        throw _connect_failure();
    }
    if (again) {
        _run_when_back();
    }
}

void Connection::_run_when_back() {
    if (!when_back_ || running_when_back_) {
        return;
    }
    running_when_back_ = true;
    try {
        when_back_();
    } catch (...) {
        running_when_back_ = false;
        throw;
    }
    running_when_back_ = false;
}

void Connection::when_changed(std::function<void()> action) {
    when_changed_ = std::move(action);
}

void Connection::when_back(std::function<void()> action) {
    when_back_ = std::move(action);
}

TeamError Connection::_connect_failure() const {
    if (PQconnectionNeedsPassword(connection_)) {
        return TeamError(TeamError::Kind::password_needed, "",
                         _about_server("verlangt ein Passwort für „" +
                                       std::string(PQuser(connection_)) +
                                       "“: trag es in den Einstellungen unter „Team“ ein oder "
                                       "in die Passwortdatei von PostgreSQL (PGPASSFILE)"));
    }
    return _unreachable("");
}

TeamError Connection::_unreachable(std::string sqlstate) const {
    return TeamError(
        TeamError::Kind::unreachable, std::move(sqlstate),
        _about_server("ist nicht erreichbar: " + short_reason(PQerrorMessage(connection_))));
}

std::string Connection::_about_server(const std::string& rest) const {
    return "Der Team-Server " + server_name() + " " + rest;
}

// A failure of a statement on a connection that still stands.
TeamError Connection::_statement_failure(const pg_result* result) const {
    const std::string sqlstate = field(result, PG_DIAG_SQLSTATE);
    std::string reason = field(result, PG_DIAG_MESSAGE_PRIMARY);
    if (reason.empty()) {
        reason = short_reason(PQerrorMessage(connection_));
    }
    if (sqlstate == "42501") {
        return TeamError(TeamError::Kind::not_allowed, sqlstate,
                         _about_server("erlaubt „" + std::string(PQuser(connection_)) +
                                       "“ das nicht: " + reason));
    }
    return TeamError(is_connection_failure(sqlstate) ? TeamError::Kind::unreachable
                                                     : TeamError::Kind::failed,
                     sqlstate, _about_server("meldet einen Fehler: " + reason));
}

Result Connection::exec(std::string_view sql, std::initializer_list<Param> params) {
    return exec(sql, std::vector<Param>(params));
}

Result Connection::exec(std::string_view sql, const std::vector<Param>& params) {
    const std::string statement(sql);
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const Param& param : params) {
        if (param.value && param.value->find('\0') != std::string::npos) {
            throw TeamError(TeamError::Kind::failed, "",
                            _about_server("kann keinen Text mit einem Nullzeichen speichern"));
        }
        values.push_back(param.value ? param.value->c_str() : nullptr);
    }
    _connect();
    PGresult* raw = PQexecParams(connection_, statement.c_str(), static_cast<int>(values.size()),
                                 nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    Result result(raw);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        if (changes_rows(raw)) {
            if (in_transaction_) {
                changed_in_transaction_ = true;
            } else if (when_changed_) {
                when_changed_();
            }
        }
        return result;
    }
    if (PQstatus(connection_) != CONNECTION_OK) {
        throw _unreachable(field(raw, PG_DIAG_SQLSTATE));
    }
    throw _statement_failure(raw);
}

std::intptr_t Connection::socket() const {
    return connection_ ? PQsocket(connection_) : -1;
}

std::vector<std::string> Connection::take_notifications() {
    if (!connection_ || PQstatus(connection_) != CONNECTION_OK || !PQconsumeInput(connection_) ||
        closed_by_server_) {
        throw _unreachable("");
    }
    std::vector<std::string> payloads;
    while (PGnotify* notification = PQnotifies(connection_)) {
        payloads.emplace_back(notification->extra);
        PQfreemem(notification);
    }
    // The server's farewell, parsed on the way, comes before the connection is seen closed.
    if (PQstatus(connection_) != CONNECTION_OK || closed_by_server_) {
        throw _unreachable("");
    }
    return payloads;
}

// The server's notices between statements, which libpq would print: the one of interest says
// that the server ends the connection (a shutdown, a restart, a terminated backend).
void Connection::_notice(void* connection, const pg_result* notice) {
    const std::string severity = field(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (severity == "FATAL" || severity == "PANIC") {
        static_cast<Connection*>(connection)->closed_by_server_ = true;
    }
}

void Connection::_commit() {
    exec("COMMIT");
    in_transaction_ = false;
    if (std::exchange(changed_in_transaction_, false) && when_changed_) {
        when_changed_();
    }
}

void Connection::_roll_back() noexcept {
    in_transaction_ = false;
    changed_in_transaction_ = false;
    if (connection_ && PQstatus(connection_) == CONNECTION_OK &&
        PQtransactionStatus(connection_) != PQTRANS_IDLE) {
        PQclear(PQexec(connection_, "ROLLBACK"));
    }
}

std::string Connection::server_name() const {
    std::string host = server_.host;
    std::string port = server_.port ? std::to_string(*server_.port) : "";
    if (connection_) {
        if (host.empty() && PQhost(connection_)) {
            host = PQhost(connection_);
        }
        if (port.empty() && PQport(connection_)) {
            port = PQport(connection_);
        }
    }
    return (host.empty() ? "localhost" : host) + ":" + (port.empty() ? "5432" : port);
}

bool Connection::answers() {
    try {
        _connect();
        return true;
    } catch (const TeamError&) {
        return false;
    }
}

std::string Connection::user() {
    _connect();
    return PQuser(connection_);
}

std::string Connection::identifier(std::string_view name) {
    _connect();
    char* quoted = PQescapeIdentifier(connection_, name.data(), name.size());
    if (!quoted) {
        throw TeamError(
            TeamError::Kind::failed, "",
            _about_server("meldet einen Fehler: " + short_reason(PQerrorMessage(connection_))));
    }
    std::string result = quoted;
    PQfreemem(quoted);
    return result;
}

} // namespace team
