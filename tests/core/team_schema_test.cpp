#include "core/db/database.h"
#include "core/team/connection.h"
#include "core/team/schema.h"
#include "support/team_database.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using testing_support::TeamDatabase;

namespace {

class TeamSchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        WARTORIUM_NEED_TEAM_SERVER();
        database = std::make_unique<TeamDatabase>();
        owner = std::make_unique<team::Connection>(database->server());
    }

    std::set<std::string> columns(const std::string& table) {
        const team::Result rows = owner->exec("SELECT column_name FROM information_schema.columns "
                                              "WHERE table_schema = 'public' AND table_name = $1",
                                              {table});
        std::set<std::string> names;
        for (int row = 0; row < rows.rows(); ++row) {
            names.insert(rows.text(row, "column_name"));
        }
        return names;
    }

    // The catalog rows of the schema's objects with their row versions: any change shows.
    std::string catalog() {
        return owner
            ->exec("SELECT string_agg(c.relname || ':' || c.xmin::text || ':' || "
                   "(SELECT count(*) FROM pg_attribute a WHERE a.attrelid = c.oid), ',' "
                   "ORDER BY c.relname) AS objects FROM pg_class c "
                   "WHERE c.relnamespace = 'public'::regnamespace")
            .text(0, "objects");
    }

    std::unique_ptr<TeamDatabase> database;
    std::unique_ptr<team::Connection> owner;
};

TEST_F(TeamSchemaTest, HoldsEveryLocalColumnAndTheTeamsOwnAndASecondStartChangesNothing) {
    EXPECT_EQ(team::schema_version(*owner), std::nullopt);
    team::ensure_schema(*owner);
    EXPECT_EQ(team::schema_version(*owner), team::SCHEMA_VERSION);

    // Every table and column of the local schema, by the same name.
    SQLite::Database local(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db::create_schema(local);
    SQLite::Statement tables(local, "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                    "name NOT LIKE 'sqlite%'");
    int table_count = 0;
    while (tables.executeStep()) {
        const std::string table = tables.getColumn(0).getString();
        ++table_count;
        const std::set<std::string> team_columns = columns(table);
        ASSERT_FALSE(team_columns.empty()) << table << " is missing";
        SQLite::Statement local_columns(local, "SELECT name FROM pragma_table_info(?)");
        local_columns.bind(1, table);
        while (local_columns.executeStep()) {
            EXPECT_TRUE(team_columns.count(local_columns.getColumn(0).getString()))
                << table << "." << local_columns.getColumn(0).getString();
        }
        EXPECT_TRUE(team_columns.count("updated_by")) << table;
    }
    EXPECT_GE(table_count, 5);
    for (const char* versioned : {"customers", "connections"}) {
        EXPECT_TRUE(columns(versioned).count("version")) << versioned;
    }
    EXPECT_TRUE(columns("sessions").count("technician"));

    const std::string before = catalog();
    team::ensure_schema(*owner);
    team::Connection again(database->server());
    team::ensure_schema(again);
    EXPECT_EQ(catalog(), before);
    // One row for each version it went through.
    EXPECT_EQ(owner->exec("SELECT count(*) AS n FROM schema_version").integer(0, "n"),
              team::SCHEMA_VERSION);
}

TEST_F(TeamSchemaTest, ASchemaOfANewerProgramIsLeftAloneWithAGermanMessage) {
    team::ensure_schema(*owner);
    owner->exec("INSERT INTO schema_version VALUES ($1, 'später')", {team::SCHEMA_VERSION + 1});
    try {
        team::ensure_schema(*owner);
        FAIL() << "a newer schema was taken as this one";
    } catch (const team::TeamError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Die Team-Datenbank auf " + owner->server_name() + " hat das Schema " +
                      std::to_string(team::SCHEMA_VERSION + 1) +
                      " einer neueren Wartorium-Version; diese kennt nur Schema " +
                      std::to_string(team::SCHEMA_VERSION));
    }
}

TEST_F(TeamSchemaTest, AFirstVersionSchemaIsBroughtUpByItsOwnerOnlyKeepingItsRows) {
    team::ensure_schema(*owner);
    // Back to the first version's shape, with a row in it.
    owner->exec("ALTER TABLE connections DROP COLUMN credential_id");
    owner->exec("DROP TABLE credentials");
    owner->exec("DROP TABLE team_vault");
    owner->exec("DROP TABLE moved_rows");
    owner->exec("DELETE FROM schema_version WHERE version > 1");
    owner->exec("INSERT INTO customers (name, created, updated) VALUES ('Muster AG', '', '')");
    owner->exec("GRANT SELECT ON ALL TABLES IN SCHEMA public TO PUBLIC");
    ASSERT_EQ(team::schema_version(*owner), 1);

    const std::string technician = database->add_login_role("upgrade_technician");
    team::Connection theirs(database->server(technician));
    try {
        team::ensure_schema(theirs);
        FAIL() << "a technician who does not own the tables upgraded them";
    } catch (const team::TeamError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Die Team-Datenbank auf " + owner->server_name() + " braucht das Schema " +
                      std::to_string(team::SCHEMA_VERSION) +
                      " dieser Wartorium-Version; das kann nur der Besitzer der Datenbank mit "
                      "„Team einrichten“ nachholen");
    }
    EXPECT_EQ(team::schema_version(*owner), 1);

    team::ensure_schema(*owner);
    EXPECT_EQ(team::schema_version(*owner), team::SCHEMA_VERSION);
    EXPECT_TRUE(columns("connections").contains("credential_id"));
    EXPECT_TRUE(columns("credentials").contains("password_enc"));
    EXPECT_TRUE(columns("team_vault").contains("wrapped_key"));
    EXPECT_TRUE(columns("moved_rows").contains("team_id"));
    EXPECT_EQ(owner->exec("SELECT count(*) AS n FROM customers").integer(0, "n"), 1);
}

TEST_F(TeamSchemaTest, TwoFirstStartsAtOnceCreateItOnce) {
    std::vector<std::string> failures(2);
    std::vector<std::thread> starts;
    for (std::size_t start = 0; start < 2; ++start) {
        starts.emplace_back([&, start] {
            try {
                team::Connection connection(database->server());
                team::ensure_schema(connection);
            } catch (const std::exception& error) {
                failures[start] = error.what();
            }
        });
    }
    for (std::thread& start : starts) {
        start.join();
    }
    EXPECT_EQ(failures, std::vector<std::string>(2));
    EXPECT_EQ(team::schema_version(*owner), team::SCHEMA_VERSION);
}

TEST_F(TeamSchemaTest, TheServerRaisesTheVersionAndNamesTheWriterAndTheTechnician) {
    team::ensure_schema(*owner);
    const std::string user = owner->user();
    const team::Result added =
        owner->exec("INSERT INTO customers (name, created, updated, version, updated_by) "
                    "VALUES ($1, $2, $2, 7, 'someone else') RETURNING id, version, updated_by",
                    {"Muster AG", "2025-03-01T09:00:00"});
    // An insert keeps the version given; the writer is always the login role.
    EXPECT_EQ(added.integer(0, "version"), 7);
    EXPECT_EQ(added.text(0, "updated_by"), user);
    const std::int64_t id = added.integer(0, "id");

    // An update raises the version by one, whatever it sets.
    const team::Result changed =
        owner->exec("UPDATE customers SET name = $1, version = 1 WHERE id = $2 RETURNING version",
                    {"Muster GmbH", id});
    EXPECT_EQ(changed.integer(0, "version"), 8);
    // A save that names the version it read changes nothing once the row has moved on.
    EXPECT_EQ(owner
                  ->exec("UPDATE customers SET name = $1 WHERE id = $2 AND version = $3",
                         {"Alt AG", id, 7})
                  .changed(),
              0);
    EXPECT_EQ(owner
                  ->exec("UPDATE customers SET name = $1 WHERE id = $2 AND version = $3",
                         {"Neu AG", id, 8})
                  .changed(),
              1);

    const team::Result session = owner->exec(
        "INSERT INTO sessions (customer_id, started) VALUES ($1, $2) RETURNING technician",
        {id, "2025-03-01T09:00:00"});
    EXPECT_EQ(session.text(0, "technician"), user);
}

TEST_F(TeamSchemaTest, ParametersNeverBecomeSqlAndNullsAndNumbersRoundTrip) {
    owner->exec("CREATE TABLE notes (id integer, body text, amount bigint)");
    const std::string hostile = "x'); DROP TABLE notes; --\n„Ä“ 😀";
    owner->exec("INSERT INTO notes VALUES ($1, $2, $3)",
                {1, hostile, std::int64_t{-9'000'000'000}});
    owner->exec("INSERT INTO notes VALUES ($1, $2, $3)",
                {2, std::optional<std::string>(), std::optional<std::int64_t>()});
    const team::Result rows = owner->exec("SELECT body, amount FROM notes ORDER BY id");
    ASSERT_EQ(rows.rows(), 2);
    EXPECT_EQ(rows.text(0, "body"), hostile);
    EXPECT_EQ(rows.integer(0, "amount"), -9'000'000'000);
    EXPECT_EQ(rows.optional_text(1, "body"), std::nullopt);
    EXPECT_EQ(rows.optional_integer(1, "amount"), std::nullopt);
    EXPECT_THROW(rows.integer(1, "amount"), std::invalid_argument);
    EXPECT_THROW(rows.text(0, "missing"), std::out_of_range);

    // A transaction that throws leaves nothing behind; a failing statement names the server.
    EXPECT_THROW(owner->transaction([](team::Connection& inside) {
        inside.exec("DELETE FROM notes");
        throw std::runtime_error("abgebrochen");
    }),
                 std::runtime_error);
    EXPECT_EQ(owner->exec("SELECT count(*) AS n FROM notes").integer(0, "n"), 2);
    try {
        owner->exec("SELECT * FROM nowhere");
        FAIL() << "a missing table was read";
    } catch (const team::TeamError& error) {
        EXPECT_EQ(error.kind(), team::TeamError::Kind::failed);
        EXPECT_EQ(error.sqlstate(), "42P01");
        EXPECT_EQ(
            std::string(error.what())
                .rfind("Der Team-Server " + owner->server_name() + " meldet einen Fehler: ", 0),
            0u)
            << error.what();
    }
}

} // namespace
