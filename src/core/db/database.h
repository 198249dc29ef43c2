// The database: schema and scoped access.
#pragma once

#include "core/db/change_count.h"
#include "core/db/records.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace db {

// The current local time as YYYY-MM-DDTHH:MM:SS, the fraction of the second cut off.
std::string now_text();

// Opens a database file with the data store's 5 s busy wait and its SQL functions, nothing else
// set; backup and restore copy through such connections, which need no foreign keys.
SQLite::Database open_database(const std::filesystem::path& file, int flags);

// Opens a connection to the live database with foreign keys on, a 5 s busy wait, a memory map
// of up to 256 MB and a 16 MB cache.
SQLite::Database open_connection();

// While one lives, the operations of this thread read `file` in place of the live database,
// through connections that cannot write: a team's snapshot read with the same code.
class ReadingFile {
public:
    explicit ReadingFile(std::filesystem::path file);
    ~ReadingFile();
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;

private:
    std::filesystem::path file_;
    // The file of an enclosing ReadingFile of this thread, if any.
    const std::filesystem::path* before_;
};

// Commits the operation's transaction and counts it when it changed a row.
void commit(SQLite::Database& database);

namespace detail {
template <class Operation> auto run_in_transaction(const char* begin, Operation&& operation) {
    SQLite::Database database = open_connection();
    database.exec(begin);
    if constexpr (std::is_void_v<decltype(operation(database))>) {
        std::forward<Operation>(operation)(database);
        commit(database);
    } else {
        auto result = std::forward<Operation>(operation)(database);
        commit(database);
        return result;
    }
}
} // namespace detail

// Runs one operation on its own connection: committed when the operation returns normally,
// rolled back when it throws; the connection is closed in both cases.
template <class Operation> auto with_database(Operation&& operation) {
    return detail::run_in_transaction("BEGIN", std::forward<Operation>(operation));
}

// The same holding the write lock from the start: an operation that reads what it then writes
// (the next invoice number) waits for another writer instead of both reading the same value
// and one of them failing.
template <class Operation> auto with_writing_database(Operation&& operation) {
    return detail::run_in_transaction("BEGIN IMMEDIATE", std::forward<Operation>(operation));
}

// Whether the database has the table.
bool has_table(SQLite::Database& database, const char* table);

// Creates every missing table and index of the original schema, without the added columns.
void create_tables(SQLite::Database& database);
// Adds the rate, invoice and offset columns a database lacks, then lets sessions be without a
// customer where they cannot yet, then adds the invoices and the sessions' link to them, the
// hour blocks and the credential entries with the connections' link to them; keeps every row
// and id. Runs outside a transaction.
void upgrade_schema(SQLite::Database& database);
// Creates every missing table, index and column of the program's schema in that database.
void create_schema(SQLite::Database& database);
// Creates in an empty database the schema this program gives a file that holds the added
// columns and tables `like` holds: the schema of the version `like` was made or upgraded by.
void create_schema_like(SQLite::Database& database, SQLite::Database& like);

// Creates every missing table and index in the live database; keeps all rows.
void init();

// Column readers that map NULL to the empty text or to nothing (optional_id serves any integer).
// A column is given by its place in the row or by its name; a query of many rows looks the
// places up once (getColumnIndex), since every lookup by name searches the names.
std::string text(const SQLite::Statement& row, int column);
std::optional<std::string> optional_text(const SQLite::Statement& row, int column);
std::optional<Id> optional_id(const SQLite::Statement& row, int column);
std::string text(const SQLite::Statement& row, const char* column);
std::optional<std::string> optional_text(const SQLite::Statement& row, const char* column);
std::optional<Id> optional_id(const SQLite::Statement& row, const char* column);
// A customer's hourly rate in cents: NULL is no rate, and so is anything but an integer in the
// range of rates, with a warning in the log.
std::optional<std::int64_t> optional_rate(const SQLite::Statement& row, int column, Id customer_id);
std::optional<std::int64_t> optional_rate(const SQLite::Statement& row, const char* column,
                                          Id customer_id);

} // namespace db
