#include "core/team/team_store.h"

#include <utility>

namespace team {

void TeamStore::use_key(std::optional<KeptKey> key) {
    std::lock_guard lock(mutex_);
    key_ = std::move(key);
}

std::optional<std::string> TeamStore::vault_key_id() {
    std::lock_guard lock(mutex_);
    const std::optional<VaultRow> row = read_vault(connection_);
    return row ? std::optional<std::string>(row->key_id) : std::nullopt;
}

bool TeamStore::has_current_key() {
    std::lock_guard lock(mutex_);
    const std::optional<VaultRow> row = read_vault(connection_);
    return row && key_ && key_->id == row->key_id;
}

std::string TeamStore::open_password(const db::Connection& connection) {
    std::lock_guard lock(mutex_);
    return open_row_password(key_, CONNECTIONS_TABLE, connection.id, connection.password_enc);
}

std::string TeamStore::open_password(const db::Credential& credential) {
    std::lock_guard lock(mutex_);
    return open_row_password(key_, CREDENTIALS_TABLE, credential.id, credential.password_enc);
}

VaultMade TeamStore::create_vault(const std::string& passphrase, team_key::Limits limits) {
    std::lock_guard lock(mutex_);
    VaultMade made = team::create_vault(connection_, passphrase, limits);
    key_ = made.key;
    return made;
}

KeptKey TeamStore::unlock(const std::string& passphrase) {
    std::lock_guard lock(mutex_);
    KeptKey key = team::unlock(connection_, passphrase);
    key_ = key;
    return key;
}

void TeamStore::change_passphrase(const std::string& old_passphrase,
                                  const std::string& new_passphrase, team_key::Limits limits) {
    std::lock_guard lock(mutex_);
    team::change_passphrase(connection_, old_passphrase, new_passphrase, limits);
}

Rotated TeamStore::remove_technician(const std::string& login, const std::string& new_passphrase,
                                     team_key::Limits limits) {
    std::lock_guard lock(mutex_);
    const KeptKey& old = _current_key();
    revoke_technician(connection_, login);
    Rotated rotated = rotate_key(connection_, old, new_passphrase, limits);
    key_ = rotated.key;
    return rotated;
}

std::vector<std::string> TeamStore::team_logins() {
    std::lock_guard lock(mutex_);
    return team::team_logins(connection_);
}

const KeptKey& TeamStore::_current_key() {
    if (!key_) {
        throw TeamError(TeamError::Kind::failed, "",
                        "Die Team-Passphrase wurde auf diesem PC noch nicht eingegeben.");
    }
    return *key_;
}

} // namespace team
