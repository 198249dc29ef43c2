// A connection to the team server through libpq: statements with parameters only (the SQL text
// never holds a value), results read by column, failures as German messages that name the
// server. The connection is made on first use and made again by the next call after it broke.
#pragma once

#include "core/team/server.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace team {

class TeamError : public std::runtime_error {
public:
    enum class Kind {
        // Not reachable, or the connection broke during the call.
        unreachable,
        // The server asks for a password that the password file does not hold.
        password_needed,
        // The login role lacks the right (a read-only technician writing).
        not_allowed,
        // Any other failure the server reports.
        failed,
    };
    TeamError(Kind kind, std::string sqlstate, const std::string& message);

    Kind kind() const { return kind_; }
    // The server's five-character code; empty when the failure is not the server's.
    const std::string& sqlstate() const { return sqlstate_; }

private:
    Kind kind_;
    std::string sqlstate_;
};

// A statement's parameter: a text or NULL; numbers go as their decimal text.
struct Param {
    Param(std::string_view text) : value(text) {}
    Param(const std::string& text) : value(text) {}
    Param(const char* text) : value(std::string(text)) {}
    template <std::integral Number> Param(Number number) : value(std::to_string(number)) {}
    Param(std::nullopt_t) {}
    template <class T> Param(const std::optional<T>& maybe) {
        if (maybe) {
            value = Param(*maybe).value;
        }
    }

    std::optional<std::string> value;
};

class Result {
public:
    explicit Result(pg_result* result);
    ~Result();
    Result(Result&& other) noexcept;
    Result& operator=(Result&& other) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int rows() const;
    // Rows an INSERT, UPDATE or DELETE changed.
    std::int64_t changed() const;
    // The place of a column by its name; a query of many rows looks it up once.
    int column(std::string_view name) const;

    bool is_null(int row, int column) const;
    // NULL reads as the empty text, or as nothing.
    std::string text(int row, int column) const;
    std::optional<std::string> optional_text(int row, int column) const;
    std::optional<std::int64_t> optional_integer(int row, int column) const;
    // A NULL or anything but an integer throws.
    std::int64_t integer(int row, int column) const;
    bool boolean(int row, int column) const;

    std::string text(int row, std::string_view name) const { return text(row, column(name)); }
    std::optional<std::string> optional_text(int row, std::string_view name) const {
        return optional_text(row, column(name));
    }
    std::optional<std::int64_t> optional_integer(int row, std::string_view name) const {
        return optional_integer(row, column(name));
    }
    std::int64_t integer(int row, std::string_view name) const {
        return integer(row, column(name));
    }
    bool boolean(int row, std::string_view name) const { return boolean(row, column(name)); }

private:
    pg_result* result_;
};

class Connection {
public:
    explicit Connection(Server server);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement, $1, $2, ... standing for the parameters. A connection the server has
    // closed since the last call is made anew first, unless a transaction was open on it.
    Result exec(std::string_view sql, std::initializer_list<Param> params = {});
    Result exec(std::string_view sql, const std::vector<Param>& params);

    // Runs the operation in one transaction: committed when it returns, rolled back when it
    // throws.
    template <class Operation> auto transaction(Operation&& operation) {
        exec("BEGIN");
        in_transaction_ = true;
        try {
            if constexpr (std::is_void_v<decltype(operation(*this))>) {
                std::forward<Operation>(operation)(*this);
                _commit();
            } else {
                auto result = std::forward<Operation>(operation)(*this);
                _commit();
                return result;
            }
        } catch (...) {
            _roll_back();
            throw;
        }
    }

    // For a listener (LISTEN): the socket to wait on, -1 while there is no connection; and the
    // payloads of the notifications that arrived, in their order, read without waiting. Neither
    // connects: a connection that broke throws TeamError unreachable, and the next exec makes
    // a new one, on which nothing is listened to yet.
    std::intptr_t socket() const;
    std::vector<std::string> take_notifications();

    const Server& server() const { return server_; }

    // Whether the server can be used now: a connection that stands is only looked at, without
    // a round trip; a broken one is made anew, which may take the connect timeout.
    bool answers();

    // Runs after each connection made anew once the server was gone, before the statement that
    // made it; the first connection runs nothing.
    void when_back(std::function<void()> action);
    // Runs after each statement that inserted, updated or deleted rows, or, inside a
    // transaction, after its commit; it must not throw nor use the connection.
    void when_changed(std::function<void()> action);

    // "10.0.0.5:5432": the server as the messages name it.
    std::string server_name() const;
    // The login role of the connection.
    std::string user();
    // A name quoted as an SQL identifier by libpq, for the statements that take no parameters
    // (roles, grants).
    std::string identifier(std::string_view name);

private:
    void _connect();
    void _run_when_back();
    TeamError _connect_failure() const;
    TeamError _unreachable(std::string sqlstate) const;
    // "Der Team-Server 10.0.0.5:5432 " and the rest.
    std::string _about_server(const std::string& rest) const;
    TeamError _statement_failure(const pg_result* result) const;
    static void _notice(void* connection, const pg_result* notice);
    void _commit();
    void _roll_back() noexcept;

    Server server_;
    pg_conn* connection_ = nullptr;
    bool in_transaction_ = false;
    // The server said it ends the connection, though libpq has not yet seen it closed.
    bool closed_by_server_ = false;
    std::function<void()> when_back_;
    // Its statements run on the new connection; a break among them does not run it again.
    bool running_when_back_ = false;
    std::function<void()> when_changed_;
    // A statement of the open transaction changed rows.
    bool changed_in_transaction_ = false;
};

} // namespace team
