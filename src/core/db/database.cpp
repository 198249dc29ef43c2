#include "core/db/database.h"

#include "core/billing_settings.h"
#include "core/db/customer_rows.h"
#include "core/db/file_identity.h"
#include "core/db/search_function.h"
#include "core/logfile.h"
#include "core/paths.h"
#include "core/time_stamp.h"
#include "platform/platform.h"

#include <SQLiteCpp/Transaction.h>
#include <atomic>
#include <mutex>
#include <sqlite3.h>
#include <utility>

namespace db {

namespace {
constexpr int BUSY_TIMEOUT_MS = 5000;
constexpr const char* READING_PRAGMAS = "PRAGMA mmap_size = 268435456; PRAGMA cache_size = -16384";

constexpr const char* SCHEMA[] = {
    R"(CREATE TABLE IF NOT EXISTS customers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    company TEXT DEFAULT '',
    phone TEXT DEFAULT '',
    email TEXT DEFAULT '',
    tags TEXT DEFAULT '',
    notes TEXT DEFAULT '',
    favorite INTEGER NOT NULL DEFAULT 0,
    created TEXT NOT NULL,
    updated TEXT NOT NULL
))",
    R"(CREATE TABLE IF NOT EXISTS connections (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
    type TEXT NOT NULL,
    address TEXT NOT NULL,
    label TEXT DEFAULT '',
    username TEXT DEFAULT '',
    password_enc TEXT DEFAULT ''
))",
    R"(CREATE TABLE IF NOT EXISTS sessions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
    connection_id INTEGER REFERENCES connections(id) ON DELETE SET NULL,
    conn_type TEXT DEFAULT '',
    started TEXT NOT NULL,
    ended TEXT,
    note TEXT DEFAULT ''
))",
    "CREATE INDEX IF NOT EXISTS idx_conn_customer ON connections(customer_id)",
    "CREATE INDEX IF NOT EXISTS idx_sess_started ON sessions(started)",
    // The customer list's latest session, the detail pane and the customer delete look
    // sessions up by customer.
    "CREATE INDEX IF NOT EXISTS idx_sess_customer ON sessions(customer_id, started)",
    // The sessions without an end, asked for at every start, are few among many.
    "CREATE INDEX IF NOT EXISTS idx_sess_running ON sessions(started) WHERE ended IS NULL",
};
// Columns added to databases made before rates, invoices and stamp offsets existed; added when
// missing so that older files, backups and restores keep working.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* definition;
};
constexpr AddedColumn ADDED_COLUMNS[] = {
    {"customers", "hourly_rate", "ALTER TABLE customers ADD COLUMN hourly_rate INTEGER"},
    {"sessions", "invoiced_at", "ALTER TABLE sessions ADD COLUMN invoiced_at TEXT"},
    // Minutes east of UTC when started and ended were taken; NULL in rows of older versions.
    {"sessions", "started_offset", "ALTER TABLE sessions ADD COLUMN started_offset INTEGER"},
    {"sessions", "ended_offset", "ALTER TABLE sessions ADD COLUMN ended_offset INTEGER"},
};

// Since invoices have an addressee: the customer's billing address. Added after the sessions
// are rebuilt, so that a rebuild that fails leaves an older database as it was.
constexpr AddedColumn ADDRESS_COLUMNS[] = {
    {"customers", "street", "ALTER TABLE customers ADD COLUMN street TEXT DEFAULT ''"},
    {"customers", "postal_code", "ALTER TABLE customers ADD COLUMN postal_code TEXT DEFAULT ''"},
    {"customers", "town", "ALTER TABLE customers ADD COLUMN town TEXT DEFAULT ''"},
    {"customers", "country", "ALTER TABLE customers ADD COLUMN country TEXT DEFAULT ''"},
};

bool has_column(SQLite::Database& database, const char* table, const char* column) {
    SQLite::Statement query(database, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    query.bind(1, table);
    query.bind(2, column);
    return query.executeStep();
}

template <std::size_t N>
void add_missing_columns(SQLite::Database& database, const AddedColumn (&columns)[N]) {
    for (const AddedColumn& added : columns) {
        if (!has_column(database, added.table, added.column)) {
            database.exec(added.definition);
        }
    }
}

// Adds the columns that `like` has.
template <std::size_t N>
void add_columns_of(SQLite::Database& database, SQLite::Database& like,
                    const AddedColumn (&columns)[N]) {
    for (const AddedColumn& added : columns) {
        if (has_column(like, added.table, added.column)) {
            database.exec(added.definition);
        }
    }
}

// The sessions table since quick connects: a session may be without a customer until it is
// assigned to one, and keeps the address typed. SQLite cannot drop a NOT NULL, so older tables
// are rebuilt into this one.
constexpr const char* SESSIONS_WITHOUT_CUSTOMER = R"(CREATE TABLE sessions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    customer_id INTEGER REFERENCES customers(id) ON DELETE CASCADE,
    connection_id INTEGER REFERENCES connections(id) ON DELETE SET NULL,
    conn_type TEXT DEFAULT '',
    started TEXT NOT NULL,
    ended TEXT,
    note TEXT DEFAULT '',
    invoiced_at TEXT,
    started_offset INTEGER,
    ended_offset INTEGER,
    quick_address TEXT
))";
constexpr const char* SESSIONS_BEFORE_REBUILD = "sessions_before_quick_connect";

// Since invoices: the invoices and the link of an invoiced session to its invoice. They come
// after the sessions table is rebuilt for quick connects, which knows no link. An invoice is
// never deleted, so its number and its place in the year's count are never given again.
constexpr const char* INVOICES = R"(CREATE TABLE IF NOT EXISTS invoices (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    number TEXT NOT NULL UNIQUE,
    year INTEGER NOT NULL,
    sequence INTEGER NOT NULL,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    created TEXT NOT NULL,
    due TEXT NOT NULL,
    range_from TEXT NOT NULL,
    range_to TEXT NOT NULL,
    net_cents INTEGER NOT NULL,
    vat_rate INTEGER,
    vat_cents INTEGER NOT NULL,
    rounding_cents INTEGER NOT NULL,
    total_cents INTEGER NOT NULL,
    currency TEXT NOT NULL,
    state TEXT NOT NULL CHECK (state IN ('offen', 'bezahlt', 'storniert')),
    paid_at TEXT,
    cancelled_at TEXT,
    UNIQUE (year, sequence)
))";
// Deleting a customer looks its invoices up, and so does the list of one customer's invoices.
constexpr const char* INVOICES_INDEX =
    "CREATE INDEX IF NOT EXISTS idx_invoice_customer ON invoices(customer_id)";
// A session that names no invoice and has invoiced_at was marked by a saved statement.
constexpr AddedColumn INVOICE_LINK = {
    "sessions", "invoice_id",
    "ALTER TABLE sessions ADD COLUMN invoice_id INTEGER REFERENCES "
    "invoices(id)"};
// What the invoice's PDF prints beyond its amounts, kept as it was when it was made.
constexpr AddedColumn INVOICE_SNAPSHOT = {"invoices", "snapshot",
                                          "ALTER TABLE invoices ADD COLUMN snapshot TEXT"};
constexpr const char* INVOICE_LINK_INDEX = "CREATE INDEX IF NOT EXISTS idx_sess_invoice ON "
                                           "sessions(invoice_id) WHERE invoice_id IS NOT NULL";

// Since prepaid hour blocks: a customer's blocks, which go with it.
constexpr const char* HOUR_BLOCKS = R"(CREATE TABLE IF NOT EXISTS hour_blocks (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
    minutes INTEGER NOT NULL CHECK (minutes > 0),
    start_day TEXT NOT NULL,
    end_day TEXT,
    price_cents INTEGER NOT NULL CHECK (price_cents >= 0),
    created TEXT NOT NULL
))";
constexpr const char* HOUR_BLOCKS_INDEX =
    "CREATE INDEX IF NOT EXISTS idx_block_customer ON hour_blocks(customer_id)";

void add_hour_blocks(SQLite::Database& database) {
    database.exec(HOUR_BLOCKS);
    database.exec(HOUR_BLOCKS_INDEX);
}

// Since credential entries: named user names and passwords, one customer's or (no customer)
// every customer's, and a connection's link to the entry it uses instead of its own.
constexpr const char* CREDENTIALS = R"(CREATE TABLE IF NOT EXISTS credentials (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    customer_id INTEGER REFERENCES customers(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    username TEXT DEFAULT '',
    password_enc TEXT DEFAULT '',
    version INTEGER NOT NULL DEFAULT 0,
    updated_by TEXT NOT NULL DEFAULT ''
))";
constexpr const char* CREDENTIALS_INDEX =
    "CREATE INDEX IF NOT EXISTS idx_cred_customer ON credentials(customer_id)";
constexpr AddedColumn CREDENTIAL_LINK = {
    "connections", "credential_id",
    "ALTER TABLE connections ADD COLUMN credential_id INTEGER REFERENCES credentials(id) "
    "ON DELETE SET NULL"};
constexpr const char* CREDENTIAL_LINK_INDEX =
    "CREATE INDEX IF NOT EXISTS idx_conn_credential ON connections(credential_id) "
    "WHERE credential_id IS NOT NULL";

void add_credentials(SQLite::Database& database, bool link) {
    database.exec(CREDENTIALS);
    database.exec(CREDENTIALS_INDEX);
    if (link) {
        if (!has_column(database, CREDENTIAL_LINK.table, CREDENTIAL_LINK.column)) {
            database.exec(CREDENTIAL_LINK.definition);
        }
        database.exec(CREDENTIAL_LINK_INDEX);
    }
}

void add_invoices(SQLite::Database& database, bool table, bool link, bool snapshot) {
    if (table) {
        database.exec(INVOICES);
        database.exec(INVOICES_INDEX);
    }
    if (snapshot && !has_column(database, INVOICE_SNAPSHOT.table, INVOICE_SNAPSHOT.column)) {
        database.exec(INVOICE_SNAPSHOT.definition);
    }
    if (link) {
        if (!has_column(database, INVOICE_LINK.table, INVOICE_LINK.column)) {
            database.exec(INVOICE_LINK.definition);
        }
        database.exec(INVOICE_LINK_INDEX);
    }
}

bool sessions_need_customer(SQLite::Database& database) {
    SQLite::Statement query(database, "SELECT \"notnull\" FROM pragma_table_info('sessions') "
                                      "WHERE name = 'customer_id'");
    return query.executeStep() && query.getColumn(0).getInt() != 0;
}

// The AUTOINCREMENT counter of the table; nothing when it never had a row.
std::optional<std::int64_t> sequence_of(SQLite::Database& database, const char* table) {
    SQLite::Statement query(database, "SELECT seq FROM sqlite_sequence WHERE name = ?");
    query.bind(1, table);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return query.getColumn(0).getInt64();
}

// Rebuilds a sessions table whose customer_id is NOT NULL, in one transaction: every row with
// its id, the AUTOINCREMENT counter and the indexes stay. Foreign keys are off meanwhile, as
// SQLite asks for a rebuild, and on again afterwards when they were on.
void allow_sessions_without_customer(SQLite::Database& database) {
    const bool foreign_keys = database.execAndGet("PRAGMA foreign_keys").getInt() != 0;
    database.exec("PRAGMA foreign_keys = OFF");
    try {
        SQLite::Transaction rebuild(database);
        database.exec(std::string("ALTER TABLE sessions RENAME TO ") + SESSIONS_BEFORE_REBUILD);
        database.exec(SESSIONS_WITHOUT_CUSTOMER);
        database.exec(std::string("INSERT INTO sessions (id, customer_id, connection_id, "
                                  "conn_type, started, ended, note, invoiced_at, "
                                  "started_offset, ended_offset) SELECT id, customer_id, "
                                  "connection_id, conn_type, started, ended, note, invoiced_at, "
                                  "started_offset, ended_offset FROM ") +
                      SESSIONS_BEFORE_REBUILD);
        // Ids of deleted sessions are not handed out again; a table that never had a row keeps
        // having no counter.
        const std::optional<std::int64_t> counter = sequence_of(database, SESSIONS_BEFORE_REBUILD);
        database.exec("DELETE FROM sqlite_sequence WHERE name = 'sessions'");
        if (counter) {
            SQLite::Statement keep(database, "INSERT INTO sqlite_sequence (name, seq) SELECT "
                                             "'sessions', MAX(?, IFNULL(MAX(id), 0)) FROM "
                                             "sessions");
            keep.bind(1, *counter);
            keep.exec();
        }
        database.exec(std::string("DROP TABLE ") + SESSIONS_BEFORE_REBUILD);
        // The indexes went with the old table.
        create_tables(database);
        rebuild.commit();
    } catch (...) {
        if (foreign_keys) {
            database.exec("PRAGMA foreign_keys = ON");
        }
        throw;
    }
    if (foreign_keys) {
        database.exec("PRAGMA foreign_keys = ON");
    }
}
} // namespace

bool has_table(SQLite::Database& database, const char* table) {
    SQLite::Statement query(database,
                            "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    query.bind(1, table);
    return query.executeStep();
}

std::string now_text() {
    return time_stamp::Stamp::now().text();
}

SQLite::Database open_database(const std::filesystem::path& file, int flags) {
    // A connection serves one thread only, so SQLite need not lock it for every column read.
    SQLite::Database database(platform::path_to_utf8(file), flags | SQLite::OPEN_NOMUTEX,
                              BUSY_TIMEOUT_MS);
    add_search_functions(database);
    return database;
}

namespace {
// A plain pointer to the path its ReadingFile holds: a thread-local with a destructor is torn
// down at the thread's end, which mingw's runtime does after freeing its storage.
thread_local const std::filesystem::path* file_read_instead = nullptr;
} // namespace

ReadingFile::ReadingFile(std::filesystem::path file)
    : file_(std::move(file)), before_(file_read_instead) {
    file_read_instead = &file_;
}

ReadingFile::~ReadingFile() {
    file_read_instead = before_;
}

SQLite::Database open_connection() {
    SQLite::Database database =
        file_read_instead
            ? open_database(*file_read_instead, SQLite::OPEN_READONLY)
            : open_database(paths::db_path(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    database.exec("PRAGMA foreign_keys = ON");
    // Each operation opens a connection of its own and reads through it once: mapped pages
    // spare the copy into SQLite's cache, and a larger cache the re-reads of a long list.
    database.exec(READING_PRAGMAS);
    return database;
}

namespace {
// Every change of the data goes through this process; writers on other threads count too, and
// so does the team's listener.
std::atomic<std::uint64_t> changes_seen = 0;
// Held while the hook is called, so that a hook replaced or removed is not called after.
std::mutex change_hook_mutex;
std::function<void()> change_hook;
} // namespace

std::uint64_t change_count() {
    return changes_seen;
}

void note_change() {
    ++changes_seen;
    const std::lock_guard lock(change_hook_mutex);
    if (change_hook) {
        change_hook();
    }
}

void set_change_hook(std::function<void()> hook) {
    const std::lock_guard lock(change_hook_mutex);
    change_hook = std::move(hook);
}

void commit(SQLite::Database& database) {
    const bool changed = sqlite3_total_changes(database.getHandle()) > 0;
    database.exec("COMMIT");
    if (changed) {
        note_change();
    }
}

void create_tables(SQLite::Database& database) {
    for (const char* statement : SCHEMA) {
        database.exec(statement);
    }
}

void upgrade_schema(SQLite::Database& database) {
    add_missing_columns(database, ADDED_COLUMNS);
    if (sessions_need_customer(database)) {
        allow_sessions_without_customer(database);
    }
    add_invoices(database, true, true, true);
    add_missing_columns(database, ADDRESS_COLUMNS);
    add_hour_blocks(database);
    add_credentials(database, true);
}

void create_schema(SQLite::Database& database) {
    create_tables(database);
    upgrade_schema(database);
}

void create_schema_like(SQLite::Database& database, SQLite::Database& like) {
    create_tables(database);
    add_columns_of(database, like, ADDED_COLUMNS);
    if (has_column(like, "sessions", "customer_id") && !sessions_need_customer(like)) {
        allow_sessions_without_customer(database);
    }
    add_invoices(database, has_table(like, "invoices"),
                 has_column(like, INVOICE_LINK.table, INVOICE_LINK.column),
                 has_column(like, INVOICE_SNAPSHOT.table, INVOICE_SNAPSHOT.column));
    add_columns_of(database, like, ADDRESS_COLUMNS);
    if (has_table(like, "hour_blocks")) {
        add_hour_blocks(database);
    }
    if (has_table(like, "credentials")) {
        add_credentials(database, has_column(like, CREDENTIAL_LINK.table, CREDENTIAL_LINK.column));
    }
    if (has_table(like, "file_identity")) {
        database.exec(FILE_IDENTITY_TABLE);
    }
}

void init() {
    SQLite::Database database = open_connection();
    create_schema(database);
}

std::string text(const SQLite::Statement& row, int column) {
    const SQLite::Column value = row.getColumn(column);
    return value.isNull() ? std::string() : value.getString();
}

std::optional<std::string> optional_text(const SQLite::Statement& row, int column) {
    const SQLite::Column value = row.getColumn(column);
    return value.isNull() ? std::nullopt : std::optional<std::string>(value.getString());
}

std::optional<Id> optional_id(const SQLite::Statement& row, int column) {
    const SQLite::Column value = row.getColumn(column);
    return value.isNull() ? std::nullopt : std::optional<Id>(value.getInt64());
}

std::optional<std::int64_t> optional_rate(const SQLite::Statement& row, int column,
                                          Id customer_id) {
    const SQLite::Column value = row.getColumn(column);
    if (value.isNull()) {
        return std::nullopt;
    }
    const std::string where = rate_owner(customer_id);
    if (!value.isInteger()) {
        logfile::warning_once(where + ": Stundensatz „" + value.getString() +
                              "“ ist keine Zahl; es gilt kein Stundensatz");
        return std::nullopt;
    }
    return billing::checked_rate(value.getInt64(), where);
}

std::string text(const SQLite::Statement& row, const char* column) {
    return text(row, row.getColumnIndex(column));
}

std::optional<std::string> optional_text(const SQLite::Statement& row, const char* column) {
    return optional_text(row, row.getColumnIndex(column));
}

std::optional<Id> optional_id(const SQLite::Statement& row, const char* column) {
    return optional_id(row, row.getColumnIndex(column));
}

std::optional<std::int64_t> optional_rate(const SQLite::Statement& row, const char* column,
                                          Id customer_id) {
    return optional_rate(row, row.getColumnIndex(column), customer_id);
}

} // namespace db
