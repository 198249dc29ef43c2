#include "core/connectors/connection_kinds.h"
#include "core/constants.h"
#include "core/paths.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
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

TEST(Paths, PortableMarkersBesideTheProgram) {
    TempDataDir temp;
    struct Case {
        const char* what;
        std::string file;
        std::optional<std::string> content; // nothing: a folder of that name
        bool portable;
    };
    const std::vector<Case> cases{
        {"empty marker", "portable", "", true},
        {"marker as Explorer names it", "portable.txt", "", true},
        {"folder named like the marker", "portable", std::nullopt, false},
        {"ini saying so", "wartorium.ini", "[Wartorium]\r\nportable=1\r\n", true},
        {"ini with blanks, case and BOM", "wartorium.ini", "\xEF\xBB\xBF PORTABLE = Ja", true},
        {"ini saying no", "wartorium.ini", "[Wartorium]\nportable=0\n", false},
        {"ini, the last line counts", "wartorium.ini", "portable=true\nportable=no\n", false},
        {"ini, commented out", "wartorium.ini", "; portable=1\n# portable=1\n", false},
        {"ini of other things", "wartorium.ini", "[Wartorium]\nsprache=de\n", false},
        {"ini, empty value", "wartorium.ini", "portable=\n", false},
        {"other file", "portable.ini", "portable=1", false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const auto program = temp.root() / ("program" + std::to_string(i));
        std::filesystem::create_directories(program);
        EXPECT_FALSE(paths::is_portable(program));
        if (c.content) {
            testing_support::write_file(program / c.file, *c.content);
        } else {
            std::filesystem::create_directory(program / c.file);
        }
        EXPECT_EQ(paths::is_portable(program), c.portable);
    }
}

// A copy of a small program that asks for the data folder, started from a folder as a USB stick
// holds it: without a marker it uses APPDATA, with one the folder "Daten" beside itself.
TEST(Paths, PortableProgramKeepsItsDataBesideItself) {
    TempDataDir temp;
    const auto stick = temp.root() / platform::path_from_utf8("USB Stick ä") / "Wartorium";
    std::filesystem::create_directories(stick);
    const auto probe = stick / DATA_DIR_PROBE;
    std::filesystem::copy_file(platform::executable_dir() / DATA_DIR_PROBE, probe);
    const auto data_dir_of_copy = [&] {
        platform::SpawnOptions waited;
        waited.wait = true;
        const platform::SpawnResult ran =
            platform::spawn(platform::path_to_utf8(probe), {}, waited);
        EXPECT_EQ(ran.exit_code, 0u);
        return platform::path_from_utf8(ran.output);
    };

    EXPECT_EQ(data_dir_of_copy(), temp.data_dir());
    testing_support::write_file(stick / "portable", "");
    EXPECT_EQ(data_dir_of_copy(), stick / "Daten");
    EXPECT_TRUE(std::filesystem::is_directory(stick / "Daten"));
    std::filesystem::remove(stick / "portable");
    testing_support::write_file(stick / "wartorium.ini", "[Wartorium]\r\nportable=1\r\n");
    EXPECT_EQ(data_dir_of_copy(), stick / "Daten");
}

TEST(Catalogue, LabelsFallBackToTheKeyAndPlaceholdersComeFromTheCatalogue) {
    EXPECT_EQ(constants::type_label("web"), "Web-UI");
    EXPECT_EQ(constants::type_label("telnet"), "telnet");
    EXPECT_EQ(constants::type_label("ANYDESK"), "ANYDESK"); // keys are case-sensitive
    EXPECT_EQ(constants::type_placeholder("anydesk"), "z. B. 123 456 789");
    EXPECT_EQ(connectors::CONNECTION_KINDS.front().label, "AnyDesk");
}

} // namespace
