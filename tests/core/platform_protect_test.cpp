// The per-user key of the protection stand-in.
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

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

TEST_F(ProtectTest, WithoutConfigHomeTheKeyGoesToDotConfig) {
    set_env("XDG_CONFIG_HOME", std::nullopt);
    set_env("HOME", platform::path_to_utf8(temp.root() / "home"));
    platform::protect("geheim", "e", true);
    EXPECT_TRUE(std::filesystem::exists(temp.root() / "home" / ".config" / "Korvanel" /
                                        "Wartorium" / "vault.key"));
}

} // namespace
