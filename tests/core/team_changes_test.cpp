// The team's live changes: the schema's triggers name the changed tables on the channel, and
// the listener hears them on a connection of its own.
#include "core/team/change_listener.h"
#include "core/team/connection.h"
#include "core/team/schema.h"
#include "platform/platform.h"
#include "support/call_count.h"
#include "support/team_database.h"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

using testing_support::TeamDatabase;

namespace {

// Far longer than any delivery takes: the tests wait for what must come, never time it.
constexpr auto GENEROUS = std::chrono::seconds(20);

class TeamChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WARTORIUM_NEED_TEAM_SERVER();
        database = std::make_unique<TeamDatabase>();
        writer = std::make_unique<team::Connection>(database->server());
        team::ensure_schema(*writer);
    }

    std::int64_t insert_customer(const std::string& name) {
        return writer
            ->exec("INSERT INTO customers (name, created, updated) VALUES ($1, $2, $2) "
                   "RETURNING id",
                   {name, "2024-05-01T09:00:00"})
            .integer(0, "id");
    }

    std::unique_ptr<TeamDatabase> database;
    std::unique_ptr<team::Connection> writer;
};

// The tables named by the next notifications that arrive on the listening connection.
std::set<std::string> next_tables(team::Connection& listening) {
    platform::SocketWait wait;
    const auto until = std::chrono::steady_clock::now() + GENEROUS;
    while (std::chrono::steady_clock::now() < until) {
        wait.wait(listening.socket(), 200);
        const std::vector<std::string> payloads = listening.take_notifications();
        if (!payloads.empty()) {
            return {payloads.begin(), payloads.end()};
        }
    }
    return {};
}

TEST_F(TeamChangesTest, EveryCommittedChangeNamesItsTablesOnceAndARolledBackOneNothing) {
    team::Connection listening(database->server());
    listening.exec(std::string("LISTEN ") + team::CHANGES_CHANNEL);

    const std::int64_t cid = insert_customer("Aare AG");
    EXPECT_EQ(next_tables(listening), std::set<std::string>{"customers"});

    struct Change {
        const char* sql;
        std::set<std::string> tables;
    };
    const Change changes[] = {
        {"UPDATE customers SET name = 'Aare Holding AG' WHERE id = $1", {"customers"}},
        {"INSERT INTO connections (customer_id, type, address) VALUES ($1, 'anydesk', '1')",
         {"connections"}},
        {"INSERT INTO sessions (customer_id, started) VALUES ($1, '2024-05-01T10:00:00')",
         {"sessions"}},
        {"INSERT INTO hour_blocks (customer_id, minutes, start_day, price_cents, created) "
         "VALUES ($1, 600, '2024-05-01', 90000, '2024-05-01T10:00:00')",
         {"hour_blocks"}},
        {"INSERT INTO invoices (number, year, sequence, customer_id, created, due, range_from, "
         "range_to, net_cents, vat_cents, rounding_cents, total_cents, currency, state) VALUES "
         "('2024-001', 2024, 1, $1, '2024-05-31', '2024-06-30', '2024-05-01', '2024-05-31', "
         "100, 0, 0, 100, 'CHF', 'offen')",
         {"invoices"}},
        {"INSERT INTO credentials (customer_id, name) VALUES ($1, 'Admin Praxis')",
         {"credentials"}},
    };
    for (const Change& change : changes) {
        writer->exec(change.sql, {cid});
        EXPECT_EQ(next_tables(listening), change.tables) << change.sql;
    }

    // Two statements on one table in one transaction: the table is named once. A transaction
    // rolled back names nothing: the next names are the next commit's.
    writer->transaction([&](team::Connection& inside) {
        inside.exec("UPDATE customers SET phone = '1' WHERE id = $1", {cid});
        inside.exec("UPDATE customers SET phone = '2' WHERE id = $1", {cid});
    });
    EXPECT_EQ(next_tables(listening), std::set<std::string>{"customers"});
    EXPECT_THROW(writer->transaction([&](team::Connection& inside) {
        inside.exec("UPDATE connections SET label = 'x' WHERE customer_id = $1", {cid});
        inside.exec("SELECT 1 / 0");
    }),
                 team::TeamError);
    writer->exec("DELETE FROM hour_blocks WHERE customer_id = $1", {cid});
    EXPECT_EQ(next_tables(listening), std::set<std::string>{"hour_blocks"});

    // A customer's delete takes its connections and sessions along, and names them too.
    const std::int64_t other = insert_customer("Bern AG");
    EXPECT_EQ(next_tables(listening), std::set<std::string>{"customers"});
    writer->exec("INSERT INTO connections (customer_id, type, address) VALUES ($1, 'rdp', 'h')",
                 {other});
    EXPECT_EQ(next_tables(listening), std::set<std::string>{"connections"});
    writer->exec("DELETE FROM customers WHERE id = $1", {other});
    EXPECT_EQ(next_tables(listening),
              (std::set<std::string>{"customers", "connections", "credentials", "sessions",
                                     "hour_blocks"}));
}

TEST_F(TeamChangesTest, TheListenerHearsAnotherConnectionsChangeAndStopsWithoutWaitingOut) {
    testing_support::CallCount heard;
    auto listener =
        std::make_unique<team::ChangeListener>(database->server(), [&heard] { heard(); });
    // Its first call says that it listens.
    ASSERT_TRUE(heard.passes(0, GENEROUS));

    const int before = heard.count();
    insert_customer("Aare AG");
    EXPECT_TRUE(heard.passes(before, GENEROUS));

    // Stopped while it waits on a quiet connection: the wait ends at once, long before the
    // listener would look at the connection again by itself.
    const auto stopping = std::chrono::steady_clock::now();
    listener.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(10));
}

} // namespace
