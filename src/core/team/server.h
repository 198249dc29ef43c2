// The team server in settings.json: the member `team`, {"host", "port", "database", "user",
// "sslmode"}; absent means local mode. Every part may be left out, and libpq's own default
// (its PG* variables, then its built-in values) applies. No password is kept in `team`: the
// settings keep it sealed by the vault (core/team/server_password.h); without one libpq reads
// its password file (PGPASSFILE, ~/.pgpass, %APPDATA%\postgresql\pgpass.conf).
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace settings {
class Store;
} // namespace settings

namespace team {

inline constexpr std::string_view SETTING = "team";
// libpq's SSL modes, and the one it uses when none is given.
inline constexpr std::array<std::string_view, 6> SSL_MODES = {
    "disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
inline constexpr std::string_view DEFAULT_SSL_MODE = "prefer";

struct Server {
    std::string host;
    std::optional<int> port;
    std::string database;
    std::string user;
    // One of SSL_MODES.
    std::string sslmode;
    // Handed to libpq only; empty: its password file. store_server never writes it.
    std::string password;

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
