#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/sessions.h"
#include "core/paths.h"
#include "core/team/connection.h"
#include "core/team/local_into_team.h"
#include "support/db_data.h"
#include "support/team_database.h"
#include "support/temp_data_dir.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

namespace {

using testing_support::connection_to;
using testing_support::customer_named;

class LocalIntoTeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        WARTORIUM_NEED_TEAM_SERVER();
        db::init();
        team_database = std::make_unique<testing_support::TeamDatabase>();
        team = std::make_unique<team::Connection>(team_database->server());
    }

    testing_support::TempDataDir data;
    std::unique_ptr<testing_support::TeamDatabase> team_database;
    std::unique_ptr<team::Connection> team;
};

TEST_F(LocalIntoTeamTest, EveryRowMovesWithItsIdAndTheTeamCountsOnAfterThem) {
    db::save_customer(customer_named("Gone"));
    const db::Id kept = db::save_customer(customer_named("Praxis O'Brien; DROP TABLE x"));
    db::delete_customer(1);
    const db::Id connection = db::save_connection(kept, connection_to("rdp", "srv01", "Büro"));
    const db::Id session = db::start_session(kept, connection, "rdp");
    db::start_quick_session("anydesk", "123 456 789");

    SQLite::Database local = db::open_connection();
    const team::MovedRows moved = team::move_local_into_team(local, *team);
    EXPECT_EQ(moved.customers, 1);
    EXPECT_EQ(moved.connections, 1);
    EXPECT_EQ(moved.sessions, 2);

    const team::Result row = team->exec(
        "SELECT cu.id, cu.name, co.label, s.id AS session, s.ended IS NULL AS running, "
        "s.technician = current_user AS by_me FROM customers cu "
        "JOIN connections co ON co.customer_id = cu.id JOIN sessions s ON s.customer_id = cu.id");
    ASSERT_EQ(row.rows(), 1);
    EXPECT_EQ(row.integer(0, "id"), kept);
    EXPECT_EQ(row.text(0, "name"), "Praxis O'Brien; DROP TABLE x");
    EXPECT_EQ(row.text(0, "label"), "Büro");
    EXPECT_EQ(row.integer(0, "session"), session);
    EXPECT_TRUE(row.boolean(0, "running"));
    EXPECT_TRUE(row.boolean(0, "by_me"));
    EXPECT_EQ(team->exec("SELECT quick_address FROM sessions WHERE customer_id IS NULL")
                  .text(0, "quick_address"),
              "123 456 789");
    // The next customer the team makes takes no moved id.
    EXPECT_GT(
        team->exec("INSERT INTO customers (name, created, updated) "
                   "VALUES ('Neu', '2026-01-01T00:00:00', '2026-01-01T00:00:00') RETURNING id")
            .integer(0, "id"),
        kept);
}

TEST_F(LocalIntoTeamTest, ATeamThatHoldsCustomersIsRefusedAndKeepsItsOwn) {
    db::save_customer(customer_named("Lokal"));
    SQLite::Database local = db::open_connection();
    team::move_local_into_team(local, *team);
    db::save_customer(customer_named("Zweiter"));
    try {
        team::move_local_into_team(local, *team);
        FAIL() << "moved twice";
    } catch (const team::TeamError& error) {
        EXPECT_NE(std::string(error.what()).find("enthält schon Kunden"), std::string::npos);
    }
    EXPECT_EQ(team->exec("SELECT count(*) AS n FROM customers").integer(0, "n"), 1);
}

} // namespace
