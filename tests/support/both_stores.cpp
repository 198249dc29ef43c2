#include "support/both_stores.h"

#include "core/db/database.h"
#include "core/store/local_store.h"
#include "core/team/team_store.h"

namespace testing_support {

void BothStores::SetUp() {
    data_ = std::make_unique<TempDataDir>();
    if (GetParam() == StoreKind::local) {
        store::use(std::make_unique<store::LocalStore>());
        db::init();
        return;
    }
    WARTORIUM_NEED_TEAM_SERVER();
    team_database_ = std::make_unique<TeamDatabase>();
    auto team_store = std::make_unique<team::TeamStore>(team_database_->server());
    // A team vault, with Argon2id's smallest work, so that passwords are stored as on a team's
    // server.
    team_store->create_vault("Passphrase der Tests", {1, 8192});
    store::use(std::move(team_store));
}

void BothStores::TearDown() {
    // The team store ends before its database is dropped.
    store::use(std::make_unique<store::LocalStore>());
    team_database_.reset();
    data_.reset();
}

std::string store_kind_name(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::local ? "local" : "team";
}

} // namespace testing_support
