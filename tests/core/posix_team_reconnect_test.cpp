#include "core/team/change_listener.h"
#include "core/team/connection.h"
#include "core/team/schema.h"
#include "platform/platform.h"
#include "support/call_count.h"
#include "support/stoppable_server.h"
#include "support/team_database.h"

#include <gtest/gtest.h>

namespace {

using TeamReconnectTest = testing_support::StoppableServerTest;

TEST_F(TeamReconnectTest,
       TheServerGoneGivesAGermanMessageNamingItAndTheNextCallAfterItIsBackWorks) {
    team::Connection connection(database->server());
    connection.exec("CREATE TABLE calls (n integer)");
    connection.exec("INSERT INTO calls VALUES ($1)", {1});

    stop_server();
    for (int call = 0; call < 2; ++call) {
        try {
            connection.exec("INSERT INTO calls VALUES ($1)", {2});
            FAIL() << "the server is stopped, yet the statement ran";
        } catch (const team::TeamError& error) {
            EXPECT_EQ(error.kind(), team::TeamError::Kind::unreachable);
            EXPECT_EQ(std::string(error.what())
                          .rfind("Der Team-Server " + connection.server_name() +
                                     " ist nicht erreichbar: ",
                                 0),
                      0u)
                << error.what();
        }
    }
    start_server();
    connection.exec("INSERT INTO calls VALUES ($1)", {3});

    // A restart between two calls: the next call finds the connection closed and makes a new
    // one before it sends anything.
    stop_server();
    start_server();
    connection.exec("INSERT INTO calls VALUES ($1)", {4});

    // A restart inside a transaction: the rest of it does not run without it, nothing of it
    // stays, and the call after it works.
    EXPECT_THROW(connection.transaction([&](team::Connection& inside) {
        inside.exec("INSERT INTO calls VALUES ($1)", {5});
        stop_server();
        start_server();
        inside.exec("INSERT INTO calls VALUES ($1)", {6});
    }),
                 team::TeamError);
    const team::Result rows =
        connection.exec("SELECT string_agg(n::text, ',' ORDER BY n) AS n FROM calls");
    EXPECT_EQ(rows.text(0, "n"), "1,3,4");
}

TEST_F(TeamReconnectTest, TheListenerListensAgainOnceTheServerIsBackAndHearsTheChangesAfter) {
    // Far longer than any delivery or reconnection takes: waited for, never timed.
    constexpr auto GENEROUS = std::chrono::seconds(30);
    team::Connection writer(database->server());
    team::ensure_schema(writer);
    testing_support::CallCount heard;
    team::ChangeListener listener(database->server(), [&heard] { heard(); });
    ASSERT_TRUE(heard.passes(0, GENEROUS));

    // Listening again is told as a change, since what changed meanwhile was told to no one.
    const int before_back = heard.count();
    stop_server();
    start_server();
    ASSERT_TRUE(heard.passes(before_back, GENEROUS));

    const int before_change = heard.count();
    writer.exec("INSERT INTO customers (name, created, updated) VALUES ($1, $2, $2)",
                {"Aare AG", "2024-05-01T09:00:00"});
    EXPECT_TRUE(heard.passes(before_change, GENEROUS));
}

} // namespace
