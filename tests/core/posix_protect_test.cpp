// The per-user key of the protection stand-in.
#include "core/paths.h"
#include "core/vault.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::read_file;
using testing_support::set_env;
using testing_support::write_file;

namespace {

class ProtectTest : public ::testing::Test {
protected:
    ProtectTest() { set_env("XDG_CONFIG_HOME", platform::path_to_utf8(temp.root() / "config")); }
    ~ProtectTest() override {
        set_env("XDG_CONFIG_HOME", saved_config_);
        set_env("HOME", saved_home_);
    }

    testing_support::TempDataDir temp;
    std::filesystem::path key = temp.root() / "config" / "Korvanel" / "Wartorium" / "vault.key";

private:
    std::optional<std::string> saved_config_ = platform::env("XDG_CONFIG_HOME");
    std::optional<std::string> saved_home_ = platform::env("HOME");
};

TEST_F(ProtectTest, FirstProtectionCreatesAKeyOnlyTheUserMayRead) {
    EXPECT_THROW(platform::unprotect(std::string(64, 'x'), "e"), platform::OsError);
    EXPECT_FALSE(std::filesystem::exists(key));

    const std::string sealed = platform::protect("geheim", "entropy", true);
    struct stat info {};
    ASSERT_EQ(::stat(key.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    EXPECT_EQ(info.st_size, 32);

    const std::string bytes = read_file(key);
    EXPECT_EQ(platform::unprotect(platform::protect("zweites", "entropy", true), "entropy"),
              "zweites");
    EXPECT_EQ(read_file(key), bytes);
    EXPECT_EQ(platform::unprotect(sealed, "entropy"), "geheim");
}

TEST_F(ProtectTest, KeyLiesOutsideTheDataFolderAndTokensOpenOnlyForItsAccount) {
    const std::string token = vault::encrypt("geheim", false);
    ASSERT_TRUE(std::filesystem::is_regular_file(key)) << key;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(paths::user_data_dir())) {
        EXPECT_NE(entry.path().filename(), "vault.key") << entry.path();
    }
    set_env("XDG_CONFIG_HOME", platform::path_to_utf8(temp.root() / "other account"));
    EXPECT_THROW(vault::decrypt(token), platform::OsError);
}

TEST_F(ProtectTest, WrongEntropyFailsWithInvalidData) {
    const std::string sealed = platform::protect("geheim", "entropy", true);
    try {
        platform::unprotect(sealed, "entropz");
        ADD_FAILURE() << "opened";
    } catch (const platform::OsError& error) {
        EXPECT_EQ(error.code(), 13U);
    }
}

TEST_F(ProtectTest, DamagedKeyIsReportedAndNeverReplaced) {
    std::filesystem::create_directories(key.parent_path());
    write_file(key, "short");
    EXPECT_THROW(platform::protect("geheim", "e", true), platform::OsError);
    EXPECT_EQ(read_file(key), "short");
}

TEST_F(ProtectTest, WithoutAnAbsoluteConfigHomeTheKeyGoesToDotConfig) {
    set_env("HOME", platform::path_to_utf8(temp.root() / "home"));
    const auto expected = temp.root() / "home" / ".config" / "Korvanel" / "Wartorium" / "vault.key";
    for (const std::optional<std::string>& config :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relative")}) {
        SCOPED_TRACE(config.value_or("(unset)"));
        set_env("XDG_CONFIG_HOME", config);
        const std::string sealed = platform::protect("geheim", "e", true);
        EXPECT_TRUE(std::filesystem::exists(expected));
        EXPECT_EQ(platform::unprotect(sealed, "e"), "geheim");
    }
    EXPECT_FALSE(std::filesystem::exists("relative"));
}

TEST_F(ProtectTest, TheKeyFoldersAreTheUsersAloneAlsoWhenMadeOpenBefore) {
    using std::filesystem::perms;
    const auto wartorium = key.parent_path();
    const auto korvanel = wartorium.parent_path();
    platform::protect("geheim", "e", true);
    for (const auto& folder : {korvanel, wartorium}) {
        EXPECT_EQ(std::filesystem::status(folder).permissions(), perms::owner_all) << folder;
    }
    // As an earlier version left them.
    for (const auto& folder : {korvanel, wartorium}) {
        std::filesystem::permissions(folder, perms::owner_all | perms::group_read |
                                                 perms::group_exec | perms::others_read |
                                                 perms::others_exec);
    }
    platform::unprotect(platform::protect("geheim", "e", true), "e");
    for (const auto& folder : {korvanel, wartorium}) {
        EXPECT_EQ(std::filesystem::status(folder).permissions(), perms::owner_all) << folder;
    }
}

TEST_F(ProtectTest, AKeyOthersMayReadIsRefusedWithTheWayToMendIt) {
    using std::filesystem::perms;
    const std::string sealed = platform::protect("geheim", "e", true);
    const std::string bytes = read_file(key);
    for (const perms opened : {perms::group_read, perms::others_read, perms::others_write}) {
        std::filesystem::permissions(key, perms::owner_read | perms::owner_write | opened);
        for (const bool protecting : {true, false}) {
            try {
                protecting ? platform::protect("x", "e", true) : platform::unprotect(sealed, "e");
                ADD_FAILURE() << "key used";
            } catch (const platform::OsError& error) {
                EXPECT_EQ(error.code(), 5U);
                EXPECT_NE(
                    std::string(error.what()).find("chmod 600 " + platform::path_to_utf8(key)),
                    std::string::npos)
                    << error.what();
            }
        }
        EXPECT_EQ(read_file(key), bytes);
    }
    std::filesystem::permissions(key, perms::owner_read | perms::owner_write);
    EXPECT_EQ(platform::unprotect(sealed, "e"), "geheim");
}

TEST_F(ProtectTest, AMissingKeyIsReportedAndNotMadeAnewWhileDataNeedsIt) {
    const std::string sealed = platform::protect("geheim", "e", true);
    std::filesystem::remove(key);
    const auto expect_missing = [&](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const platform::OsError& error) {
            EXPECT_EQ(error.code(), 2U);
            EXPECT_EQ(std::string(error.what())
                          .rfind("[WinError 2] Der Schlüssel des Tresors fehlt: " +
                                     platform::path_to_utf8(key),
                                 0),
                      0U)
                << error.what();
        }
    };
    expect_missing([&] { platform::unprotect(sealed, "e"); });
    expect_missing([&] { platform::protect("neu", "e", false); });
    EXPECT_FALSE(std::filesystem::exists(key));
    // With nothing kept under the old key a new one is made.
    EXPECT_EQ(platform::unprotect(platform::protect("neu", "e", true), "e"), "neu");
}

TEST_F(ProtectTest, ALostKeyIsReportedWhileOtherPasswordsNeedIt) {
    const std::string token = vault::encrypt("geheim", false);
    std::filesystem::remove(key);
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

} // namespace
