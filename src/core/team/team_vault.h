// The team vault on the server: the one row of table team_vault holding the team key wrapped
// by the team's passphrase (core/crypto/team_key.h), and every write of a stored password
// sealed under that key for its row. The server never holds a clear password, the passphrase
// or the key.
#pragma once

#include "core/crypto/team_key.h"
#include "core/team/team_key_keeping.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace team {

class Connection;

// The tables whose rows keep a password_enc sealed for the row.
inline constexpr std::string_view CONNECTIONS_TABLE = "connections";
inline constexpr std::string_view CREDENTIALS_TABLE = "credentials";

// "Die Passphrase stimmt nicht."
class WrongPassphrase : public std::runtime_error {
public:
    WrongPassphrase();
};

struct VaultRow {
    std::string key_id;
    team_key::Wrapped wrapped;
    std::string changed;
    std::string updated_by;
};

std::optional<VaultRow> read_vault(Connection& connection);

// What "Team-Passphrase festlegen" and a new key did with the passwords already stored.
struct Resealed {
    int sealed = 0;
    // The rows whose password does not open on this PC, left as they are: "Kunde: Bezeichnung".
    std::vector<std::string> not_opened;
};

struct VaultMade {
    KeptKey key;
    Resealed passwords;
};

// Makes the team key, stores it wrapped by the passphrase and seals every password on the
// server that opens on this PC (this technician's, stored before the vault); in one
// transaction. Refused when the server has a vault already.
VaultMade create_vault(Connection& connection, const std::string& passphrase,
                       team_key::Limits limits);
// The key of the server's vault; throws WrongPassphrase.
KeptKey unlock(Connection& connection, const std::string& passphrase);
// Wraps the same key under the new passphrase; throws WrongPassphrase for a wrong old one.
void change_passphrase(Connection& connection, const std::string& old_passphrase,
                       const std::string& new_passphrase, team_key::Limits limits);
// A new team key under the new passphrase, every password of connections and credentials
// sealed anew under it, all in one transaction; `old` must be the server's current key.
struct Rotated {
    KeptKey key;
    Resealed passwords;
};
Rotated rotate_key(Connection& connection, const KeptKey& old, const std::string& new_passphrase,
                   team_key::Limits limits);

// The login roles of the team's groups, by name.
std::vector<std::string> team_logins(Connection& connection);
// Takes the login out of both groups; refused, naming who may, when this login may not.
void revoke_technician(Connection& connection, const std::string& login);

// The id a new row of the table will get, taken before its INSERT, so that its password is
// sealed for it in the same statement.
std::int64_t next_row_id(Connection& connection, std::string_view table);

// Seals the values written into password_enc, for one save or a whole import inside the
// caller's transaction: the empty text stays empty, a team token (the stored value kept) is
// written as it is, a local token is opened here and sealed for its row. Refused in German
// while the server has no vault, or this PC lacks its current key.
class RowSealer {
public:
    RowSealer(Connection& connection, const std::optional<KeptKey>& key);

    std::string seal(std::string_view table, std::int64_t id, const std::string& password_enc);

private:
    const std::string& _current_key();

    Connection& connection_;
    const std::optional<KeptKey>& key_;
    bool checked_ = false;
};

// The clear password of a row's password_enc: a team token opened with the kept key, a local
// token (from before the vault) by the local vault; throws platform::OsError.
std::string open_row_password(const std::optional<KeptKey>& key, std::string_view table,
                              std::int64_t id, const std::string& password_enc);

} // namespace team
