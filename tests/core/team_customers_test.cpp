#include "core/store/data_store.h"
#include "core/team/connection.h"
#include "core/team/schema.h"
#include "core/team/team_store.h"
#include "support/db_data.h"
#include "support/team_database.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using testing_support::connection_to;
using testing_support::customer_named;
using testing_support::TeamDatabase;

namespace {

// Two technicians, each with a store of his own login, on one team database.
class TeamCustomersTest : public ::testing::Test {
protected:
    void SetUp() override {
        WARTORIUM_NEED_TEAM_SERVER();
        database = std::make_unique<TeamDatabase>();
        team::Connection owner(database->server());
        team::ensure_schema(owner);
        anna_role = technician(owner, "anna");
        ben_role = technician(owner, "ben");
        anna = std::make_unique<team::TeamStore>(database->server(anna_role));
        ben = std::make_unique<team::TeamStore>(database->server(ben_role));
    }

    // A login role with the rights on the tables, granted in this database alone.
    std::string technician(team::Connection& owner, const std::string& name) {
        const std::string role = database->add_login_role(name);
        owner.exec("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " +
                   owner.identifier(role));
        owner.exec("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO " + owner.identifier(role));
        return role;
    }

    std::unique_ptr<TeamDatabase> database;
    std::string anna_role;
    std::string ben_role;
    std::unique_ptr<team::TeamStore> anna;
    std::unique_ptr<team::TeamStore> ben;
};

TEST_F(TeamCustomersTest, ASaveOverAStaleVersionIsRefusedNamingWhoChangedIt) {
    const db::Id cid = anna->save_customer(customer_named("Muster AG"), {});
    const db::Customer loaded = ben->get_customer(cid).value();
    EXPECT_EQ(loaded.updated_by, anna_role);
    ASSERT_GT(loaded.version, 0);

    db::CustomerData by_anna = customer_named("Muster AG, Bern");
    by_anna.version = loaded.version;
    anna->save_customer(by_anna, cid);

    db::CustomerData by_ben = customer_named("Muster AG, Basel");
    by_ben.version = loaded.version;
    try {
        ben->save_customer(by_ben, cid);
        FAIL() << "saved over a stale version";
    } catch (const store::ChangedMeanwhile& changed) {
        EXPECT_EQ(changed.by(), anna_role);
        EXPECT_EQ(changed.what(), "Wurde inzwischen von " + anna_role + " geändert.");
        ASSERT_TRUE(changed.customer());
        EXPECT_EQ(changed.customer()->name, "Muster AG, Bern");
        EXPECT_GT(changed.customer()->version, loaded.version);
        EXPECT_FALSE(changed.connection());
    }
    EXPECT_EQ(anna->get_customer(cid)->name, "Muster AG, Bern");
    EXPECT_THROW(ben->delete_customer(cid, loaded.version), store::ChangedMeanwhile);
    ASSERT_TRUE(anna->get_customer(cid));

    // Over the version now, and without one, the save goes through.
    by_ben.version = ben->get_customer(cid)->version;
    ben->save_customer(by_ben, cid);
    EXPECT_EQ(anna->get_customer(cid)->updated_by, ben_role);
    anna->save_customer(customer_named("Muster AG"), cid);
    EXPECT_EQ(ben->get_customer(cid)->name, "Muster AG");
}

TEST_F(TeamCustomersTest, AConnectionChangedMeanwhileIsKeptAndGivenBack) {
    const db::Id cid = anna->save_customer(customer_named("Muster AG"), {});
    const db::Id conn = anna->save_connection(cid, connection_to("rdp", "srv01"), {});
    const db::Connection loaded = ben->get_connection(conn).value();

    db::ConnectionData by_anna = connection_to("rdp", "srv02");
    by_anna.version = loaded.version;
    anna->save_connection(cid, by_anna, conn);

    db::ConnectionData by_ben = connection_to("rdp", "srv03");
    by_ben.version = loaded.version;
    for (const auto& stale :
         {std::function<void()>([&] { ben->save_connection(cid, by_ben, conn); }),
          std::function<void()>([&] { ben->delete_connection(conn, loaded.version); })}) {
        try {
            stale();
            ADD_FAILURE() << "wrote over a stale version";
        } catch (const store::ChangedMeanwhile& changed) {
            EXPECT_EQ(changed.by(), anna_role);
            ASSERT_TRUE(changed.connection());
            EXPECT_EQ(changed.connection()->address, "srv02");
            EXPECT_FALSE(changed.customer());
        }
    }
    EXPECT_EQ(anna->get_connection(conn)->address, "srv02");
}

TEST_F(TeamCustomersTest, ARowDeletedMeanwhileIsNotWrittenAgain) {
    const db::Id cid = anna->save_customer(customer_named("Muster AG"), {});
    const db::Id conn = anna->save_connection(cid, connection_to("rdp", "srv01"), {});
    const db::Customer customer = ben->get_customer(cid).value();
    const db::Connection connection = ben->get_connection(conn).value();
    anna->delete_customer(cid, customer.version);

    db::CustomerData by_ben = customer_named("Muster AG");
    by_ben.version = customer.version;
    db::ConnectionData conn_by_ben = connection_to("rdp", "srv01");
    conn_by_ben.version = connection.version;
    for (const auto& stale :
         {std::function<void()>([&] { ben->save_customer(by_ben, cid); }),
          std::function<void()>([&] { ben->delete_customer(cid, customer.version); }),
          std::function<void()>([&] { ben->save_connection(cid, conn_by_ben, conn); }),
          std::function<void()>([&] { ben->delete_connection(conn, connection.version); })}) {
        try {
            stale();
            ADD_FAILURE() << "wrote a deleted row";
        } catch (const store::ChangedMeanwhile& changed) {
            EXPECT_STREQ(changed.what(), "Wurde inzwischen gelöscht.");
            EXPECT_FALSE(changed.customer());
            EXPECT_FALSE(changed.connection());
        }
    }
    EXPECT_EQ(ben->count_customers(), 0);
}

TEST_F(TeamCustomersTest, AnotherTechniciansChangeShowsInTheListOnceTheStoreForgetsIt) {
    anna->save_customer(customer_named("Muster AG"), {});
    EXPECT_EQ(ben->list_customers({}, {}, false).size(), 1u);
    anna->save_customer(customer_named("Beispiel GmbH"), {});
    // As the notice of the change makes it.
    ben->forget_cached();
    const std::vector<db::Customer> listed = ben->list_customers({}, {}, false);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, "Beispiel GmbH");
    EXPECT_EQ(listed[0].updated_by, anna_role);
}

} // namespace
