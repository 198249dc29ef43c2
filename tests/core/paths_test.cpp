#include "core/constants.h"
#include "core/paths.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <vector>

using testing_support::set_env;
using testing_support::TempDataDir;

namespace {

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name), saved_(platform::env(name)) {}
    ~EnvGuard() { set_env(name_, saved_); }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(Paths, DataFolderBaseIsAppDataThenLocalAppDataThenDesktopDataHome) {
    TempDataDir temp;
    EnvGuard local("LOCALAPPDATA"), xdg("XDG_DATA_HOME"), home("HOME");
    const auto roaming = temp.root() / "roaming";
    const auto localdir = temp.root() / "local";
    const auto xdgdir = temp.root() / "xdg";
    const auto homedir = temp.root() / "home";
    const auto text = [](const std::filesystem::path& path) {
        return std::optional<std::string>(platform::path_to_utf8(path));
    };

    struct Case {
        std::optional<std::string> appdata;
        std::optional<std::string> localappdata;
        std::optional<std::string> xdg_data_home;
        std::filesystem::path expected_base;
    };
    std::vector<Case> cases{
        {text(roaming), text(localdir), text(xdgdir), roaming},
        {"", text(localdir), text(xdgdir), localdir},
    };
#ifndef _WIN32
    // The desktop's data folder exists on Linux only; Windows always has the two above.
    cases.push_back({std::nullopt, "", text(xdgdir), xdgdir});
    cases.push_back({std::nullopt, std::nullopt, std::nullopt, homedir / ".local" / "share"});
    // A relative XDG folder is ignored, as the XDG rules say.
    cases.push_back({std::nullopt, std::nullopt, "relative/xdg", homedir / ".local" / "share"});
#endif
    set_env("HOME", text(homedir));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected_base);
        set_env("APPDATA", c.appdata);
        set_env("LOCALAPPDATA", c.localappdata);
        set_env("XDG_DATA_HOME", c.xdg_data_home);
        const auto expected = c.expected_base / "Korvanel" / "Wartorium";
        EXPECT_EQ(paths::user_data_dir(), expected);
        EXPECT_TRUE(std::filesystem::is_directory(expected));
    }
}

TEST(Paths, FilesLieInTheDataFolderAndFoldersComeBack) {
    TempDataDir temp;
    const auto data = temp.data_dir();
    EXPECT_EQ(paths::db_path(), data / "wartorium.db");
    EXPECT_EQ(paths::settings_path(), data / "settings.json");
    EXPECT_EQ(paths::log_path(), data / "app.log");
    EXPECT_EQ(paths::backup_dir(), data / "Backups");

    std::filesystem::remove_all(data);
    EXPECT_TRUE(std::filesystem::is_directory(paths::backup_dir()));
}

TEST(Paths, ResourcesLieBesideTheExecutable) {
    EXPECT_EQ(paths::resource_path("style.qss").filename(), "style.qss");
    EXPECT_TRUE(std::filesystem::exists(paths::resource_path("style.qss")));
}

TEST(Catalogue, LabelsFallBackToTheKeyAndPlaceholdersComeFromTheCatalogue) {
    EXPECT_EQ(constants::type_label("web"), "Web-UI");
    EXPECT_EQ(constants::type_label("telnet"), "telnet");
    EXPECT_EQ(constants::type_label("ANYDESK"), "ANYDESK"); // keys are case-sensitive
    EXPECT_EQ(constants::type_placeholder("anydesk"), "z. B. 123 456 789");
    EXPECT_EQ(constants::CONNECTION_TYPES.front().label, "AnyDesk");
}

} // namespace
