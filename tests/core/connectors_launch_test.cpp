// The launchers against recording programs: what each kind hands to which program.
#include "core/connectors/connectors.h"
#include "core/connectors/rdp_credential.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::OPENER;
using testing_support::Record;
using testing_support::Recorders;

namespace {

struct Credential {
    std::string target;
    std::string user;
    std::string secret;
    bool operator==(const Credential&) const = default;
};

// Program names on PATH, at most one program set as the kind's path in the settings, the
// desktop's opener, and the system's own programs (cmd, mstsc).
struct Installed {
    std::vector<std::string> on_path = {};
    std::string custom_program = {};
    bool opener = false;
    std::vector<std::string> system = {};
};

// What the programs leave for the record expected of them: the system's own cmd (Windows),
// which a test never replaces, leaves the record of the program it runs after "/k".
Record as_recorded(const Record& expected) {
    if (expected.program != "cmd" || !testing_support::system_brings("cmd")) {
        return expected;
    }
    return {expected.args.at(1), {expected.args.begin() + 2, expected.args.end()}, expected.input};
}

// Whether the system brings the program that the kind starts from its own folder, so that no
// case can leave it out: Windows's cmd, and its mstsc outside Wine.
bool system_brings_program_of(const std::string& kind) {
    return (kind == "rdp" && testing_support::system_brings("mstsc")) ||
           (kind == "ssh" && testing_support::system_brings("cmd"));
}

struct Row {
    const char* name;
    const char* kind;
    const char* address;
    const char* user;
    const char* password;
    Installed installed;
    Record expected;
    std::vector<Credential> credentials;
};

class LaunchTest : public ::testing::Test {
protected:
    // One data folder for the run, since the settings store is the run's.
    static testing_support::TempDataDir& data() {
        static testing_support::TempDataDir instance;
        return instance;
    }
    // The program-files bases, all three this folder that holds nothing.
    static std::filesystem::path empty_base() { return data().root() / "empty"; }
    static void SetUpTestSuite() {
        // Read by the first search.
        for (const char* base : {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}) {
            testing_support::set_env(base, platform::path_to_utf8(empty_base()));
        }
    }

    void SetUp() override {
        settings::set(settings::PATHS, settings::Value::object());
        platform::set_credential_observer([this](platform::CredentialChange change,
                                                 const std::string& target, const std::string& user,
                                                 const std::string& secret) {
            (change == platform::CredentialChange::written ? credentials : deleted)
                .push_back({target, user, secret});
        });
    }
    void TearDown() override { platform::set_credential_observer(nullptr); }

    void install(Recorders& recorders, const char* kind, const Installed& installed) {
        for (const auto& name : installed.on_path) {
            recorders.install(name);
        }
        for (const auto& name : installed.system) {
            // Wine has no mstsc; the system's own cmd stays (see as_recorded).
            EXPECT_TRUE(recorders.install_system_program(name) || name == "cmd") << name;
        }
        if (installed.opener) {
            recorders.install_opener();
        }
        if (!installed.custom_program.empty()) {
            const auto path = recorders.install_at(recorders.root() / "Program Files" / kind /
                                                   installed.custom_program);
            settings::set(settings::PATHS, {{kind, platform::path_to_utf8(path)}});
        }
    }

    std::vector<Credential> credentials;
    std::vector<Credential> deleted;
};

TEST_F(LaunchTest, EveryKindHandsItsArgumentsInputAndCredentialToItsProgram) {
    if (platform::running_system() != platform::System::windows) {
        GTEST_SKIP() << "The Windows programs; posix_launch_test has the POSIX ones.";
    }
    const Installed anydesk{.custom_program = "AnyDesk.exe", .opener = true};
    const Installed teamviewer{.custom_program = "TeamViewer.exe", .opener = true};
    const Installed rustdesk{.custom_program = "rustdesk.exe"};
    const Installed hoptodesk{.custom_program = "hoptodesk.exe"};
    const Installed vnc{.custom_program = "vncviewer.exe", .opener = true};
    const Installed opener{.opener = true};
    const Installed windows{.on_path = {"cmdkey"}, .system = {"mstsc"}};
    const Installed terminal{.on_path = {"wt"}, .system = {"cmd"}};
    const Installed console{.on_path = {"ssh"}, .system = {"cmd"}};
    const Row rows[] = {
        {"anydesk password by stdin",
         "anydesk",
         "123 456 789",
         "u",
         "geheim wört ",
         anydesk,
         {"AnyDesk", {"123456789", "--with-password"}, "geheim wört \n"},
         {}},
        {"anydesk without password",
         "anydesk",
         " 123 456 789 ",
         "",
         "",
         anydesk,
         {"AnyDesk", {"123456789"}, ""},
         {}},
        {"anydesk uri",
         "anydesk",
         "123 456 789",
         "",
         "pw",
         opener,
         {OPENER, {"anydesk:123456789"}, ""},
         {}},
        {"teamviewer password",
         "teamviewer",
         "1 234 567 890",
         "",
         "pw 1",
         teamviewer,
         {"TeamViewer", {"-i", "1234567890", "--Password", "pw 1"}, ""},
         {}},
        {"teamviewer without password",
         "teamviewer",
         "1 234 567 890",
         "",
         "",
         teamviewer,
         {"TeamViewer", {"-i", "1234567890"}, ""},
         {}},
        {"teamviewer uri keeps the password back",
         "teamviewer",
         "1 234 567 890",
         "",
         "pw",
         opener,
         {OPENER, {"teamviewer10://control?device=1234567890"}, ""},
         {}},
        {"rustdesk password",
         "rustdesk",
         "123 456 789",
         "",
         "pw",
         rustdesk,
         {"rustdesk", {"--connect", "123456789", "--password", "pw"}, ""},
         {}},
        {"rustdesk without password",
         "rustdesk",
         "123456789",
         "",
         "",
         rustdesk,
         {"rustdesk", {"--connect", "123456789"}, ""},
         {}},
        {"hoptodesk password",
         "hoptodesk",
         "123 456 789",
         "",
         "pw",
         hoptodesk,
         {"hoptodesk", {"--connect", "123456789", "--password", "pw"}, ""},
         {}},
        {"rdp credential without port",
         "rdp",
         " srv01:3390 ",
         "admin",
         "pw wört",
         windows,
         {"mstsc", {"/v:srv01:3390"}, ""},
         {{"TERMSRV/srv01", "admin", "pw wört"}}},
        {"rdp user name only",
         "rdp",
         "srv01",
         "admin",
         "",
         windows,
         {"mstsc", {"/v:srv01"}, ""},
         {}},
        {"rdp password only", "rdp", "srv01", "", "pw", windows, {"mstsc", {"/v:srv01"}, ""}, {}},
        {"ssh in terminal",
         "ssh",
         "srv01:2222",
         "admin",
         "pw",
         terminal,
         {"wt", {"new-tab", "--title", "srv01", "ssh", "admin@srv01", "-p", "2222"}, ""},
         {}},
        {"ssh in console",
         "ssh",
         "srv01:2222",
         "admin",
         "",
         console,
         {"cmd", {"/k", "ssh", "admin@srv01", "-p", "2222"}, ""},
         {}},
        {"ssh without user and port",
         "ssh",
         "srv01",
         "",
         "",
         console,
         {"cmd", {"/k", "ssh", "srv01"}, ""},
         {}},
        {"ssh port 0", "ssh", "srv01:0", "", "", console, {"cmd", {"/k", "ssh", "srv01"}, ""}, {}},
        {"ssh leading zeros",
         "ssh",
         "srv01:0022",
         "",
         "",
         console,
         {"cmd", {"/k", "ssh", "srv01", "-p", "22"}, ""},
         {}},
        {"ssh ipv6",
         "ssh",
         "fe80::1",
         "root",
         "",
         console,
         {"cmd", {"/k", "ssh", "root@fe80::1"}, ""},
         {}},
        {"vnc program", "vnc", "  host:5901 ", "", "pw", vnc, {"vncviewer", {"host:5901"}, ""}, {}},
        {"vnc uri", "vnc", "  host:5901 ", "", "", opener, {OPENER, {"vnc://host:5901"}, ""}, {}},
        {"vnc uri ipv6",
         "vnc",
         "[fe80::1]:5901",
         "",
         "",
         opener,
         {OPENER, {"vnc://[fe80::1]:5901"}, ""},
         {}},
        {"web adds https",
         "web",
         " 192.168.1.1 ",
         "",
         "",
         opener,
         {OPENER, {"https://192.168.1.1"}, ""},
         {}},
        {"web keeps an http address",
         "web",
         "http://nas:5000/a?b=c://d",
         "",
         "",
         opener,
         {OPENER, {"http://nas:5000/a?b=c://d"}, ""},
         {}},
        {"web keeps an https address in capitals",
         "web",
         "HTTPS://Router.example/",
         "",
         "",
         opener,
         {OPENER, {"HTTPS://Router.example/"}, ""},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        credentials.clear();
        Recorders recorders;
        install(recorders, row.kind, row.installed);

        connectors::connect(row.kind, row.address, row.user, row.password);

        EXPECT_EQ(recorders.wait_for(1), std::vector<Record>{as_recorded(row.expected)});
        EXPECT_EQ(credentials, row.credentials);
        settings::set(settings::PATHS, settings::Value::object());
    }
}

TEST_F(LaunchTest, FailuresBecomeConnectErrorsWithTheirTexts) {
    struct Case {
        const char* kind;
        std::string address;
        Installed installed;
        std::string message;
        // A refusal of the connection's values, shown without the hint on the program path.
        bool refusal;
        std::string user = "admin";
        std::string password = "pw";
    };
    const std::string bad = "Ungültiges Zeichen in Adresse oder Benutzername: ";
    const std::string dash =
        "Adresse oder Benutzername darf nicht mit einem Bindestrich („-“) beginnen.";
    const std::string slash =
        "Adresse oder Benutzername darf nicht mit einem Schrägstrich („/“) beginnen.";
    const std::string rdp = "Ungültige RDP-Adresse: ";
    const std::string web = "Nur http- und https-Adressen können geöffnet werden.";
    const std::string too_long =
        "Adresse, Benutzername oder Passwort sind zu lang: die Befehlszeile hätte ";
    // The same rows on both systems, each with its own programs: the RDP client, ssh in a
    // terminal (Windows Terminal, the desktop's default one), ssh in a console (cmd, xterm).
    const bool on_windows = platform::running_system() == platform::System::windows;
    const Installed opener{.opener = true};
    const Installed windows = on_windows ? Installed{.on_path = {"cmdkey"}, .system = {"mstsc"}}
                                         : Installed{.on_path = {"xfreerdp3"}};
    const Installed terminal = on_windows ? Installed{.on_path = {"wt"}, .system = {"cmd"}}
                                          : Installed{.on_path = {"x-terminal-emulator", "ssh"}};
    const Installed console =
        on_windows ? Installed{.system = {"cmd"}} : Installed{.on_path = {"xterm", "ssh"}};
    const Case cases[] = {
        {"telnet",
         "srv01",
         {.opener = true, .system = {"mstsc", "cmd"}},
         "Unbekannter Verbindungstyp: telnet",
         false},
        {"ssh", "a&b", console, bad + "&", true},
        // Nothing but an ID or host[:port] reaches the URI handler.
        {"anydesk", "123 456&x=1", opener, bad + "&", true},
        {"teamviewer", "123\t456", opener, bad + "Tabulator", true},
        {"teamviewer", "123\"&x", opener, bad + "\"", true},
        {"vnc", "srv01 -x", opener, bad + "Leerzeichen", true},
        {"vnc", "srv01/?x=1", opener, bad + "/", true},
        // The browser gets web addresses only, never a file or a program.
        {"web", "file:///C:/Users/Public/payload.exe", opener, web, true},
        {"web", "file:///C:/Users/Public/run.bat", opener, web, true},
        {"web", "C://Users/Public/payload.exe", opener, web, true},
        // Look-alikes, control characters and NUL never reach a command line.
        {"anydesk", "－－plain", {.custom_program = "AnyDesk.exe"}, bad + "－ (U+FF0D)", true},
        {"rustdesk", "－－server", {.custom_program = "rustdesk.exe"}, bad + "－ (U+FF0D)", true},
        {"vnc",
         "srv01＂ -listen ＂",
         {.custom_program = "vncviewer.exe"},
         bad + "＂ (U+FF02)",
         true},
        {"vnc",
         "srv01\u3000-listen",
         {.custom_program = "vncviewer.exe"},
         bad + "\u3000 (U+3000)",
         true},
        {"teamviewer",
         "123\t--Password\tx",
         {.custom_program = "TeamViewer.exe"},
         bad + "Tabulator",
         true},
        {"teamviewer",
         std::string("123\0 --x", 8),
         {.custom_program = "TeamViewer.exe"},
         bad + "Steuerzeichen",
         true},
        {"hoptodesk",
         "123",
         {.custom_program = "hoptodesk.exe"},
         "Das Passwort enthält ein Steuerzeichen und kann dem Programm nicht übergeben werden.",
         true,
         "admin",
         std::string("pw\0 --x", 7)},
        // A leading "/" is an option to many Windows programs, as a leading "-" is.
        {"anydesk", "/install", {.custom_program = "AnyDesk.exe"}, slash, true},
        {"vnc", "/listen", {.custom_program = "vncviewer.exe"}, slash, true},
        {"anydesk", "-x", {.custom_program = "AnyDesk.exe"}, dash, true},
        {"ssh", "-oProxyCommand=x", terminal, dash, true},
        // The Remote Desktop client gets a host, an address and a port; no credential is
        // written for anything else.
        {"rdp", "srv01\" /admin \"x", windows, bad + "\"", true},
        {"rdp", "srv01 /admin", windows, bad + "Leerzeichen", true},
        {"rdp", ":3389", windows, rdp, true},
        {"rdp", "*", windows, bad + "*", true},
        // Windows Terminal takes what cmd takes.
        {"ssh", "a&b", terminal, bad + "&", true},
        {"ssh", "srv01|x", terminal, bad + "|", true},
        {"ssh", "$(x)", terminal, bad + "$", true},
        {"ssh", "srv01:22", console, bad + "`", true, "`x`"},
        {"teamviewer",
         std::string(40000, '1'),
         {.custom_program = "TeamViewer.exe"},
         too_long,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.address.substr(0, 40));
        credentials.clear();
        Recorders recorders;
        install(recorders, c.kind, c.installed);
        try {
            connectors::connect(c.kind, c.address, c.user, c.password);
            ADD_FAILURE() << "no error";
        } catch (const connectors::ConnectError& error) {
            const std::string what = error.what();
            EXPECT_EQ(what.substr(0, c.message.size()), c.message);
            EXPECT_EQ(dynamic_cast<const connectors::RefusedInput*>(&error) != nullptr, c.refusal);
        }
        EXPECT_EQ(recorders.once_settled(), std::vector<Record>{});
        if (c.refusal) {
            EXPECT_EQ(credentials, std::vector<Credential>{});
        }
        settings::set(settings::PATHS, settings::Value::object());
    }
}

TEST_F(LaunchTest, AMissingProgramIsNamedWithThePlacesSearched) {
    if (platform::running_system() != platform::System::windows) {
        GTEST_SKIP() << "The Windows programs; posix_launch_test has the POSIX ones.";
    }
    // The relative paths under each of the three bases in turn, as listed in the message.
    const auto under_bases = [](std::initializer_list<const char*> relatives) {
        std::string places;
        for (int base = 0; base < 3; ++base) {
            for (const char* relative : relatives) {
                places += "\n• " +
                          platform::path_to_utf8(
                              (empty_base() / platform::path_from_utf8(relative)).make_preferred());
            }
        }
        return places;
    };
    const std::string gone = platform::path_to_utf8(data().root() / "weg" / "hoptodesk.exe");
    // A program of the system: by its path on Windows, elsewhere by its name on PATH.
    const auto system_missing = [](const char* name) {
        const std::string program = platform::system_program(name);
        const auto path = platform::path_from_utf8(program);
        return "Das Programm „" + platform::path_to_utf8(path.filename()) +
               "“ wurde nicht gefunden.\n" +
               (path.has_parent_path()
                    ? "Gesucht:\n• " + program
                    : std::string("Gesucht: in den Ordnern des Suchpfads (PATH)"));
    };
    struct Case {
        const char* kind;
        Installed installed;
        // The stored path, as Explorer copies it.
        std::string stored;
        std::string message;
        std::string program;
        // Whether the system's own words end the message.
        bool system_words;
    };
    const Case cases[] = {
        {"rustdesk",
         {.opener = true},
         "",
         "RustDesk wurde nicht gefunden.\nGesucht:" + under_bases({"RustDesk/rustdesk.exe"}),
         "RustDesk",
         false},
        {"hoptodesk",
         {.opener = true},
         "\"" + gone + "\" ",
         "HopToDesk wurde nicht gefunden.\nGesucht:\n• " + gone +
             " (in den Einstellungen hinterlegt)" +
             under_bases({"HopToDesk/hoptodesk.exe", "Programs/HopToDesk/hoptodesk.exe"}),
         "HopToDesk",
         false},
        {"anydesk",
         {},
         "",
         "AnyDesk wurde nicht gefunden, und für „anydesk:“-Links ist kein Programm "
         "eingetragen.\nGesucht:" +
             under_bases({"AnyDesk/AnyDesk.exe", "AnyDesk-ad_msi/AnyDesk.exe"}),
         "Link anydesk:",
         true},
        {"vnc",
         {},
         "",
         "VNC wurde nicht gefunden, und für „vnc:“-Links ist kein Programm eingetragen.\nGesucht:" +
             under_bases({"RealVNC/VNC Viewer/vncviewer.exe", "TigerVNC/vncviewer.exe",
                          "TightVNC/tvnviewer.exe", "uvnc bvba/UltraVNC/vncviewer.exe"}),
         "Link vnc:",
         true},
        {"rdp",
         {.on_path = {"cmdkey"}},
         "",
         system_missing("mstsc"),
         platform::system_program("mstsc"),
         true},
        {"ssh", {}, "", system_missing("cmd"), platform::system_program("cmd"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Recorders recorders;
        // What is missing stays missing while the case runs.
        recorders.hold_shared_places();
        if (system_brings_program_of(c.kind)) {
            continue;
        }
        install(recorders, c.kind, c.installed);
        if (!c.stored.empty()) {
            settings::set(settings::PATHS, {{c.kind, c.stored}});
        }
        try {
            connectors::connect(c.kind, "1", "admin", "geheim");
            ADD_FAILURE() << "no error";
        } catch (const connectors::ProgramNotFound& error) {
            const std::string what = error.what();
            EXPECT_EQ(what.substr(0, c.message.size()), c.message);
            EXPECT_EQ(error.program(), c.program);
            // The system's words for a missing file or path: Wine's shell takes the URI
            // without handler "vnc://1" for a path.
            const std::string rest = what.substr(std::min(c.message.size(), what.size()));
            if (c.system_words) {
                EXPECT_TRUE(rest.starts_with("\n\nMeldung des Systems: [WinError 2] ") ||
                            rest.starts_with("\n\nMeldung des Systems: [WinError 3] "))
                    << rest;
            } else {
                EXPECT_EQ(rest, "");
            }
            EXPECT_EQ(what.find("geheim"), std::string::npos);
        }
        EXPECT_EQ(recorders.once_settled(), std::vector<Record>{});
        settings::set(settings::PATHS, settings::Value::object());
    }
}

TEST_F(LaunchTest, OtherSystemErrorsPassUnchanged) {
    Recorders recorders;
    // Something exists at the custom path, but it cannot be run.
    const auto not_executable = recorders.root() / "vncviewer.exe";
    testing_support::write_file(not_executable, "no program");
    settings::set(settings::PATHS, {{"vnc", platform::path_to_utf8(not_executable)}});
    try {
        connectors::connect("vnc", "srv01");
        ADD_FAILURE() << "no error";
    } catch (const platform::OsError& error) {
        const auto* failed = dynamic_cast<const connectors::StartFailed*>(&error);
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->program(), platform::path_to_utf8(not_executable));
        // Access denied where a program must be marked as one; no valid program on Windows.
        EXPECT_TRUE(error.code() == 5U || error.code() == 193U) << error.code();
        EXPECT_EQ(
            std::string(error.what()).rfind("[WinError " + std::to_string(error.code()) + "] ", 0),
            0U);
    }
}

TEST_F(LaunchTest, FailedCredentialWriteStillStartsTheClient) {
    if (platform::running_system() != platform::System::windows) {
        GTEST_SKIP() << "The Windows programs; posix_launch_test has the POSIX ones.";
    }
    platform::set_credential_observer(
        [](platform::CredentialChange, const std::string&, const std::string&, const std::string&) {
            throw platform::OsError(1312, "[WinError 1312] no log-on session");
        });
    Recorders recorders;
    ASSERT_TRUE(recorders.install_system_program("mstsc"));
    connectors::connect("rdp", "srv01", "admin", "pw");
    EXPECT_EQ(recorders.wait_for(1), (std::vector<Record>{{"mstsc", {"/v:srv01"}, ""}}));
}

TEST_F(LaunchTest, TheCredentialOfAnRdpConnectionIsForgottenByItsHost) {
    struct Case {
        const char* kind;
        const char* address;
        std::vector<Credential> deleted;
    };
    const Case cases[] = {
        {"rdp", " srv01:3390 ", {{"TERMSRV/srv01", "", ""}}},
        {"rdp", "fe80::1", {{"TERMSRV/fe80::1", "", ""}}},
        {"rdp", ":3389", {}},
        {"rdp", "*", {}},
        {"anydesk", "srv01", {}},
        {"ssh", "srv01", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.address);
        deleted.clear();
        connectors::forget_credential(c.kind, c.address);
        EXPECT_EQ(deleted, c.deleted);
    }
}

} // namespace
