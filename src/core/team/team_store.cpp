#include "core/team/team_store.h"

#include "core/db/change_count.h"
#include "core/team/roles.h"
#include "core/team/schema.h"
#include "core/team/server_password.h"
#include "core/team/team_key_keeping.h"

#include <utility>

namespace team {

TeamStore::TeamStore(Server server) : connection_(server), server_(std::move(server)) {
    ensure_schema(connection_);
    technician_ = connection_.user();
    // The store's own writes show at once, as the local file's do; another technician's come
    // with the server's notice (core/team/change_listener.h).
    connection_.when_changed([this] {
        forget_cached();
        db::note_change();
    });
    _start_keeping_ends();
}

bool TeamStore::can_change() {
    std::lock_guard lock(mutex_);
    if (!can_change_) {
        can_change_ = team::can_change(connection_);
    }
    return *can_change_;
}

bool TeamStore::server_answers() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (lock) {
        answered_ = connection_.answers();
    }
    return answered_;
}

std::string TeamStore::technician() {
    return technician_;
}

std::unique_ptr<TeamStore> open_configured_store(settings::Store& settings) {
    std::optional<Server> server = load_server(settings);
    if (!server) {
        return nullptr;
    }
    server->password = stored_password(settings);
    auto store = std::make_unique<TeamStore>(*server);
    store->use_key(kept_key_or_none(settings, *server));
    return store;
}

} // namespace team
