// The team server in settings.json: the member `team`, {"host", "port", "database", "user",
// "sslmode"}; absent means local mode. Every part may be left out, and libpq's own default
// (its PG* variables, then its built-in values) applies. No password is kept here: libpq reads
// it from its password file (PGPASSFILE, ~/.pgpass, %APPDATA%\postgresql\pgpass.conf).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace settings {
class Store;
} // namespace settings

namespace team {

inline constexpr std::string_view SETTING = "team";

struct Server {
    std::string host;
    std::optional<int> port;
    std::string database;
    std::string user;
    // One of libpq's modes: disable, allow, prefer, require, verify-ca, verify-full.
    std::string sslmode;

    bool operator==(const Server&) const = default;
};

// A member `team` that is there but unusable; the text says what is wrong, in German.
class SettingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The stored server, or nothing in local mode; throws SettingError for an unusable member.
std::optional<Server> load_server(settings::Store& store);
// Stores the server as the member `team` (team mode); with nothing, removes it (local mode).
void store_server(settings::Store& store, const std::optional<Server>& server);

} // namespace team
