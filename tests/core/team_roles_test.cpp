#include "core/team/connection.h"
#include "core/team/roles.h"
#include "core/team/schema.h"
#include "support/team_database.h"

#include <gtest/gtest.h>

using testing_support::TeamDatabase;

namespace {

class TeamRolesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WARTORIUM_NEED_TEAM_SERVER();
        database = std::make_unique<TeamDatabase>();
        owner = std::make_unique<team::Connection>(database->server());
        team::set_up_team(*owner);
        team::set_up_team(*owner);
    }

    static std::int64_t add_customer(team::Connection& connection, const std::string& name) {
        return connection
            .exec("INSERT INTO customers (name, created, updated) VALUES ($1, $2, $2) "
                  "RETURNING id",
                  {name, "2025-03-01T09:00:00"})
            .integer(0, "id");
    }

    std::unique_ptr<TeamDatabase> database;
    std::unique_ptr<team::Connection> owner;
};

TEST_F(TeamRolesTest, ATechnicianOfTheTeamReadsAndWritesEveryTable) {
    const std::string anna = database->add_login_role("anna");
    team::admit_technician(*owner, anna, team::Access::change);
    team::Connection technician(database->server(anna));
    // Her start finds the schema and only reads it.
    team::ensure_schema(technician);
    EXPECT_TRUE(team::can_change(technician));

    const std::int64_t customer = add_customer(technician, "Muster AG");
    const std::int64_t connection =
        technician
            .exec("INSERT INTO connections (customer_id, type, address) VALUES ($1, 'rdp', $2) "
                  "RETURNING id",
                  {customer, "10.0.0.9"})
            .integer(0, "id");
    technician.exec(
        "INSERT INTO sessions (customer_id, connection_id, started) VALUES ($1, $2, $3)",
        {customer, connection, "2025-03-01T09:00:00"});
    technician.exec("INSERT INTO hour_blocks (customer_id, minutes, start_day, price_cents, "
                    "created) VALUES ($1, 600, '2025-03-01', 150000, $2)",
                    {customer, "2025-03-01T09:00:00"});
    technician.exec("INSERT INTO invoices (number, year, sequence, customer_id, created, due, "
                    "range_from, range_to, net_cents, vat_cents, rounding_cents, total_cents, "
                    "currency, state) VALUES ('2025-001', 2025, 1, $1, $2, $2, $2, $2, 100, 0, "
                    "0, 100, 'CHF', 'offen')",
                    {customer, "2025-03-01"});
    technician.exec("UPDATE customers SET notes = $1 WHERE id = $2", {"Rückruf", customer});
    const team::Result read =
        technician.exec("SELECT c.notes, c.updated_by, s.technician FROM customers c "
                        "JOIN sessions s ON s.customer_id = c.id WHERE c.id = $1",
                        {customer});
    ASSERT_EQ(read.rows(), 1);
    EXPECT_EQ(read.text(0, "notes"), "Rückruf");
    EXPECT_EQ(read.text(0, "updated_by"), anna);
    EXPECT_EQ(read.text(0, "technician"), anna);
    technician.exec("DELETE FROM customers WHERE id = $1 AND NOT EXISTS "
                    "(SELECT 1 FROM invoices WHERE customer_id = $1)",
                    {customer});
}

TEST_F(TeamRolesTest, AReadOnlyTechnicianReadsAndIsToldInGermanThatHeMayNotWrite) {
    add_customer(*owner, "Muster AG");
    const std::string lena = database->add_login_role("lena");
    // First of the team, then only reading: the change right goes.
    team::admit_technician(*owner, lena, team::Access::change);
    team::admit_technician(*owner, lena, team::Access::read);
    team::Connection reader(database->server(lena));
    EXPECT_FALSE(team::can_change(reader));
    EXPECT_EQ(reader.exec("SELECT name FROM customers").text(0, "name"), "Muster AG");

    const char* writes[] = {
        "INSERT INTO customers (name, created, updated) VALUES ('x', 'now', 'now')",
        "UPDATE customers SET name = 'x'",
        "DELETE FROM sessions",
    };
    for (const char* write : writes) {
        try {
            reader.exec(write);
            ADD_FAILURE() << write << " was allowed";
        } catch (const team::TeamError& error) {
            EXPECT_EQ(error.kind(), team::TeamError::Kind::not_allowed) << write;
            EXPECT_EQ(std::string(error.what())
                          .rfind("Der Team-Server " + reader.server_name() + " erlaubt „" + lena +
                                     "“ das nicht: ",
                                 0),
                      0u)
                << error.what();
        }
    }
    EXPECT_EQ(owner->exec("SELECT name FROM customers").text(0, "name"), "Muster AG");
}

TEST_F(TeamRolesTest, SetUpTellsWhatItMadeAndOnlyTheOwnerMaySetUp) {
    TeamDatabase fresh;
    team::Connection owner_of_fresh(fresh.server());
    const team::SetUp first = team::set_up_team(owner_of_fresh);
    EXPECT_TRUE(first.schema_created);
    const team::SetUp again = team::set_up_team(owner_of_fresh);
    EXPECT_FALSE(again.schema_created);
    EXPECT_TRUE(again.groups_created.empty());

    const std::string anna = fresh.add_login_role("anna");
    team::admit_technician(owner_of_fresh, anna, team::Access::change);
    team::Connection technician(fresh.server(anna));
    try {
        team::set_up_team(technician);
        ADD_FAILURE() << "a technician set up the team";
    } catch (const team::TeamError& error) {
        EXPECT_EQ(error.kind(), team::TeamError::Kind::not_allowed);
        EXPECT_EQ(std::string(error.what()),
                  "Der Team-Server " + technician.server_name() + " erlaubt „" + anna +
                      "“ das Einrichten nicht: das darf nur der Besitzer der Datenbank");
    }
}

TEST_F(TeamRolesTest, OnlyAnExistingLoginRoleIsAdmittedAndItsNameIsNeverSql) {
    for (const std::string name : {"niemand", "x\"; DROP TABLE customers; --"}) {
        try {
            team::admit_technician(*owner, name, team::Access::change);
            ADD_FAILURE() << name << " was admitted";
        } catch (const team::TeamError& error) {
            EXPECT_EQ(std::string(error.what()), "Auf dem Team-Server " + owner->server_name() +
                                                     " gibt es keinen Benutzer „" + name +
                                                     "“, der sich anmelden darf");
        }
    }
    const std::string odd = database->add_login_role("Ödön \"der\" Techniker");
    team::admit_technician(*owner, odd, team::Access::change);
    team::Connection technician(database->server(odd));
    EXPECT_TRUE(team::can_change(technician));
    EXPECT_EQ(owner->exec("SELECT count(*) AS n FROM customers").integer(0, "n"), 0);
}

} // namespace
