#include "support/team_database.h"

#include "platform/platform.h"

#include <atomic>
#include <random>

namespace testing_support {

namespace {

std::string unique_name(const std::string& start) {
    static std::atomic<int> count = 0;
    std::random_device random;
    return start + "_" + std::to_string(random() % 1'000'000'000) + "_" + std::to_string(++count);
}

std::optional<int> env_port() {
    const std::optional<std::string> port = platform::env("PGPORT");
    return port ? std::optional<int>(std::stoi(*port)) : std::nullopt;
}

} // namespace

std::optional<std::string> team_server_missing() {
    if (platform::env("WARTORIUM_TEST_POSTGRES") && platform::env("PGHOST")) {
        return std::nullopt;
    }
    return "Kein Test-Server für PostgreSQL: scripts/with-postgres startet einen "
           "(scripts/with-postgres ctest ...)";
}

bool team_server_required() {
    return platform::env("WARTORIUM_REQUIRE_POSTGRES").value_or("").size() > 0 ||
           platform::env("CI").value_or("") == "true";
}

TeamDatabase::TeamDatabase()
    : cluster_(std::make_unique<team::Connection>(team::Server{})), name_(unique_name("wt")) {
    cluster_->exec("CREATE DATABASE " + cluster_->identifier(name_));
}

TeamDatabase::~TeamDatabase() {
    try {
        cluster_->exec("DROP DATABASE " + cluster_->identifier(name_) + " WITH (FORCE)");
        for (const std::string& role : roles_) {
            cluster_->exec("DROP ROLE " + cluster_->identifier(role));
        }
    } catch (const team::TeamError&) {
        // The server goes with the test run.
    }
}

team::Server TeamDatabase::server(const std::string& user) const {
    team::Server server;
    server.host = platform::env("PGHOST").value_or("");
    server.port = env_port();
    server.database = name_;
    server.user = user;
    return server;
}

std::string TeamDatabase::add_login_role(const std::string& name) {
    const std::string role = unique_name(name);
    cluster_->exec("CREATE ROLE " + cluster_->identifier(role) + " LOGIN");
    roles_.push_back(role);
    return role;
}

std::string TeamDatabase::add_technician(const std::string& name, team::Access access) {
    team::Connection owner(server());
    team::set_up_team(owner);
    const std::string role = add_login_role(name);
    team::admit_technician(owner, role, access);
    return role;
}

} // namespace testing_support
