#include "core/settings.h"
#include "core/team/connection.h"
#include "core/team/server.h"
#include "core/team/server_password.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::read_file;
using testing_support::TempDataDir;
using testing_support::write_file;

namespace {

class TeamServerTest : public ::testing::Test {
protected:
    TempDataDir temp;
    std::filesystem::path file = temp.root() / "settings.json";
};

// The vault's key of the user lives in the temporary folder too.
class TeamPasswordTest : public TeamServerTest {
protected:
    TeamPasswordTest() : saved_config_(platform::env("XDG_CONFIG_HOME")) {
        testing_support::set_env("XDG_CONFIG_HOME", platform::path_to_utf8(temp.root() / "config"));
    }
    ~TeamPasswordTest() override { testing_support::set_env("XDG_CONFIG_HOME", saved_config_); }

private:
    std::optional<std::string> saved_config_;
};

TEST_F(TeamPasswordTest, ThePasswordIsKeptSealedApartFromTheServerAndNeverInTheClear) {
    const std::string password = "Grüße-Pa$$wort";
    {
        settings::Store store(file);
        team::store_server(store,
                           team::Server{"10.0.0.5", 5433, "firma", "anna", "require", password});
        EXPECT_FALSE(team::has_password(store));
        EXPECT_EQ(team::stored_password(store), "");
        team::store_password(store, password, false);
    }
    const std::string bytes = read_file(file);
    EXPECT_EQ(bytes.find(password), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("Pa$$"), std::string::npos) << bytes;
    {
        settings::Store store(file);
        EXPECT_EQ(team::load_server(store)->password, "");
        EXPECT_TRUE(team::has_password(store));
        EXPECT_EQ(team::stored_password(store), password);
        // Back to the password file: the sealed text goes.
        team::store_password(store, "", false);
        EXPECT_FALSE(team::has_password(store));
    }
    EXPECT_EQ(read_file(file).find(std::string(team::PASSWORD_SETTING)), std::string::npos);

    // A member that the vault cannot open, or that is no text, is refused.
    write_file(file, R"({"team_password": "bm90IHNlYWxlZA=="})");
    settings::Store damaged(file);
    EXPECT_THROW(team::stored_password(damaged), platform::OsError);
    write_file(file, R"({"team_password": 5})");
    settings::Store wrong(file);
    EXPECT_THROW(team::stored_password(wrong), team::SettingError);
}

TEST_F(TeamServerTest, TheMemberRoundTripsAndItsAbsenceIsLocalMode) {
    write_file(file, R"({"hotkey": "Ctrl+Alt+W"})");
    {
        settings::Store store(file);
        EXPECT_EQ(team::load_server(store), std::nullopt);
        team::store_server(store,
                           team::Server{"10.0.0.5", 5433, "firma", "anna", "verify-full", ""});
    }
    EXPECT_NE(read_file(file).find(R"("team": {)"
                                   "\r\n"
                                   R"(    "host": "10.0.0.5",)"),
              std::string::npos);
    {
        settings::Store store(file);
        EXPECT_EQ(team::load_server(store),
                  (team::Server{"10.0.0.5", 5433, "firma", "anna", "verify-full", ""}));
        // Back to local mode: the member goes, the others stay.
        team::store_server(store, std::nullopt);
    }
    settings::Store store(file);
    EXPECT_EQ(team::load_server(store), std::nullopt);
    EXPECT_EQ(store.get("hotkey"), settings::Value("Ctrl+Alt+W"));
    EXPECT_EQ(read_file(file).find("team"), std::string::npos);
}

TEST_F(TeamServerTest, LeftOutPartsAreLibpqsDefaultsAndUnusableOnesAreNamedInGerman) {
    write_file(file, R"({"team": {"host": "server", "password": "geheim"}})");
    settings::Store partial(file);
    EXPECT_EQ(team::load_server(partial), (team::Server{"server", std::nullopt, "", "", "", ""}));

    const std::pair<const char*, const char*> unusable[] = {
        {R"("team": "server")", "„team“ muss ein Objekt"},
        {R"("team": {"host": 5})", "„team.host“ muss ein Text sein"},
        {R"("team": {"user": ["anna"]})", "„team.user“ muss ein Text sein"},
        {R"("team": {"port": 0})", "„team.port“ muss eine Zahl von 1 bis 65535 sein"},
        {R"("team": {"port": 65536})", "„team.port“ muss eine Zahl von 1 bis 65535 sein"},
        {R"("team": {"port": "5432"})", "„team.port“ muss eine Zahl von 1 bis 65535 sein"},
        {R"("team": {"sslmode": "always"})", "„team.sslmode“ muss disable, allow, prefer"},
    };
    for (const auto& [member, message] : unusable) {
        write_file(file, std::string("{") + member + "}");
        settings::Store store(file);
        try {
            team::load_server(store);
            ADD_FAILURE() << member << " was accepted";
        } catch (const team::SettingError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

TEST_F(TeamServerTest, AnUnreachableServerIsNamedInAGermanMessage) {
    // Port 1 of the loopback address: nothing listens there.
    team::Connection connection(team::Server{"127.0.0.1", 1, "firma", "anna", "disable", ""});
    for (int call = 0; call < 2; ++call) {
        try {
            connection.exec("SELECT 1");
            FAIL() << "no server, yet the statement ran";
        } catch (const team::TeamError& error) {
            EXPECT_EQ(error.kind(), team::TeamError::Kind::unreachable);
            EXPECT_EQ(std::string(error.what())
                          .rfind("Der Team-Server 127.0.0.1:1 ist nicht "
                                 "erreichbar: ",
                                 0),
                      0u)
                << error.what();
        }
    }
}

} // namespace
