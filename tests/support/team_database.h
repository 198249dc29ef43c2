// A database of its own on the test server that scripts/with-postgres runs (it exports libpq's
// PG* variables and WARTORIUM_TEST_POSTGRES), dropped again with the login roles made for it.
// Without such a server the tests skip, unless WARTORIUM_REQUIRE_POSTGRES or CI=true asks for
// it: then they fail.
#pragma once

#include "core/team/connection.h"
#include "core/team/roles.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Why the team tests cannot run here, or nothing when a test server is there.
std::optional<std::string> team_server_missing();
bool team_server_required();

class TeamDatabase {
public:
    TeamDatabase();
    ~TeamDatabase();
    TeamDatabase(const TeamDatabase&) = delete;
    TeamDatabase& operator=(const TeamDatabase&) = delete;

    // The database as a technician logs in to it; nothing is the server's superuser.
    team::Server server(const std::string& user = "") const;
    // A new login role of a name of its own, beginning with `name`; gives the name.
    std::string add_login_role(const std::string& name);
    // The same admitted to the team with that access, the team set up by the owner first.
    std::string add_technician(const std::string& name, team::Access access);
    // The superuser's connection to the cluster, outside this database.
    team::Connection& cluster() { return *cluster_; }

private:
    std::unique_ptr<team::Connection> cluster_;
    std::string name_;
    std::vector<std::string> roles_;
};

} // namespace testing_support

// In SetUp or a test: skips, or fails when the server is required, without a test server.
#define WARTORIUM_NEED_TEAM_SERVER()                                                               \
    if (const auto missing = testing_support::team_server_missing()) {                             \
        if (testing_support::team_server_required()) {                                             \
            FAIL() << *missing;                                                                    \
        }                                                                                          \
        GTEST_SKIP() << *missing;                                                                  \
    }
