#include "app/common/team_changes.h"

#include "core/db/change_count.h"
#include "core/team/change_listener.h"
#include "core/team/team_store.h"

namespace app {

std::unique_ptr<team::ChangeListener> listen_for_team_changes(store::DataStore& store) {
    auto* team_store = dynamic_cast<team::TeamStore*>(&store);
    if (!team_store) {
        return nullptr;
    }
    return std::make_unique<team::ChangeListener>(team_store->server(), [team_store] {
        team_store->forget_cached();
        db::note_change();
    });
}

} // namespace app
