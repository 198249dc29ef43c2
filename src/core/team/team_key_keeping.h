// The team key kept on this PC once the passphrase opened it: the member "team_key" of
// settings.json, {"server", "key_id", "key"}, the key sealed by the vault (DPAPI on Windows,
// the local vault on Linux), beside the server it belongs to and the id of the key.
#pragma once

#include "core/team/server.h"

#include <optional>
#include <string>
#include <string_view>

namespace settings {
class Store;
} // namespace settings

namespace team {

inline constexpr std::string_view KEY_SETTING = "team_key";

// The team key in memory, wiped when it goes.
struct KeptKey {
    std::string id;
    std::string key;

    KeptKey(std::string key_id, std::string key_bytes);
    ~KeptKey();
    KeptKey(const KeptKey& other);
    KeptKey& operator=(const KeptKey& other);
};

// The server's name in the member: host, port and database.
std::string key_owner(const Server& server);

// `others_stored` as in vault::encrypt: whether protected passwords beyond the settings' own
// (the team server's password, a key kept before) are kept on this PC.
void keep_key(settings::Store& store, const Server& server, const KeptKey& key, bool others_stored);
// The kept key of this server, or nothing when none is kept for it (or another server's);
// throws platform::OsError when the vault cannot open it.
std::optional<KeptKey> kept_key(settings::Store& store, const Server& server);
// The same, with a kept key the vault cannot open counted as none: the passphrase is asked again.
std::optional<KeptKey> kept_key_or_none(settings::Store& store, const Server& server);
void forget_key(settings::Store& store);

} // namespace team
