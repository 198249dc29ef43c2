#include "core/team/team_vault.h"

#include "core/base64.h"
#include "core/db/database.h"
#include "core/secret.h"
#include "core/team/connection.h"
#include "core/team/roles.h"
#include "core/vault.h"
#include "platform/platform.h"

#include <utility>

namespace team {

namespace {

constexpr const char* NOT_ENTERED =
    "Die Team-Passphrase wurde auf diesem PC noch nicht eingegeben.";

VaultRow vault_at(const Result& rows) {
    const auto bytes = [&](std::string_view column) {
        return base64::decode(rows.text(0, column)).value_or(std::string());
    };
    VaultRow row;
    row.key_id = rows.text(0, "key_id");
    row.wrapped.salt = bytes("salt");
    row.wrapped.limits = {static_cast<std::uint64_t>(rows.integer(0, "ops_limit")),
                          static_cast<std::uint64_t>(rows.integer(0, "mem_limit"))};
    row.wrapped.nonce = bytes("nonce");
    row.wrapped.wrapped = bytes("wrapped_key");
    row.changed = rows.text(0, "changed");
    row.updated_by = rows.text(0, "updated_by");
    return row;
}

std::optional<VaultRow> vault_for_update(Connection& connection) {
    const Result rows = connection.exec("SELECT * FROM team_vault FOR UPDATE");
    return rows.rows() == 0 ? std::nullopt : std::optional<VaultRow>(vault_at(rows));
}

[[noreturn]] void no_vault(Connection& connection) {
    throw TeamError(TeamError::Kind::failed, "",
                    "Der Team-Server " + connection.server_name() +
                        " hat noch keine Team-Passphrase.");
}

// Stores the key wrapped by the passphrase: the vault's one row, made or replaced.
void write_vault(Connection& connection, const KeptKey& key, const std::string& passphrase,
                 team_key::Limits limits, bool first) {
    const team_key::Wrapped wrapped = team_key::wrap(key.key, passphrase, limits);
    connection.exec(first ? "INSERT INTO team_vault (id, key_id, salt, ops_limit, mem_limit, "
                            "nonce, wrapped_key, changed) VALUES (1, $1, $2, $3, $4, $5, $6, $7)"
                          : "UPDATE team_vault SET key_id = $1, salt = $2, ops_limit = $3, "
                            "mem_limit = $4, nonce = $5, wrapped_key = $6, changed = $7",
                    {key.id, base64::encode(wrapped.salt), wrapped.limits.ops, wrapped.limits.mem,
                     base64::encode(wrapped.nonce), base64::encode(wrapped.wrapped),
                     db::now_text()});
}

KeptKey opened(const VaultRow& row, const std::string& passphrase) {
    std::optional<std::string> key = team_key::unwrap(row.wrapped, passphrase);
    if (!key) {
        throw WrongPassphrase();
    }
    KeptKey kept(row.key_id, std::move(*key));
    secret::wipe(*key);
    return kept;
}

// One stored password: its row, its value and the row's name in a result.
struct StoredPassword {
    std::int64_t id;
    std::string value;
    std::string name;
};

std::vector<StoredPassword> stored_passwords(Connection& connection, std::string_view table,
                                             bool team_tokens) {
    const std::string which = std::string("password_enc != '' AND password_enc ") +
                              (team_tokens ? "" : "NOT ") + "LIKE 'wt1:%'";
    const Result rows = connection.exec(
        table == CONNECTIONS_TABLE
            ? "SELECT c.id, c.password_enc, cu.name || ': ' || "
              "COALESCE(NULLIF(c.label, ''), c.address) AS name FROM connections c "
              "JOIN customers cu ON cu.id = c.customer_id WHERE c." +
                  which + " ORDER BY c.id"
            : "SELECT id, password_enc, 'Zugangsdaten: ' || name AS name FROM credentials WHERE " +
                  which + " ORDER BY id");
    std::vector<StoredPassword> found;
    const int id = rows.column("id");
    const int value = rows.column("password_enc");
    const int name = rows.column("name");
    for (int row = 0; row < rows.rows(); ++row) {
        found.push_back({rows.integer(row, id), rows.text(row, value), rows.text(row, name)});
    }
    return found;
}

// Writes the new values of many rows in one statement.
void write_values(Connection& connection, std::string_view table,
                  const std::vector<std::pair<std::int64_t, std::string>>& values) {
    if (values.empty()) {
        return;
    }
    // Team tokens hold no quote, backslash, comma or brace: an array literal needs no escapes.
    std::string ids = "{";
    std::string tokens = "{";
    for (const auto& [id, token] : values) {
        ids += (ids.size() > 1 ? "," : "") + std::to_string(id);
        tokens += (tokens.size() > 1 ? ",\"" : "\"") + token + "\"";
    }
    connection.exec("UPDATE " + std::string(table) +
                        " AS t SET password_enc = v.token FROM unnest($1::bigint[], $2::text[]) "
                        "AS v(id, token) WHERE t.id = v.id",
                    {ids + "}", tokens + "}"});
}

// Seals every password of the table that `open` opens under the key; the others stay.
template <class Open>
void reseal(Connection& connection, std::string_view table, bool team_tokens, Open open,
            const std::string& key, Resealed& result) {
    std::vector<std::pair<std::int64_t, std::string>> values;
    for (const StoredPassword& stored : stored_passwords(connection, table, team_tokens)) {
        std::optional<std::string> plain = open(stored);
        if (!plain) {
            result.not_opened.push_back(stored.name);
            continue;
        }
        values.emplace_back(stored.id,
                            team_key::seal(key, *plain, team_key::row_identity(table, stored.id)));
        secret::wipe(*plain);
    }
    write_values(connection, table, values);
    result.sealed += static_cast<int>(values.size());
}

std::optional<std::string> open_locally(const StoredPassword& stored) {
    try {
        return vault::decrypt(stored.value);
    } catch (const platform::OsError&) {
        return std::nullopt;
    }
}

} // namespace

WrongPassphrase::WrongPassphrase() : std::runtime_error("Die Passphrase stimmt nicht.") {}

std::optional<VaultRow> read_vault(Connection& connection) {
    const Result rows = connection.exec("SELECT * FROM team_vault");
    return rows.rows() == 0 ? std::nullopt : std::optional<VaultRow>(vault_at(rows));
}

VaultMade create_vault(Connection& connection, const std::string& passphrase,
                       team_key::Limits limits) {
    return connection.transaction([&](Connection& locked) {
        locked.exec("LOCK TABLE team_vault IN EXCLUSIVE MODE");
        if (vault_for_update(locked)) {
            throw TeamError(TeamError::Kind::failed, "",
                            "Der Team-Server " + locked.server_name() +
                                " hat schon eine Team-Passphrase; gib sie ein.");
        }
        VaultMade made{KeptKey(team_key::make_key_id(), team_key::make_key()), {}};
        write_vault(locked, made.key, passphrase, limits, true);
        for (std::string_view table : {CONNECTIONS_TABLE, CREDENTIALS_TABLE}) {
            reseal(locked, table, false, open_locally, made.key.key, made.passwords);
        }
        return made;
    });
}

KeptKey unlock(Connection& connection, const std::string& passphrase) {
    const std::optional<VaultRow> row = read_vault(connection);
    if (!row) {
        no_vault(connection);
    }
    return opened(*row, passphrase);
}

void change_passphrase(Connection& connection, const std::string& old_passphrase,
                       const std::string& new_passphrase, team_key::Limits limits) {
    connection.transaction([&](Connection& locked) {
        const std::optional<VaultRow> row = vault_for_update(locked);
        if (!row) {
            no_vault(locked);
        }
        write_vault(locked, opened(*row, old_passphrase), new_passphrase, limits, false);
    });
}

Rotated rotate_key(Connection& connection, const KeptKey& old, const std::string& new_passphrase,
                   team_key::Limits limits) {
    return connection.transaction([&](Connection& locked) {
        const std::optional<VaultRow> row = vault_for_update(locked);
        if (!row || row->key_id != old.id) {
            throw TeamError(TeamError::Kind::failed, "",
                            "Der Team-Schlüssel auf " + locked.server_name() +
                                " ist inzwischen ein anderer; gib die Team-Passphrase neu ein.");
        }
        Rotated rotated{KeptKey(team_key::make_key_id(), team_key::make_key()), {}};
        for (std::string_view table : {CONNECTIONS_TABLE, CREDENTIALS_TABLE}) {
            const auto open_old = [&](const StoredPassword& stored) {
                return team_key::open(old.key, stored.value,
                                      team_key::row_identity(table, stored.id));
            };
            reseal(locked, table, true, open_old, rotated.key.key, rotated.passwords);
        }
        write_vault(locked, rotated.key, new_passphrase, limits, false);
        return rotated;
    });
}

std::vector<std::string> team_logins(Connection& connection) {
    const Result rows = connection.exec(
        "SELECT DISTINCT r.rolname AS login FROM pg_roles r "
        "JOIN pg_auth_members m ON m.member = r.oid JOIN pg_roles g ON g.oid = m.roleid "
        "WHERE g.rolname IN ($1, $2) AND r.rolcanlogin ORDER BY 1",
        {WRITERS, READERS});
    std::vector<std::string> logins;
    for (int row = 0; row < rows.rows(); ++row) {
        logins.push_back(rows.text(row, 0));
    }
    return logins;
}

void revoke_technician(Connection& connection, const std::string& login) {
    const std::string quoted = connection.identifier(login);
    try {
        connection.exec("REVOKE " + std::string(WRITERS) + ", " + std::string(READERS) + " FROM " +
                        quoted);
    } catch (const TeamError& error) {
        if (error.kind() != TeamError::Kind::not_allowed) {
            throw;
        }
        const std::string owner =
            connection
                .exec("SELECT pg_get_userbyid(datdba) AS owner FROM pg_database "
                      "WHERE datname = current_database()")
                .text(0, "owner");
        throw TeamError(TeamError::Kind::not_allowed, error.sqlstate(),
                        "„" + login + "“ aus dem Team nehmen kann auf " + connection.server_name() +
                            " nur der Besitzer der Datenbank („" + owner +
                            "“) oder wer Rollen verwalten darf.");
    }
}

std::int64_t next_row_id(Connection& connection, std::string_view table) {
    return connection.exec("SELECT nextval(pg_get_serial_sequence($1, 'id')) AS id", {table})
        .integer(0, "id");
}

RowSealer::RowSealer(Connection& connection, const std::optional<KeptKey>& key)
    : connection_(connection), key_(key) {}

const std::string& RowSealer::_current_key() {
    if (!checked_) {
        const std::optional<VaultRow> row = read_vault(connection_);
        if (!row) {
            throw TeamError(TeamError::Kind::failed, "",
                            "Der Team-Server " + connection_.server_name() +
                                " hat noch keine Team-Passphrase: lege sie unter Einstellungen → "
                                "Team mit „Team-Passphrase festlegen“ fest, dann lassen sich "
                                "Passwörter speichern.");
        }
        if (!key_ || key_->id != row->key_id) {
            throw TeamError(TeamError::Kind::failed, "",
                            "Die Team-Passphrase wurde auf diesem PC noch nicht "
                            "eingegeben: gib die Team-Passphrase ein (Einstellungen → Team → "
                            "„Passphrase eingeben“), dann lassen sich Passwörter speichern.");
        }
        checked_ = true;
    }
    return key_->key;
}

std::string RowSealer::seal(std::string_view table, std::int64_t id,
                            const std::string& password_enc) {
    if (password_enc.empty() || team_key::is_team_token(password_enc)) {
        return password_enc;
    }
    const std::string& key = _current_key();
    std::string plain = vault::decrypt(password_enc);
    const secret::WipedOnExit wipe_plain(plain);
    return team_key::seal(key, plain, team_key::row_identity(table, id));
}

std::string open_row_password(const std::optional<KeptKey>& key, std::string_view table,
                              std::int64_t id, const std::string& password_enc) {
    if (!team_key::is_team_token(password_enc)) {
        return vault::decrypt(password_enc);
    }
    if (!key) {
        throw platform::OsError(0, NOT_ENTERED);
    }
    std::optional<std::string> plain =
        team_key::open(key->key, password_enc, team_key::row_identity(table, id));
    if (!plain) {
        throw platform::OsError(0, "Das Passwort lässt sich mit dem Team-Schlüssel dieses PCs "
                                   "nicht öffnen; gib die Team-Passphrase neu ein.");
    }
    return std::move(*plain);
}

} // namespace team
