// Puts the local data of a data folder into a new team database of that name on the server of
// libpq's PG* variables, and names that database as the folder's team in its settings:
// APPDATA=FOLDER load_team_db DATABASE.
#include "core/db/database.h"
#include "core/settings.h"
#include "core/team/connection.h"
#include "core/team/local_into_team.h"
#include "core/team/server.h"
#include "platform/platform.h"

#include <SQLiteCpp/Database.h>
#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: APPDATA=FOLDER load_team_db DATABASE\n");
        return 2;
    }
    try {
        team::Connection cluster{team::Server{}};
        cluster.exec("DROP DATABASE IF EXISTS " + cluster.identifier(argv[1]) + " WITH (FORCE)");
        cluster.exec("CREATE DATABASE " + cluster.identifier(argv[1]));
        team::Server server;
        server.host = platform::env("PGHOST").value_or("");
        if (const auto port = platform::env("PGPORT")) {
            server.port = std::atoi(port->c_str());
        }
        server.database = argv[1];
        team::Connection connection(server);
        SQLite::Database local = db::open_connection();
        // The benchmark's data hold no passwords: no team key is needed to seal them.
        const team::MovedIntoTeam moved = team::move_local_into_team(local, connection, {});
        team::store_server(settings::store(), server);
        std::printf("%lld customers, %lld sessions\n",
                    static_cast<long long>(moved.copied.customers),
                    static_cast<long long>(moved.copied.sessions));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
