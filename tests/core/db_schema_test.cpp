/*
 * Exercises the database layer against a real SQLite file: building the schema, bringing older
 * files up to date, restoring backups, and undoing failed work. Most tests take a text dump of the
 * tables, run an operation, and compare a second dump with the first or with a copy edited to the
 * expected result. Older files are written with plain SQL by two helper functions, the second
 * building on the first, and then handed to db::init() or db::restore(). The helpers open a
 * connection of their own for each call, so they read what was committed and not the state of an
 * open transaction.
 */
#include "core/db/backup.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/invoices.h"
#include "core/db/sessions.h"
#include "core/paths.h"
#include "platform/platform.h"
#include "support/db_data.h"
#include "support/temp_data_dir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using db::Id;
using testing_support::connection_to;
using testing_support::customer_named;

// GoogleTest builds a new fixture object for each test, and data_dir is constructed before SetUp()
// runs, so the directory exists by the time db::init() needs it. Tests therefore begin with the
// current schema and no rows of their own; those that need an older file first remove the one made
// here.
class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override { db::init(); }

    // Every row of the tables, the AUTOINCREMENT counters included, as one text.
    static std::string dump(const std::vector<std::string>& tables = {
                                "customers", "connections", "sessions", "sqlite_sequence"}) {
        // The connection lives only for this call, so it is closed again before the caller goes on
        // to change the schema or replace the file.
        SQLite::Database database = db::open_connection();
        std::string text;
        for (const std::string& table : tables) {
            // A table name cannot be bound as a parameter, so it is joined into the text. SELECT *
            // gives the columns in declaration order, which puts a column added later at the end
            // of its row; the expected texts further down rely on that.
            SQLite::Statement rows(database, "SELECT * FROM " + table);
            text += table + ":\n";
            while (rows.executeStep()) {
                for (int column = 0; column < rows.getColumnCount(); ++column) {
                    const SQLite::Column value = rows.getColumn(column);
                    // NULL stays without quotes, so it differs from the empty text '' and from a
                    // stored word 'NULL'. Each value is followed by one space, the last one too,
                    // so a row ends in a space and a newline; the search texts in the tests count
                    // on that.
                    text += value.isNull() ? "NULL" : "'" + value.getString() + "'";
                    text += ' ';
                }
                text += '\n';
            }
        }
        return text;
    }

    // Returns type and name of the tables and indexes, sorted by type and then name. SQLite's own
    // objects, such as sqlite_sequence, are filtered out because their names begin with sqlite_.
    static std::vector<std::string> schema_objects() {
        SQLite::Database database = db::open_connection();
        SQLite::Statement rows(database, "SELECT type || ' ' || name FROM sqlite_master "
                                         "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name");
        std::vector<std::string> names;
        while (rows.executeStep()) {
            names.push_back(rows.getColumn(0).getString());
        }
        return names;
    }

    testing_support::TempDataDir data_dir;
};

// Must stay in the order schema_objects() sorts by, indexes before tables and names ascending,
// since the two lists are compared as a whole. A new table or index has to be entered here at its
// sorted place; an object too many fails the comparison just like a missing one.
const std::vector<std::string> FULL_SCHEMA = {
    "index idx_block_customer",
    "index idx_conn_credential",
    "index idx_conn_customer",
    "index idx_cred_customer",
    "index idx_invoice_customer",
    "index idx_sess_customer",
    "index idx_sess_invoice",
    "index idx_sess_running",
    "index idx_sess_started",
    "table connections",
    "table credentials",
    "table customers",
    "table hour_blocks",
    "table invoices",
    "table sessions",
};

// One row in each of the three dumped tables gives the repeated start something it could damage,
// and sets their id counters.
TEST_F(SchemaTest, InitCreatesTheWholeSchemaAndKeepsRowsAndIdsWhenRunAgain) {
    EXPECT_EQ(schema_objects(), FULL_SCHEMA);
    const Id cid = db::save_customer(customer_named("Hans"));
    const Id conn = db::save_connection(cid, connection_to("ssh", "host"));
    db::start_session(cid, conn, "ssh");
    const std::string before = dump();

    db::init();
    db::init();

    EXPECT_EQ(dump(), before);
    EXPECT_EQ(schema_objects(), FULL_SCHEMA);
    // The next id follows directly on the first customer's, so the repeated starts used up no ids.
    EXPECT_EQ(db::save_customer(customer_named("Erna")), cid + 1);
}

// Each round removes one object, lets db::init() put it back and checks the full list, so the next
// round starts from a complete schema again. Dropping a table also drops its indexes, so the table
// rounds require those to return as well.
TEST_F(SchemaTest, InitAddsAMissingIndexOrTableAndKeepsTheOtherRows) {
    const Id cid = db::save_customer(customer_named("Hans"));
    db::save_connection(cid, connection_to("ssh", "host"));
    // The sessions table is left out because the last round drops it, and reading a missing table
    // would throw. No session is started here, so sqlite_sequence holds no counter for it that the
    // drop could take away.
    const std::vector<std::string> kept = {"customers", "connections", "sqlite_sequence"};
    for (const char* drop :
         {"DROP INDEX idx_conn_customer", "DROP INDEX idx_sess_started",
          "DROP INDEX idx_sess_customer", "DROP INDEX idx_sess_running",
          "DROP INDEX idx_sess_invoice", "DROP INDEX idx_invoice_customer",
          "DROP INDEX idx_block_customer", "DROP TABLE hour_blocks",
          "DROP INDEX idx_conn_credential", "DROP INDEX idx_cred_customer",
          "DROP TABLE credentials", "DROP TABLE invoices", "DROP TABLE sessions"}) {
        SCOPED_TRACE(drop);
        db::open_connection().exec(drop);
        // Makes sure the drop took effect; otherwise the check after db::init() would pass without
        // anything having been repaired.
        ASSERT_NE(schema_objects(), FULL_SCHEMA);
        const std::string before = dump(kept);

        db::init();

        EXPECT_EQ(schema_objects(), FULL_SCHEMA);
        EXPECT_EQ(dump(kept), before);
    }
}

// A database as the program wrote it before rates and invoices: the original five statements.
void write_database_without_rates(const std::filesystem::path& file) {
    // OPEN_CREATE makes the file if it is missing. The plain CREATE TABLE statements below fail if
    // the tables already exist, so the target must not hold a current database.
    SQLite::Database old(platform::path_to_utf8(file),
                         SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    old.exec("CREATE TABLE customers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
             "company TEXT DEFAULT '', phone TEXT DEFAULT '', email TEXT DEFAULT '', tags TEXT "
             "DEFAULT '', notes TEXT DEFAULT '', favorite INTEGER NOT NULL DEFAULT 0, created "
             "TEXT NOT NULL, updated TEXT NOT NULL)");
    old.exec("CREATE TABLE connections (id INTEGER PRIMARY KEY AUTOINCREMENT, customer_id "
             "INTEGER NOT NULL REFERENCES customers(id) ON DELETE CASCADE, type TEXT NOT NULL, "
             "address TEXT NOT NULL, label TEXT DEFAULT '', username TEXT DEFAULT '', "
             "password_enc TEXT DEFAULT '')");
    old.exec("CREATE TABLE sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, customer_id INTEGER "
             "NOT NULL REFERENCES customers(id) ON DELETE CASCADE, connection_id INTEGER "
             "REFERENCES connections(id) ON DELETE SET NULL, conn_type TEXT DEFAULT '', started "
             "TEXT NOT NULL, ended TEXT, note TEXT DEFAULT '')");
    old.exec("CREATE INDEX idx_conn_customer ON connections(customer_id)");
    old.exec("CREATE INDEX idx_sess_started ON sessions(started)");
    // The explicit ids 7, 3 and 12 also raise the AUTOINCREMENT counters to these values, so the
    // next customer has to get 8. The values name no columns and must match the column count of
    // the tables above.
    old.exec("INSERT INTO customers VALUES (7, 'Hans', 'Muster AG', '', '', 'VIP', '', 1, "
             "'2024-01-02T08:00:00', '2024-01-02T08:00:00')");
    old.exec("INSERT INTO connections VALUES (3, 7, 'ssh', 'host', '', 'root', '')");
    // Runs from 09:00 to 09:20, which is the 20 * 60 seconds the restore test expects.
    old.exec("INSERT INTO sessions VALUES (12, 7, 3, 'ssh', '2024-01-03T09:00:00', "
             "'2024-01-03T09:20:00', 'Drucker')");
}

std::string columns(const char* table) {
    SQLite::Database database = db::open_connection();
    SQLite::Statement query(database, "SELECT group_concat(name, ',') FROM pragma_table_info(?)");
    query.bind(1, table);
    // The result needs no check: an aggregate without GROUP BY yields exactly one row, even if the
    // table has no columns to list.
    query.executeStep();
    return query.getColumn(0).getString();
}

TEST_F(SchemaTest, AnOlderDatabaseGainsTheRateInvoiceAndOffsetColumnsAndKeepsRowsAndIds) {
    // SetUp() has already created a current database at this path; it has to go before the older
    // one can be written there.
    std::filesystem::remove(paths::db_path());
    write_database_without_rates(paths::db_path());
    const std::string before = dump();

    // The second run meets the columns the first one added. SQLite refuses to add a column of the
    // same name twice, so the start has to notice that they are there.
    db::init();
    db::init();

    EXPECT_EQ(columns("customers"), "id,name,company,phone,email,tags,notes,favorite,created,"
                                    "updated,hourly_rate,street,postal_code,town,country");
    EXPECT_EQ(columns("sessions"),
              "id,customer_id,connection_id,conn_type,started,ended,note,"
              "invoiced_at,started_offset,ended_offset,quick_address,invoice_id");
    // The rows as before, with the new columns empty at the end.
    std::string expected = before;
    // The search text is the updated column at the end of the row: 19 characters of time, two
    // quotes and a space make 22, so the insertion lands just before the newline. The created
    // column holds the same time but is not followed by a newline. Added are hourly_rate as NULL
    // and the four address columns as empty texts.
    expected.replace(expected.find("'2024-01-02T08:00:00' \n") + 22, 0, "NULL '' '' '' '' ");
    // Nine characters of 'Drucker' with its quotes and one space make 10. The five NULLs stand for
    // invoiced_at, started_offset, ended_offset, quick_address and invoice_id.
    expected.replace(expected.find("'Drucker' \n") + 10, 0, "NULL NULL NULL NULL NULL ");
    // Here 'root', a space, '' and a space make 10, and the one NULL is credential_id.
    expected.replace(expected.find("'root' '' \n") + 10, 0, "NULL ");
    EXPECT_EQ(dump(), expected);
    EXPECT_EQ(columns("connections"),
              "id,customer_id,type,address,label,username,password_enc,credential_id");
    EXPECT_EQ(columns("credentials"),
              "id,customer_id,name,username,password_enc,version,updated_by");
    EXPECT_EQ(db::get_customer(7)->hourly_rate, std::nullopt);
    // The counter stood at 7 in the older file, so 8 shows that it was carried over.
    EXPECT_EQ(db::save_customer(customer_named("Erna")), 8);
}

TEST_F(SchemaTest, RestoringAnOlderBackupKeepsItsRowsAndAddsTheNewColumns) {
    const std::filesystem::path older = data_dir.root() / "alt.db";
    write_database_without_rates(older);

    // No db::init() follows, so the restore itself has to bring the older tables up to the current
    // columns.
    db::restore(older);

    EXPECT_EQ(columns("sessions"),
              "id,customer_id,connection_id,conn_type,started,ended,note,"
              "invoiced_at,started_offset,ended_offset,quick_address,invoice_id");
    db::set_hourly_rate(7, 120'00);
    EXPECT_EQ(db::get_customer(7)->hourly_rate, 120'00);
    // An assertion that ends the test, because the next line reads element 0.
    ASSERT_EQ(db::list_sessions("2024-01-01", "2024-12-31").size(), 1u);
    EXPECT_EQ(db::list_sessions("2024-01-01", "2024-12-31")[0].seconds, 20 * 60);
}

// A database as the version before quick connects left it: every added column, and sessions
// that need a customer. Session 14, the highest, was deleted; 13 runs; 11 is invoiced.
void write_database_before_quick_connects(const std::filesystem::path& file) {
    // Starts from the oldest layout and adds the later columns with ALTER TABLE, so they stand at
    // the end of the rows in the order of these statements.
    write_database_without_rates(file);
    SQLite::Database old(platform::path_to_utf8(file), SQLite::OPEN_READWRITE);
    old.exec("ALTER TABLE customers ADD COLUMN hourly_rate INTEGER");
    old.exec("ALTER TABLE sessions ADD COLUMN invoiced_at TEXT");
    old.exec("ALTER TABLE sessions ADD COLUMN started_offset INTEGER");
    old.exec("ALTER TABLE sessions ADD COLUMN ended_offset INTEGER");
    old.exec("CREATE INDEX idx_sess_customer ON sessions(customer_id, started)");
    old.exec("INSERT INTO customers VALUES (8, 'Erna', '', '', '', '', '', 0, "
             "'2024-01-04T08:00:00', '2024-01-04T08:00:00', 9000)");
    // Written after session 12 but with a lower id, which leaves the counter at 12. It has an
    // invoiced_at time and no connection.
    old.exec("INSERT INTO sessions VALUES (11, 8, NULL, 'rdp', '2024-01-05T10:00:00', "
             "'2024-01-05T11:00:00', 'Server', '2024-02-01T08:00:00', 60, 60)");
    old.exec("INSERT INTO sessions VALUES (13, 8, 3, 'ssh', '2024-01-06T10:00:00', NULL, '', "
             "NULL, 60, NULL)");
    old.exec("INSERT INTO sessions VALUES (14, 8, NULL, 'web', '2024-01-07T10:00:00', NULL, '', "
             "NULL, 60, NULL)");
    // Deleting the row does not lower the counter, which stays at 14 while the highest session
    // left is 13. A rebuild that took the counter from the remaining rows would hand out 14 again.
    old.exec("DELETE FROM sessions WHERE id = 14");
}

// Returns the CREATE statement SQLite keeps for a table or an index, or an empty text if there is
// no object of that name.
std::string table_sql(const char* name) {
    SQLite::Database database = db::open_connection();
    SQLite::Statement query(database, "SELECT sql FROM sqlite_master WHERE name = ?");
    query.bind(1, name);
    return query.executeStep() ? query.getColumn(0).getString() : std::string();
}

// SQLite cannot drop a NOT NULL from a column with a plain ALTER TABLE ADD COLUMN, so this upgrade
// replaces the sessions table. The test checks what such a replacement can lose: rows, ids, the
// counter, indexes and references.
TEST_F(SchemaTest, SessionsOfAnOlderDatabaseMayGoWithoutCustomerOnceAndKeepEverything) {
    std::filesystem::remove(paths::db_path());
    write_database_before_quick_connects(paths::db_path());
    const std::string before = dump();
    // Indexes disappear together with the table they belong to, so their statements are noted here
    // and compared after the upgrade.
    const std::vector<std::string> old_indexes = {table_sql("idx_sess_started"),
                                                  table_sql("idx_sess_customer")};

    db::init();
    const std::string rebuilt = table_sql("sessions");
    // SQLite raises schema_version with each change to the schema, so an equal number before and
    // after the second start shows that nothing was rebuilt, even if the resulting statements
    // would look the same.
    const auto schema_version = [] {
        return db::open_connection().execAndGet("PRAGMA schema_version").getInt64();
    };
    const std::int64_t version = schema_version();
    db::init();

    // Run once: the second start changes no schema object.
    EXPECT_EQ(schema_version(), version);
    EXPECT_EQ(table_sql("sessions"), rebuilt);
    EXPECT_EQ(schema_objects(), FULL_SCHEMA);
    EXPECT_EQ(
        (std::vector<std::string>{table_sql("idx_sess_started"), table_sql("idx_sess_customer")}),
        old_indexes);
    // Every row with its id and every column, the counter of session ids included.
    std::string expected = before;
    // The ends of sessions 12, 11 and 13, from note or invoiced_at up to ended_offset. Behind each
    // go two NULLs, for quick_address and invoice_id.
    for (const char* end :
         {"'Drucker' NULL NULL NULL ", "'2024-02-01T08:00:00' '60' '60' ", "'' NULL '60' NULL "}) {
        expected.replace(expected.find(end) + std::string(end).size(), 0, "NULL NULL ");
    }
    // The customers with an empty billing address.
    for (const char* end : {"'2024-01-02T08:00:00' NULL ", "'2024-01-04T08:00:00' '9000' "}) {
        expected.replace(expected.find(end) + std::string(end).size(), 0, "'' '' '' '' ");
    }
    // The connection uses no credential entry.
    expected.replace(expected.find("'root' '' \n") + 10, 0, "NULL ");
    EXPECT_EQ(dump(), expected);
    SQLite::Database database = db::open_connection();
    EXPECT_EQ(database.execAndGet("PRAGMA integrity_check").getString(), "ok");
    // The check returns one row for each broken reference, so having no first row means that there
    // is none. The integrity check above does not cover foreign keys.
    EXPECT_FALSE(SQLite::Statement(database, "PRAGMA foreign_key_check").executeStep());

    // The references hold as before, and a session may be without a customer now.
    EXPECT_THROW(db::start_session(999, std::nullopt, "ssh"), SQLite::Exception);
    // Greater than 14, although 13 was the highest row: the counter came through the upgrade.
    EXPECT_GT(db::start_session(7, 3, "ssh"), 14);
    const db::Id quick = db::start_quick_session("anydesk", "123 456 789");
    EXPECT_EQ(db::get_session(quick)->customer_id, std::nullopt);
    // Sessions keep their row when their connection goes and only lose the link. This has to be
    // checked before customer 8 is deleted, since session 13 goes with that customer.
    db::delete_connection(3);
    EXPECT_EQ(db::get_session(13)->connection_id, std::nullopt);
    db::delete_customer(8);
    EXPECT_EQ(db::get_session(11), std::nullopt);
    // Session 12 belongs to customer 7 and the quick session to nobody, so neither is touched by
    // deleting customer 8.
    EXPECT_TRUE(db::get_session(12) && db::get_session(quick));
}

TEST_F(SchemaTest, AnOlderDatabaseKeepsTheStatementsMarksAndTakesInvoices) {
    std::filesystem::remove(paths::db_path());
    write_database_before_quick_connects(paths::db_path());

    db::init();

    // Session 11 was marked by a saved statement: invoiced, on no invoice.
    const std::optional<db::Session> marked = db::get_session(11);
    EXPECT_EQ(marked->invoiced_at, "2024-02-01T08:00:00");
    EXPECT_EQ(marked->invoice_id, std::nullopt);
    // Customer 7 comes out of the older file without a rate.
    db::set_hourly_rate(7, 100'00);
    const db::Invoice made =
        db::create_invoice(7, "2024-01-01", "2024-01-31", {12}, {}, {}, "2024-02-02");
    EXPECT_EQ(made.number, "2024-0001");
    EXPECT_EQ(db::get_session(12)->invoice_id, made.id);
    // Session 11 lies within the period and its customer has a rate of 9000; what sets it apart is
    // the invoiced_at mark it brought along.
    EXPECT_THROW(db::create_invoice(8, "2024-01-01", "2024-01-31", {11}, {}, {}, "2024-02-02"),
                 db::InvoiceRefused);
    // Deleting a customer who has invoices is refused: an invoice keeps its customer.
    EXPECT_THROW(db::delete_customer(7), db::InvoiceRefused);
    EXPECT_TRUE(db::get_customer(7));
}

TEST_F(SchemaTest, AFailedRebuildOfTheSessionsLeavesTheOlderDatabaseAsItWas) {
    std::filesystem::remove(paths::db_path());
    write_database_before_quick_connects(paths::db_path());
    // A table of the rebuild's own name stops it halfway.
    db::open_connection().exec("CREATE TABLE sessions_before_quick_connect (x)");
    // Taken after the blocking table was created, which the dump does not list, so the comparison
    // covers only what the failed start did.
    const std::string before = dump();
    const std::string sql = table_sql("sessions");

    EXPECT_THROW(db::init(), SQLite::Exception);

    // The dump would also show an added column, so not even the customers may have gained one
    // before the failure.
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(table_sql("sessions"), sql);
    EXPECT_NE(table_sql("idx_sess_customer"), "");
    // SQLite keeps foreign_keys per connection and not in the file; a newly opened connection must
    // still enforce references after the failure.
    EXPECT_EQ(db::open_connection().execAndGet("PRAGMA foreign_keys").getInt(), 1);
}

// Deleting the second customer also removes its connection and session, so the highest id vanishes
// from all three tables. With customers 1 and 2, the third has to become 3; without AUTOINCREMENT
// SQLite would give out 2 again.
TEST_F(SchemaTest, IdsAreNotHandedOutAgainAfterTheHighestWasDeleted) {
    const Id first = db::save_customer(customer_named("Eins"));
    const Id second = db::save_customer(customer_named("Zwei"));
    const Id conn = db::save_connection(second, connection_to("ssh", "host"));
    const Id sid = db::start_session(second, conn, "ssh");
    db::delete_customer(second);

    const Id third = db::save_customer(customer_named("Drei"));
    EXPECT_GT(third, second);
    EXPECT_GT(second, first);
    EXPECT_GT(db::save_connection(third, connection_to("ssh", "host")), conn);
    EXPECT_GT(db::start_session(third, std::nullopt, "ssh"), sid);
}

// The dump includes the id counters, so a refused insert may not use up an id either.
TEST_F(SchemaTest, AFailingOperationLeavesTheDatabaseExactlyAsBefore) {
    const Id cid = db::save_customer(customer_named("Hans", "VIP"));
    const Id conn = db::save_connection(cid, connection_to("ssh", "host"));
    // Gives the DELETE in the last case a row to remove, so that there is something to undo.
    db::start_session(cid, conn, "ssh");
    const Id missing = 999;

    struct Case {
        std::string what;
        std::function<void()> operation;
    };
    const std::vector<Case> cases = {
        {"customer without name", [] { db::save_customer(customer_named(std::nullopt)); }},
        {"update to no name", [cid] { db::save_customer(customer_named(std::nullopt), cid); }},
        {"connection of a missing customer",
         [missing] { db::save_connection(missing, connection_to("ssh", "host")); }},
        {"connection without address",
         [cid] { db::save_connection(cid, connection_to("ssh", std::nullopt)); }},
        {"update to no address",
         [cid, conn] { db::save_connection(cid, connection_to("rdp", std::nullopt), conn); }},
        {"session of a missing customer",
         [missing] { db::start_session(missing, std::nullopt, "ssh"); }},
        {"session of a missing connection",
         [cid, missing] { db::start_session(cid, missing, "ssh"); }},
        {"second statement of one access fails",
         [cid] {
             // The first two statements succeed and the third breaks a foreign key, as there is no
             // customer 999. The delete and the new name must disappear too, so one access has to
             // work as one transaction.
             db::with_database([cid](SQLite::Database& database) {
                 database.exec("DELETE FROM sessions");
                 database.exec("UPDATE customers SET name = 'Neu' WHERE id = " +
                               std::to_string(cid));
                 database.exec("INSERT INTO connections (customer_id, type, address) "
                               "VALUES (999, 'ssh', 'host')");
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = dump();
        // Only SQLite's own exception counts; another type fails the case.
        EXPECT_THROW(c.operation(), SQLite::Exception);
        EXPECT_EQ(dump(), before);
    }
}

TEST_F(SchemaTest, TheChangeCountGrowsWithEveryCommittedChangeAndWithNothingElse) {
    const Id cid = db::save_customer(customer_named("Hans", "VIP"));
    const Id conn = db::save_connection(cid, connection_to("ssh", "host"));
    const Id sid = db::start_session(cid, conn, "ssh");
    const Id missing = 999;

    struct Case {
        std::string what;
        std::function<void()> operation;
        bool changes;
    };
    // The cases run in this order on the same rows: the session is ended before it is deleted, and
    // the customer goes last because the cases before it still use it. The failed save catches its
    // own exception, so the loop goes on to compare the counts.
    const std::vector<Case> cases = {
        {"list", [] { db::list_customers("Hans", "VIP", true); }, false},
        {"count and tags", [] { db::count_customers(), db::all_tags(); }, false},
        {"reads of one", [cid, conn] { db::get_customer(cid), db::get_connection(conn); }, false},
        {"sessions", [] { db::list_sessions("2000-01-01", "2100-01-01"); }, false},
        {"failed save", [] { EXPECT_ANY_THROW(db::save_customer(customer_named(std::nullopt))); },
         false},
        {"delete of nothing", [missing] { db::delete_customer(missing); }, false},
        {"new customer", [] { db::save_customer(customer_named("Neu")); }, true},
        {"edit", [cid] { db::save_customer(customer_named("Hans", "Stamm"), cid); }, true},
        {"favourite", [cid] { db::set_favorite(cid, true); }, true},
        {"connection", [cid, conn] { db::save_connection(cid, connection_to("rdp", "pc"), conn); },
         true},
        {"note", [sid] { db::update_session_note(sid, "Drucker"); }, true},
        {"session end", [sid] { db::end_session(sid, "fertig"); }, true},
        {"session delete", [sid] { db::delete_session(sid); }, true},
        {"customer delete", [cid] { db::delete_customer(cid); }, true},
    };
    // The change hook hears of every step of the count, and of nothing else.
    std::uint64_t heard = 0;
    // The hook writes to a local variable by reference, so it must be taken out again before this
    // test returns.
    db::set_change_hook([&heard] { ++heard; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = db::change_count();
        heard = 0;
        c.operation();
        if (c.changes) {
            // Asks only for growth, not for a step of exactly one; the comparison with heard below
            // ties the hook to the exact number of steps.
            EXPECT_GT(db::change_count(), before);
        } else {
            EXPECT_EQ(db::change_count(), before);
        }
        // Holds for both kinds of case: a read leaves the difference at 0, so the hook must have
        // stayed silent.
        EXPECT_EQ(heard, db::change_count() - before);
    }
    // An empty function removes the hook; the save that follows is a real change and must no
    // longer reach it.
    db::set_change_hook({});
    heard = 0;
    db::save_customer(customer_named("Ohne Hook"));
    EXPECT_EQ(heard, 0u);
}

} // namespace
