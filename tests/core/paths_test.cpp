#include "core/constants.h"
#include "core/paths.h"
#include "support/temp_data_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

using testing_support::TempDataDir;

namespace {

class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) {
            saved_ = value;
        }
    }
    ~EnvGuard() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }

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

    struct Case {
        const char* appdata;
        const char* localappdata;
        const char* xdg_data_home;
        std::filesystem::path expected_base;
    } cases[] = {
        {roaming.c_str(), localdir.c_str(), xdgdir.c_str(), roaming},
        {"", localdir.c_str(), xdgdir.c_str(), localdir},
        {nullptr, "", xdgdir.c_str(), xdgdir},
        {nullptr, nullptr, nullptr, homedir / ".local" / "share"},
        // A relative XDG folder is ignored, as the XDG rules say.
        {nullptr, nullptr, "relative/xdg", homedir / ".local" / "share"},
    };
    setenv("HOME", homedir.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected_base);
        for (auto [name, value] :
             {std::pair{"APPDATA", c.appdata}, std::pair{"LOCALAPPDATA", c.localappdata},
              std::pair{"XDG_DATA_HOME", c.xdg_data_home}}) {
            value ? setenv(name, value, 1) : unsetenv(name);
        }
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
