// The launchers of the POSIX column against recording programs named like the desktop's
// programs: what each kind hands to which program, and what is missing.
#include "core/connectors/connectors.h"
#include "core/connectors/discovery.h"
#include "core/connectors/vnc_password.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::OPENER;
using testing_support::Record;
using testing_support::Recorders;

namespace {

// Program names on PATH, a program set as the kind's path in the settings, the desktop's
// opener.
struct Installed {
    std::vector<std::string> on_path = {};
    std::string custom_program = {};
    bool opener = false;
};

class PosixLaunchTest : public ::testing::Test {
protected:
    static testing_support::TempDataDir& data() {
        static testing_support::TempDataDir instance;
        return instance;
    }
    static std::filesystem::path runtime() { return data().root() / "runtime"; }
    static void SetUpTestSuite() {
        // The user's Flatpak exports lie below the data home; the runtime folder is the user's.
        testing_support::set_env("XDG_DATA_HOME", platform::path_to_utf8(data().root() / "share"));
        std::filesystem::create_directories(runtime());
        std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
        testing_support::set_env("XDG_RUNTIME_DIR", platform::path_to_utf8(runtime()));
    }
    void SetUp() override { settings::set(settings::PATHS, settings::Value::object()); }
    void TearDown() override { settings::set(settings::PATHS, settings::Value::object()); }

    // Whether a program of the kind lies in this machine's own folders, where no test may
    // start it.
    static bool machine_has(const std::string& kind) {
        return connectors::find_exe_among(kind, connectors::usual_program_folders()).has_value();
    }

    static void install(Recorders& recorders, const char* kind, const Installed& installed) {
        for (const auto& name : installed.on_path) {
            recorders.install(name);
        }
        if (installed.opener) {
            recorders.install_opener();
        }
        if (!installed.custom_program.empty()) {
            const auto path =
                recorders.install_at(recorders.root() / "opt" / kind / installed.custom_program);
            settings::set(settings::PATHS, {{kind, platform::path_to_utf8(path)}});
        }
    }
};

TEST_F(PosixLaunchTest, EveryKindHandsItsArgumentsAndInputToTheDesktopsProgram) {
    struct Row {
        const char* name;
        const char* kind;
        const char* address;
        const char* user;
        const char* password;
        Installed installed;
        Record expected;
    };
    const Installed opener{.opener = true};
    const Installed freerdp{.on_path = {"xfreerdp3", "xfreerdp", "remmina"}};
    const Row rows[] = {
        {"anydesk password by stdin",
         "anydesk",
         "123 456 789",
         "u",
         "geheim wört ",
         {.on_path = {"anydesk"}, .opener = true},
         {"anydesk", {"123456789", "--with-password"}, "geheim wört \n"}},
        {"anydesk uri",
         "anydesk",
         "123 456 789",
         "",
         "pw",
         opener,
         {OPENER, {"anydesk:123456789"}, ""}},
        {"teamviewer password",
         "teamviewer",
         "1 234 567 890",
         "",
         "pw 1",
         {.on_path = {"teamviewer"}},
         {"teamviewer", {"-i", "1234567890", "--Password", "pw 1"}, ""}},
        {"teamviewer uri keeps the password back",
         "teamviewer",
         "1 234 567 890",
         "",
         "pw",
         opener,
         {OPENER, {"teamviewer10://control?device=1234567890"}, ""}},
        {"rustdesk from flatpak name",
         "rustdesk",
         "123 456 789",
         "",
         "pw",
         {.on_path = {"com.rustdesk.RustDesk"}},
         {"com.rustdesk.RustDesk", {"--connect", "123456789", "--password", "pw"}, ""}},
        {"hoptodesk at its path",
         "hoptodesk",
         "123456789",
         "",
         "",
         {.custom_program = "hoptodesk"},
         {"hoptodesk", {"--connect", "123456789"}, ""}},
        {"rdp password by stdin",
         "rdp",
         " srv01:3390 ",
         "admin",
         "pw wört",
         freerdp,
         {"xfreerdp3", {"/v:srv01:3390", "/u:admin", "/d:", "/from-stdin"}, "pw wört\n"}},
        {"rdp domain of the user",
         "rdp",
         "[fe80::1]:3390",
         "CORP\\admin",
         "pw",
         freerdp,
         {"xfreerdp3", {"/v:[fe80::1]:3390", "/u:admin", "/d:CORP", "/from-stdin"}, "pw\n"}},
        {"rdp user name only",
         "rdp",
         "srv01",
         "admin",
         "",
         freerdp,
         {"xfreerdp3", {"/v:srv01", "/u:admin"}, ""}},
        {"rdp password only", "rdp", "srv01", "", "pw", freerdp, {"xfreerdp3", {"/v:srv01"}, ""}},
        {"rdp older freerdp",
         "rdp",
         "srv01",
         "admin",
         "pw",
         {.on_path = {"xfreerdp", "remmina"}},
         {"xfreerdp", {"/v:srv01", "/u:admin", "/d:", "/from-stdin"}, "pw\n"}},
        {"rdp remmina without the password",
         "rdp",
         "srv01:3390",
         "ad min@corp",
         "pw",
         {.on_path = {"remmina"}},
         {"remmina", {"-c", "rdp://ad%20min%40corp@srv01:3390"}, ""}},
        {"ssh in the default terminal",
         "ssh",
         "srv01:2222",
         "admin",
         "pw",
         {.on_path = {"x-terminal-emulator", "gnome-terminal", "xterm"}},
         {"x-terminal-emulator", {"-e", "ssh", "admin@srv01", "-p", "2222"}, ""}},
        {"ssh in gnome terminal",
         "ssh",
         "srv01:0022",
         "",
         "",
         {.on_path = {"gnome-terminal", "konsole"}},
         {"gnome-terminal", {"--", "ssh", "srv01", "-p", "22"}, ""}},
        {"ssh in konsole, port 0",
         "ssh",
         "srv01:0",
         "",
         "",
         {.on_path = {"konsole", "xterm"}},
         {"konsole", {"-e", "ssh", "srv01"}, ""}},
        {"ssh ipv6 in xterm",
         "ssh",
         "fe80::1",
         "root",
         "",
         {.on_path = {"xterm"}},
         {"xterm", {"-e", "ssh", "root@fe80::1"}, ""}},
        {"vnc without password",
         "vnc",
         "  host:5901 ",
         "",
         "",
         {.on_path = {"vncviewer"}, .opener = true},
         {"vncviewer", {"host:5901"}, ""}},
        {"vnc password file",
         "vnc",
         "  host:5901 ",
         "u",
         "geheim",
         {.on_path = {"vncviewer"}, .opener = true},
         {"vncviewer",
          {"-passwd", "/dev/fd/3", "host:5901"},
          "",
          connectors::vnc_password_file("geheim")}},
        {"vnc uri", "vnc", "  host:5901 ", "", "pw", opener, {OPENER, {"vnc://host:5901"}, ""}},
        {"web adds https",
         "web",
         " 192.168.1.1 ",
         "",
         "",
         opener,
         {OPENER, {"https://192.168.1.1"}, ""}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.installed.on_path.empty() && machine_has(row.kind)) {
            continue;
        }
        Recorders recorders;
        install(recorders, row.kind, row.installed);

        connectors::connect(row.kind, row.address, row.user, row.password);

        EXPECT_EQ(recorders.wait_for(1), std::vector<Record>{row.expected});
        // The password file went as soon as the viewer had it open.
        EXPECT_TRUE(std::filesystem::is_empty(runtime()));
        settings::set(settings::PATHS, settings::Value::object());
    }
}

TEST_F(PosixLaunchTest, AMissingProgramNamesTheNamesAndFoldersSearched) {
    const std::string share = platform::path_to_utf8(data().root() / "share");
    const std::string folders = " in den Ordnern des Suchpfads (PATH), /usr/local/bin, /usr/bin, "
                                "/var/lib/flatpak/exports/bin und " +
                                share + "/flatpak/exports/bin";
    const std::string gone = platform::path_to_utf8(data().root() / "weg" / "xfreerdp3");
    struct Case {
        const char* kind;
        std::string stored;
        std::string message;
    };
    const Case cases[] = {
        {"rdp", "",
         "RDP wurde nicht gefunden.\nGesucht:\n• „xfreerdp3“, „xfreerdp“, „remmina“, "
         "„com.freerdp.FreeRDP“, „org.remmina.Remmina“" +
             folders},
        {"rdp", gone,
         "RDP wurde nicht gefunden.\nGesucht:\n• " + gone +
             " (in den Einstellungen hinterlegt)\n• „xfreerdp3“, „xfreerdp“, „remmina“, "
             "„com.freerdp.FreeRDP“, „org.remmina.Remmina“" +
             folders},
        {"ssh", "",
         "SSH wurde nicht gefunden.\nGesucht:\n• „x-terminal-emulator“, „gnome-terminal“, "
         "„konsole“, „xterm“" +
             folders},
        {"rustdesk", "",
         "RustDesk wurde nicht gefunden.\nGesucht:\n• „rustdesk“, „com.rustdesk.RustDesk“" +
             folders + "\n• /opt/rustdesk/rustdesk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        if (machine_has(c.kind)) {
            continue;
        }
        Recorders recorders;
        recorders.install_opener();
        if (!c.stored.empty()) {
            settings::set(settings::PATHS, {{c.kind, c.stored}});
        }
        try {
            connectors::connect(c.kind, "srv01", "admin", "geheim");
            ADD_FAILURE() << "no error";
        } catch (const connectors::ProgramNotFound& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_EQ(recorders.once_settled(), std::vector<Record>{});
        settings::set(settings::PATHS, settings::Value::object());
    }
}

TEST_F(PosixLaunchTest, ProgramsAreFoundOnPathFirstThenInTheUsualFolders) {
    Recorders recorders;
    const auto flatpak = data().root() / "share" / "flatpak" / "exports" / "bin";
    const auto later = recorders.root() / "later";
    std::filesystem::create_directories(later);
    // A folder named like the program counts for nothing.
    std::filesystem::create_directories(recorders.bin() / "vncviewer");
    recorders.install_at(later / "vncviewer");
    recorders.install_at(flatpak / "org.remmina.Remmina");
    recorders.install("remmina");
    recorders.install_at(later / "xfreerdp3");
    testing_support::write_file(recorders.bin() / "xterm", "not executable");
    testing_support::set_env("PATH", platform::path_to_utf8(recorders.bin()) + ":" +
                                         platform::path_to_utf8(later));

    // The first folder of PATH wins over the order of the names.
    EXPECT_EQ(connectors::find_exe("rdp"), platform::path_to_utf8(recorders.bin() / "remmina"));
    EXPECT_EQ(connectors::find_exe("vnc"), platform::path_to_utf8(later / "vncviewer"));
    if (!machine_has("ssh")) {
        EXPECT_EQ(connectors::find_exe("ssh"), std::nullopt);
    }
    std::filesystem::remove(recorders.bin() / "remmina");
    EXPECT_EQ(connectors::find_exe("rdp"), platform::path_to_utf8(later / "xfreerdp3"));
    testing_support::set_env("PATH", platform::path_to_utf8(recorders.bin()));
    if (!machine_has("rdp")) {
        EXPECT_EQ(connectors::find_exe("rdp"),
                  platform::path_to_utf8(flatpak / "org.remmina.Remmina"));
    }
    // A stored path wins where something is there.
    settings::set(settings::PATHS, {{"ssh", platform::path_to_utf8(recorders.bin() / "xterm")}});
    EXPECT_EQ(connectors::find_exe("ssh"), platform::path_to_utf8(recorders.bin() / "xterm"));
}

} // namespace
