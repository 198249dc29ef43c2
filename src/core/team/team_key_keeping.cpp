#include "core/team/team_key_keeping.h"

#include "core/base64.h"
#include "core/secret.h"
#include "core/settings.h"
#include "core/team/server_password.h"
#include "core/vault.h"
#include "platform/platform.h"

namespace team {

KeptKey::KeptKey(std::string key_id, std::string key_bytes)
    : id(std::move(key_id)), key(std::move(key_bytes)) {}

KeptKey::~KeptKey() {
    secret::wipe(key);
}

KeptKey::KeptKey(const KeptKey& other) = default;

KeptKey& KeptKey::operator=(const KeptKey& other) {
    if (this != &other) {
        secret::wipe(key);
        id = other.id;
        key = other.key;
    }
    return *this;
}

std::string key_owner(const Server& server) {
    return server.host + ":" + (server.port ? std::to_string(*server.port) : std::string()) + "/" +
           server.database;
}

void keep_key(settings::Store& store, const Server& server, const KeptKey& key,
              bool others_stored) {
    std::string encoded = base64::encode(key.key);
    const secret::WipedOnExit wipe_encoded(encoded);
    const bool sealed_here = others_stored || has_password(store) || store.get(KEY_SETTING);
    store.set(KEY_SETTING, settings::Value{{"server", key_owner(server)},
                                           {"key_id", key.id},
                                           {"key", vault::encrypt(encoded, sealed_here)}});
}

std::optional<KeptKey> kept_key(settings::Store& store, const Server& server) {
    const std::optional<settings::Value> value = store.get(KEY_SETTING);
    // A member of another shape counts as none: the passphrase is asked again.
    const auto text = [&value](const char* name) {
        const auto found = value->find(name);
        return found != value->end() && found->is_string() ? found->get<std::string>()
                                                           : std::string();
    };
    if (!value || !value->is_object() || text("server") != key_owner(server)) {
        return std::nullopt;
    }
    const std::string id = text("key_id");
    const std::string sealed = text("key");
    if (id.empty() || sealed.empty()) {
        return std::nullopt;
    }
    std::string encoded = vault::decrypt(sealed);
    const secret::WipedOnExit wipe_encoded(encoded);
    std::optional<std::string> key = base64::decode(encoded);
    if (!key) {
        return std::nullopt;
    }
    KeptKey kept(id, std::move(*key));
    return kept;
}

std::optional<KeptKey> kept_key_or_none(settings::Store& store, const Server& server) {
    try {
        return kept_key(store, server);
    } catch (const platform::OsError&) {
        return std::nullopt;
    }
}

void forget_key(settings::Store& store) {
    store.remove(KEY_SETTING);
}

} // namespace team
