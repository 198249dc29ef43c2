// The team key kept on a Windows PC: sealed by the Data Protection API for the user's account.
#include "core/base64.h"
#include "core/crypto/team_key.h"
#include "core/settings.h"
#include "core/team/team_key_keeping.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(WindowsTeamKeyTest, TheKeptKeyIsADataProtectionBlob) {
    const testing_support::TempDataDir data_dir;
    const std::filesystem::path file = data_dir.root() / "settings.json";
    const team::Server server{"10.0.0.5", 5433, "firma", "anna", "require", ""};
    const team::KeptKey key(team_key::make_key_id(), team_key::make_key());
    {
        settings::Store store(file);
        team::keep_key(store, server, key, false);
    }
    const nlohmann::json kept = nlohmann::json::parse(testing_support::read_file(file))["team_key"];
    EXPECT_EQ(kept["server"], "10.0.0.5:5433/firma");
    EXPECT_EQ(kept["key_id"], key.id);
    const std::string blob = base64::decode(kept["key"].get<std::string>()).value();
    EXPECT_EQ(blob.find(key.key), std::string::npos);
    // Opened by the Data Protection API with the vault's entropy, and with that only.
    EXPECT_EQ(platform::unprotect(blob, "Korvanel.Wartorium.v01"), base64::encode(key.key));
    EXPECT_THROW(platform::unprotect(blob, "Korvanel.Wartorium.v02"), platform::OsError);

    settings::Store again(file);
    const std::optional<team::KeptKey> read = team::kept_key(again, server);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, key.id);
    EXPECT_EQ(read->key, key.key);
}

} // namespace
