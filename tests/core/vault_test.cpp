// Passwords protected for the user and opened again, as Base64 text.
#include "core/base64.h"
#include "core/paths.h"
#include "core/vault.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

#include <functional>
#include <gtest/gtest.h>

using testing_support::set_env;

namespace {

// A data folder and, apart from it, a configuration folder for the user's key.
class VaultTest : public ::testing::Test {
protected:
    VaultTest() : saved_config_(platform::env("XDG_CONFIG_HOME")) { use_key_of("user"); }
    ~VaultTest() override { set_env("XDG_CONFIG_HOME", saved_config_); }

    void use_key_of(const std::string& account) {
        set_env("XDG_CONFIG_HOME", platform::path_to_utf8(data.root() / account / "config"));
    }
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

TEST_F(VaultTest, KeyLiesOutsideTheDataFolderForTheUserAlone) {
    vault::encrypt("geheim", false);
    const auto key = key_folder() / "Korvanel" / "Wartorium" / "vault.key";
    ASSERT_TRUE(std::filesystem::is_regular_file(key)) << key;
    EXPECT_EQ(std::filesystem::status(key).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(paths::user_data_dir())) {
        EXPECT_NE(entry.path().filename(), "vault.key") << entry.path();
    }
}

TEST_F(VaultTest, DamagedForeignOrInvalidTokensFailAsSystemErrors) {
    const std::string token = vault::encrypt("geheim", false);
    std::string sealed = *base64::decode(token);

    std::string flipped = sealed;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 1);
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

    use_key_of("another account");
    expect_unreadable(token);
}

TEST_F(VaultTest, ALostKeyIsReportedWhileOtherPasswordsNeedIt) {
    const std::string token = vault::encrypt("geheim", false);
    std::filesystem::remove(key_folder() / "Korvanel" / "Wartorium" / "vault.key");
    for (const auto& call : {std::function<void()>([&] { vault::decrypt(token); }),
                             std::function<void()>([] { vault::encrypt("neu", true); })}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const platform::OsError& error) {
            EXPECT_TRUE(error.is_file_not_found()) << error.what();
            EXPECT_NE(std::string(error.what()).find("Der Schlüssel des Tresors fehlt"),
                      std::string::npos);
        }
    }
    // No other password left: the first one made anew gets a new key.
    EXPECT_EQ(vault::decrypt(vault::encrypt("neu", false)), "neu");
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
