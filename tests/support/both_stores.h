// Tests that must hold for both data stores: each runs once on the local file in a temporary
// data folder and once on a team database of its own on the test server (see team_database.h),
// with that store in use (store::current()).
#pragma once

#include "core/store/data_store.h"
#include "support/team_database.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace testing_support {

enum class StoreKind { local, team };

class BothStores : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override;
    void TearDown() override;

    store::DataStore& store() { return store::current(); }
    bool is_team() const { return GetParam() == StoreKind::team; }
    // The team database, for what a test checks beside the store; null for the local store.
    TeamDatabase* team_database() { return team_database_.get(); }

private:
    std::unique_ptr<TempDataDir> data_;
    std::unique_ptr<TeamDatabase> team_database_;
};

std::string store_kind_name(const ::testing::TestParamInfo<StoreKind>& info);

} // namespace testing_support

// Runs every TEST_P of the suite on both stores, named ".../local" and ".../team".
#define WARTORIUM_ON_BOTH_STORES(suite)                                                            \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        , suite,                                                                                   \
        ::testing::Values(testing_support::StoreKind::local, testing_support::StoreKind::team),    \
        testing_support::store_kind_name)
