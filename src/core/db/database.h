// The database: schema, scoped access and the record types that the operations return.
#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace db {

using Id = std::int64_t;

// Records are snapshots of one row: plain values that outlive their connection.
struct Customer {
    Id id = 0;
    std::string name;
    std::string company;
    std::string phone;
    std::string email;
    std::optional<std::string> tags;
    std::string notes;
    int favorite = 0;
    std::string created;
    std::string updated;
    // Added by list_customers only.
    std::optional<std::string> conn_summary;
    std::optional<std::string> last_session;
    // Hourly rate in cents; nothing = the default rate.
    std::optional<std::int64_t> hourly_rate;
};

struct Connection {
    Id id = 0;
    Id customer_id = 0;
    std::string type;
    std::string address;
    std::string label;
    std::string username;
    std::string password_enc;
};

struct Session {
    Id id = 0;
    Id customer_id = 0;
    std::optional<Id> connection_id;
    std::string conn_type;
    std::string started;
    std::optional<std::string> ended;
    std::string note;
    std::optional<std::string> invoiced_at;
    // Minutes east of UTC at the start and at the end; nothing in rows of older versions.
    std::optional<int> started_offset;
    std::optional<int> ended_offset;
    // Added by list_sessions only.
    std::string customer;
    std::string company;
    // The duration rounded to whole minutes; 0 while the session runs.
    int minutes = 0;
    // The exact duration; nothing while the session runs or when its time is unreadable.
    std::optional<std::int64_t> seconds;
    // An ended session whose start or end cannot be read: no duration, bills nothing.
    bool time_unreadable = false;
    // The customer's own hourly rate in cents, if any.
    std::optional<std::int64_t> hourly_rate;
};

// Shown in place of the minutes of a session whose time is unreadable.
inline constexpr const char* UNREADABLE_TIME = "unlesbar";

// The current local time as YYYY-MM-DDTHH:MM:SS, the fraction of the second cut off.
std::string _now();

// Opens a database file with the data store's 5 s busy wait and nothing else set; backup and
// restore copy through such connections, which need no foreign keys.
SQLite::Database open_database(const std::filesystem::path& file, int flags);

// Opens a connection to the live database with foreign keys on and a 5 s busy wait.
SQLite::Database open_connection();

// A number that grows whenever the live database's rows may have changed: with every committed
// operation that changed a row and with every restore. Equal numbers mean the same data, so a
// screen filled at one number needs no reload at the same number.
std::uint64_t change_count();
// Counts a change made outside `with_database`, such as a restore.
void note_change();
// Calls the hook each time the change count grows; one hook at a time, the next call replaces
// it and an empty one removes it. The hook runs inside the operation that changed the data, so
// it only takes note: it must not throw nor use the data store.
void set_change_hook(std::function<void()> hook);

// Commits the operation's transaction and counts it when it changed a row.
void commit(SQLite::Database& database);

// Runs one operation on its own connection: committed when the operation returns normally,
// rolled back when it throws; the connection is closed in both cases.
template <class Operation> auto with_database(Operation&& operation) {
    SQLite::Database database = open_connection();
    database.exec("BEGIN");
    if constexpr (std::is_void_v<decltype(operation(database))>) {
        std::forward<Operation>(operation)(database);
        commit(database);
    } else {
        auto result = std::forward<Operation>(operation)(database);
        commit(database);
        return result;
    }
}

// Creates every missing table and index of the original schema, without the added columns.
void create_tables(SQLite::Database& database);
// Adds the rate and invoice columns to a database that lacks them; keeps every row.
void add_missing_columns(SQLite::Database& database);
// Creates every missing table, index and column of the program's schema in that database.
void create_schema(SQLite::Database& database);
// Creates in an empty database the schema this program gives a file that holds the added
// columns `like` holds: the schema of the version `like` was made or upgraded by.
void create_schema_like(SQLite::Database& database, SQLite::Database& like);

// Creates every missing table and index in the live database; keeps all rows.
void init();

// Column readers that map NULL to the empty text or to nothing (optional_id serves any integer).
std::string text(const SQLite::Statement& row, const char* column);
std::optional<std::string> optional_text(const SQLite::Statement& row, const char* column);
std::optional<Id> optional_id(const SQLite::Statement& row, const char* column);
// A customer's hourly rate in cents: NULL is no rate, and so is anything but an integer in the
// range of rates, with a warning in the log.
std::optional<std::int64_t> optional_rate(const SQLite::Statement& row, const char* column,
                                          Id customer_id);

} // namespace db
