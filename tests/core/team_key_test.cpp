// The team key: wrapped by a passphrase, and the team tokens sealed under it.
#include "core/base64.h"
#include "core/crypto/team_key.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Argon2id's smallest work, so that the tests stay quick.
constexpr team_key::Limits QUICK{1, 8192};

TEST(TeamKeyTest, WrappedKeyOpensWithItsPassphraseOnly) {
    const std::string key = team_key::make_key();
    ASSERT_EQ(key.size(), team_key::KEY_BYTES);
    EXPECT_NE(key, team_key::make_key());
    const team_key::Wrapped wrapped = team_key::wrap(key, "Lange Passphrase ä", QUICK);
    EXPECT_EQ(wrapped.limits, QUICK);
    EXPECT_EQ(wrapped.wrapped.find(key), std::string::npos);
    EXPECT_EQ(team_key::unwrap(wrapped, "Lange Passphrase ä"), key);
    EXPECT_EQ(team_key::unwrap(wrapped, "Lange Passphrase a"), std::nullopt);
    EXPECT_EQ(team_key::unwrap(wrapped, ""), std::nullopt);
    // The same key wrapped again gets a salt and nonce of its own.
    const team_key::Wrapped again = team_key::wrap(key, "Lange Passphrase ä", QUICK);
    EXPECT_NE(again.salt, wrapped.salt);
    EXPECT_NE(again.wrapped, wrapped.wrapped);
}

TEST(TeamKeyTest, ChangedWrappingDoesNotOpen) {
    const std::string key = team_key::make_key();
    const team_key::Wrapped wrapped = team_key::wrap(key, "geheim", QUICK);
    struct Case {
        const char* what;
        void (*change)(team_key::Wrapped&);
    };
    const Case cases[] = {
        {"salt", [](team_key::Wrapped& w) { w.salt[3] ^= 1; }},
        {"nonce", [](team_key::Wrapped& w) { w.nonce[0] ^= 1; }},
        {"wrapped key", [](team_key::Wrapped& w) { w.wrapped.back() ^= 1; }},
        // The limits stored are the ones used: others derive another key.
        {"passes", [](team_key::Wrapped& w) { w.limits.ops = 2; }},
        {"memory", [](team_key::Wrapped& w) { w.limits.mem = 16384; }},
    };
    for (const Case& c : cases) {
        team_key::Wrapped changed = wrapped;
        c.change(changed);
        EXPECT_EQ(team_key::unwrap(changed, "geheim"), std::nullopt) << c.what;
    }
}

TEST(TeamKeyTest, TokenOpensForItsRowAndKeyOnly) {
    const std::string key = team_key::make_key();
    const std::string identity = team_key::row_identity("connections", 17);
    EXPECT_EQ(identity, "connections/17");
    const std::string token = team_key::seal(key, "Geheim 1ä", identity);
    EXPECT_TRUE(team_key::is_team_token(token));
    EXPECT_TRUE(token.starts_with("wt1:"));
    EXPECT_EQ(token.find("Geheim"), std::string::npos);
    EXPECT_NE(team_key::seal(key, "Geheim 1ä", identity), token); // a fresh nonce each time
    EXPECT_EQ(team_key::open(key, token, identity), "Geheim 1ä");
    EXPECT_EQ(team_key::seal(key, "", identity).substr(0, 4), "wt1:");
    EXPECT_EQ(team_key::open(key, team_key::seal(key, "", identity), identity), "");

    EXPECT_EQ(team_key::open(key, token, "connections/18"), std::nullopt);
    EXPECT_EQ(team_key::open(key, token, "credentials/17"), std::nullopt);
    EXPECT_EQ(team_key::open(team_key::make_key(), token, identity), std::nullopt);
}

TEST(TeamKeyTest, DamagedTokensDoNotOpen) {
    const std::string key = team_key::make_key();
    const std::string token = team_key::seal(key, "Geheim", "credentials/3");
    std::string bytes = *base64::decode(token.substr(4));
    const auto flipped = [&](std::size_t at) {
        std::string changed = bytes;
        changed[at] ^= 0x20;
        return "wt1:" + base64::encode(changed);
    };
    const std::string cases[] = {
        flipped(0),                                   // nonce
        flipped(bytes.size() / 2 + 12),               // ciphertext
        flipped(bytes.size() - 1),                    // tag
        "wt1:" + base64::encode(bytes.substr(0, 30)), // cut short
        "wt1:",                                       // nothing
        "wt1:***",                                    // no Base64
        token.substr(4),                              // no prefix: a local token
    };
    for (const std::string& damaged : cases) {
        EXPECT_EQ(team_key::open(key, damaged, "credentials/3"), std::nullopt) << damaged;
    }
}

TEST(TeamKeyTest, KeyIdsDiffer) {
    const std::string first = team_key::make_key_id();
    EXPECT_EQ(first.size(), 32U);
    EXPECT_NE(first, team_key::make_key_id());
}

// Made on Linux; the Windows test program opens it the same.
TEST(TeamKeyTest, FixtureMadeOnLinuxOpens) {
    std::ifstream file(WARTORIUM_FIXTURES "/team_vault/sealed.json");
    ASSERT_TRUE(file) << "fixture missing";
    const nlohmann::json fixture = nlohmann::json::parse(file);
    team_key::Wrapped wrapped;
    wrapped.salt = *base64::decode(fixture["salt"].get<std::string>());
    wrapped.limits = {fixture["ops"].get<std::uint64_t>(), fixture["mem"].get<std::uint64_t>()};
    wrapped.nonce = *base64::decode(fixture["nonce"].get<std::string>());
    wrapped.wrapped = *base64::decode(fixture["wrapped"].get<std::string>());
    const std::optional<std::string> key =
        team_key::unwrap(wrapped, fixture["passphrase"].get<std::string>());
    ASSERT_TRUE(key);
    EXPECT_EQ(team_key::open(*key, fixture["token"].get<std::string>(),
                             fixture["identity"].get<std::string>()),
              fixture["plain"].get<std::string>());
    EXPECT_EQ(team_key::unwrap(wrapped, "Falsch"), std::nullopt);
}

} // namespace
