// Passwords protected for the user and opened again, as Base64 text.
#include "core/base64.h"
#include "core/vault.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::set_env;

namespace {

// A data folder and, apart from it, a configuration folder for the user's key.
class VaultTest : public ::testing::Test {
protected:
    VaultTest() : saved_config_(platform::env("XDG_CONFIG_HOME")) {
        set_env("XDG_CONFIG_HOME", platform::path_to_utf8(data.root() / "user" / "config"));
    }
    ~VaultTest() override { set_env("XDG_CONFIG_HOME", saved_config_); }

    std::filesystem::path key_folder() const {
        return platform::path_from_utf8(*platform::env("XDG_CONFIG_HOME"));
    }

    testing_support::TempDataDir data;

private:
    std::optional<std::string> saved_config_;
};

void expect_unreadable(const std::string& token) {
    EXPECT_THROW(vault::decrypt(token), platform::OsError) << token;
}

TEST_F(VaultTest, PasswordsComeBackExactly) {
    for (const std::string plain : {"Grüße, Jürgen €", "  blanks at both ends  ", "x"}) {
        const std::string token = vault::encrypt(plain, false);
        EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789+/="),
                  std::string::npos)
            << token;
        EXPECT_EQ(vault::decrypt(token), plain);
    }
}

TEST_F(VaultTest, TwoEncryptionsDifferAndBothOpen) {
    const std::string first = vault::encrypt("geheim", false);
    const std::string second = vault::encrypt("geheim", false);
    EXPECT_NE(first, second);
    EXPECT_EQ(vault::decrypt(first), "geheim");
    EXPECT_EQ(vault::decrypt(second), "geheim");
}

TEST_F(VaultTest, TheEmptyTextNeverTouchesThePlatform) {
    EXPECT_EQ(vault::encrypt("", false), "");
    EXPECT_EQ(vault::decrypt(""), "");
    EXPECT_FALSE(std::filesystem::exists(key_folder()));
}

TEST_F(VaultTest, DamagedForeignOrInvalidTokensFailAsSystemErrors) {
    const std::string token = vault::encrypt("geheim", false);
    std::string sealed = *base64::decode(token);

    // A byte of the sealed text near its end, which both the Data Protection API and the
    // Linux stand-in authenticate.
    std::string flipped = sealed;
    flipped[flipped.size() - 5] = static_cast<char>(flipped[flipped.size() - 5] ^ 1);
    expect_unreadable(base64::encode(flipped));
    expect_unreadable(base64::encode(sealed.substr(0, sealed.size() - 1)));
    expect_unreadable("QUJD");
    expect_unreadable("QUJDR");
    expect_unreadable("QQ=");
    expect_unreadable("*");
    // Made with other entropy.
    expect_unreadable(base64::encode(platform::protect("geheim", "Korvanel.Wartorium.v02", true)));
    // Not valid UTF-8 inside.
    expect_unreadable(base64::encode(platform::protect("\xC3", "Korvanel.Wartorium.v01", true)));
}

TEST(Base64Test, StandardAlphabetPaddingAndSkippedCharacters) {
    const std::pair<std::string, std::string> encoded[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xFB\xFF", "+/8="}};
    for (const auto& [bytes, text] : encoded) {
        EXPECT_EQ(base64::encode(bytes), text);
        EXPECT_EQ(base64::decode(text), bytes);
    }
    EXPECT_EQ(base64::decode("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(base64::decode("Zg==ignored"), "f");
    EXPECT_EQ(base64::decode("Zg"), std::nullopt);
    EXPECT_EQ(base64::decode("Zm9vY"), std::nullopt);
}

} // namespace
