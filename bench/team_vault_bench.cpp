// The team vault's costs: Argon2id's time for the candidate limits (the standard ones are to
// take about half a second on a small PC with two cores), and "Techniker entfernen" over 30,000
// stored passwords on the server of libpq's PG* variables (a database of its own, dropped
// afterwards):   team_vault_bench [PASSWORDS]
#include "core/crypto/team_key.h"
#include "core/team/connection.h"
#include "core/team/schema.h"
#include "core/team/team_vault.h"
#include "platform/platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median_unwrap_ms(team_key::Limits limits) {
    const team_key::Wrapped wrapped = team_key::wrap(team_key::make_key(), "Passphrase", limits);
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        const Clock::time_point start = Clock::now();
        if (!team_key::unwrap(wrapped, "Passphrase")) {
            throw std::runtime_error("unwrap failed");
        }
        runs.push_back(ms_since(start));
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

team::Server bench_server(const std::string& database) {
    team::Server server;
    server.host = platform::env("PGHOST").value_or("");
    if (const auto port = platform::env("PGPORT")) {
        server.port = std::atoi(port->c_str());
    }
    server.database = database;
    return server;
}

// Fills the database with customers and their connections, each password sealed under the key.
void fill(team::Connection& connection, const team::KeptKey& key, int passwords) {
    connection.exec("INSERT INTO customers (name, created, updated) SELECT 'Kunde ' || n, "
                    "'2026-01-01T00:00:00', '2026-01-01T00:00:00' FROM generate_series(1, $1) n",
                    {passwords / 3 + 1});
    connection.exec("INSERT INTO connections (id, customer_id, type, address) SELECT n, "
                    "n / 3 + 1, 'rdp', 'srv' || n FROM generate_series(1, $1) n",
                    {passwords});
    std::string ids = "{";
    std::string tokens = "{";
    for (int id = 1; id <= passwords; ++id) {
        ids += (id > 1 ? "," : "") + std::to_string(id);
        tokens += (id > 1 ? ",\"" : "\"") +
                  team_key::seal(key.key, "Passwort " + std::to_string(id),
                                 team_key::row_identity("connections", id)) +
                  "\"";
    }
    connection.exec("UPDATE connections AS t SET password_enc = v.token FROM "
                    "unnest($1::bigint[], $2::text[]) AS v(id, token) WHERE t.id = v.id",
                    {ids + "}", tokens + "}"});
}

} // namespace

int main(int argc, char** argv) {
    const int passwords = argc > 1 ? std::atoi(argv[1]) : 30000;
    try {
        std::printf("| Argon2id | unwrap, median of 5 |\n|---|---|\n");
        const team_key::Limits standard = team_key::standard_limits();
        for (const team_key::Limits limits :
             {team_key::Limits{2, 64ULL << 20}, team_key::Limits{3, 64ULL << 20},
              team_key::Limits{2, 128ULL << 20}, team_key::Limits{3, 128ULL << 20},
              team_key::Limits{4, 128ULL << 20}, team_key::Limits{3, 256ULL << 20}}) {
            std::printf("| ops %llu, %llu MiB%s | %.0f ms |\n",
                        static_cast<unsigned long long>(limits.ops),
                        static_cast<unsigned long long>(limits.mem >> 20),
                        limits == standard ? " (standard)" : "", median_unwrap_ms(limits));
        }

        const std::string database = "wartorium_vault_bench";
        team::Connection cluster{team::Server{}};
        cluster.exec("DROP DATABASE IF EXISTS " + cluster.identifier(database) + " WITH (FORCE)");
        cluster.exec("CREATE DATABASE " + cluster.identifier(database));
        {
            team::Connection connection(bench_server(database));
            team::ensure_schema(connection);
            const team::VaultMade made =
                team::create_vault(connection, "Alte Passphrase", standard);
            fill(connection, made.key, passwords);
            const Clock::time_point start = Clock::now();
            const team::Rotated rotated =
                team::rotate_key(connection, made.key, "Neue Passphrase", standard);
            const double rotation_ms = ms_since(start);
            std::printf("\nnew team key over %d passwords (one transaction, Argon2id included): "
                        "%.0f ms, %d sealed anew\n",
                        passwords, rotation_ms, rotated.passwords.sealed);
        }
        cluster.exec("DROP DATABASE " + cluster.identifier(database) + " WITH (FORCE)");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
