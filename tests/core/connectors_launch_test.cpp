// The launchers against recording programs: what each kind hands to which program.
#include "core/connectors/connectors.h"
#include "core/connectors/rdp_credential.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::Record;
using testing_support::Recorders;

namespace {

struct Credential {
    std::string target;
    std::string user;
    std::string secret;
    bool operator==(const Credential&) const = default;
};

// Program names on PATH, and at most one program set as the kind's path in the settings.
struct Installed {
    std::vector<std::string> on_path;
    std::string custom_program;
};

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
    static void SetUpTestSuite() {
        // One data folder for the run, since the settings store is the run's; program-files
        // bases that hold nothing, read by the first search.
        static testing_support::TempDataDir data;
        for (const char* base : {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}) {
            testing_support::set_env(base, platform::path_to_utf8(data.root() / "empty"));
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
    const Installed nothing;
    const Installed anydesk{{"xdg-open"}, "AnyDesk.exe"};
    const Installed teamviewer{{"xdg-open"}, "TeamViewer.exe"};
    const Installed rustdesk{{}, "rustdesk.exe"};
    const Installed hoptodesk{{}, "hoptodesk.exe"};
    const Installed vnc{{"xdg-open"}, "vncviewer.exe"};
    const Installed opener{{"xdg-open"}, ""};
    const Installed windows{{"mstsc", "cmdkey"}, ""};
    const Installed terminal{{"wt", "cmd"}, ""};
    const Installed console{{"cmd"}, ""};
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
         {"xdg-open", {"anydesk:123456789"}, ""},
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
         {"xdg-open", {"teamviewer10://control?device=1234567890"}, ""},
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
        {"vnc uri",
         "vnc",
         "  host:5901 ",
         "",
         "",
         opener,
         {"xdg-open", {"vnc://host:5901"}, ""},
         {}},
        {"vnc uri ipv6",
         "vnc",
         "[fe80::1]:5901",
         "",
         "",
         opener,
         {"xdg-open", {"vnc://[fe80::1]:5901"}, ""},
         {}},
        {"web adds https",
         "web",
         " 192.168.1.1 ",
         "",
         "",
         opener,
         {"xdg-open", {"https://192.168.1.1"}, ""},
         {}},
        {"web keeps an http address",
         "web",
         "http://nas:5000/a?b=c://d",
         "",
         "",
         opener,
         {"xdg-open", {"http://nas:5000/a?b=c://d"}, ""},
         {}},
        {"web keeps an https address in capitals",
         "web",
         "HTTPS://Router.example/",
         "",
         "",
         opener,
         {"xdg-open", {"HTTPS://Router.example/"}, ""},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        credentials.clear();
        Recorders recorders;
        install(recorders, row.kind, row.installed);

        connectors::connect(row.kind, row.address, row.user, row.password);

        EXPECT_EQ(recorders.wait_for(1), std::vector<Record>{row.expected});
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
    const std::string not_found = "[WinError 2] ";
    const std::string bad = "Ungültiges Zeichen in Adresse oder Benutzername: ";
    const std::string dash =
        "Adresse oder Benutzername darf nicht mit einem Bindestrich („-“) beginnen.";
    const std::string slash =
        "Adresse oder Benutzername darf nicht mit einem Schrägstrich („/“) beginnen.";
    const std::string rdp = "Ungültige RDP-Adresse: ";
    const std::string web = "Nur http- und https-Adressen können geöffnet werden.";
    const std::string too_long =
        "Adresse, Benutzername oder Passwort sind zu lang: die Befehlszeile hätte ";
    const Installed opener{{"xdg-open"}, ""};
    const Installed windows{{"mstsc", "cmdkey"}, ""};
    const Installed terminal{{"wt", "cmd"}, ""};
    const Case cases[] = {
        {"rustdesk",
         "1",
         {{"xdg-open"}, ""},
         "RustDesk wurde nicht gefunden (Pfad in den Einstellungen hinterlegen).",
         false},
        {"hoptodesk",
         "1",
         {{"xdg-open"}, ""},
         "HopToDesk wurde nicht gefunden (Pfad in den Einstellungen hinterlegen).",
         false},
        {"telnet",
         "srv01",
         {{"xdg-open", "mstsc", "cmd"}, ""},
         "Unbekannter Verbindungstyp: telnet",
         false},
        {"rdp", "srv01", {{"cmdkey"}, ""}, not_found, false},
        {"ssh", "srv01", {{}, ""}, not_found, false},
        {"anydesk", "1", {{}, ""}, not_found, false},
        {"vnc", "srv01", {{}, ""}, not_found, false},
        {"ssh", "a&b", {{"cmd"}, ""}, bad + "&", true},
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
        {"anydesk", "－－plain", {{}, "AnyDesk.exe"}, bad + "－ (U+FF0D)", true},
        {"rustdesk", "－－server", {{}, "rustdesk.exe"}, bad + "－ (U+FF0D)", true},
        {"vnc", "srv01＂ -listen ＂", {{}, "vncviewer.exe"}, bad + "＂ (U+FF02)", true},
        {"vnc", "srv01\u3000-listen", {{}, "vncviewer.exe"}, bad + "\u3000 (U+3000)", true},
        {"teamviewer", "123\t--Password\tx", {{}, "TeamViewer.exe"}, bad + "Tabulator", true},
        {"teamviewer",
         std::string("123\0 --x", 8),
         {{}, "TeamViewer.exe"},
         bad + "Steuerzeichen",
         true},
        {"hoptodesk",
         "123",
         {{}, "hoptodesk.exe"},
         "Das Passwort enthält ein Steuerzeichen und kann dem Programm nicht übergeben werden.",
         true,
         "admin",
         std::string("pw\0 --x", 7)},
        // A leading "/" is an option to many Windows programs, as a leading "-" is.
        {"anydesk", "/install", {{}, "AnyDesk.exe"}, slash, true},
        {"vnc", "/listen", {{}, "vncviewer.exe"}, slash, true},
        {"anydesk", "-x", {{}, "AnyDesk.exe"}, dash, true},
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
        {"ssh", "srv01:22", {{"cmd"}, ""}, bad + "`", true, "`x`"},
        {"teamviewer", std::string(40000, '1'), {{}, "TeamViewer.exe"}, too_long, true},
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
            EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message);
            EXPECT_EQ(dynamic_cast<const connectors::RefusedInput*>(&error) != nullptr, c.refusal);
            if (c.message == not_found) {
                EXPECT_GT(std::string(error.what()).size(), not_found.size());
            }
        }
        EXPECT_EQ(recorders.once_settled(), std::vector<Record>{});
        if (c.refusal) {
            EXPECT_EQ(credentials, std::vector<Credential>{});
        }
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
        EXPECT_EQ(error.code(), 5U);
        EXPECT_EQ(std::string(error.what()).rfind("[WinError 5] ", 0), 0U);
    }
}

TEST_F(LaunchTest, FailedCredentialWriteStillStartsTheClient) {
    platform::set_credential_observer(
        [](platform::CredentialChange, const std::string&, const std::string&, const std::string&) {
            throw platform::OsError(1312, "[WinError 1312] no log-on session");
        });
    Recorders recorders;
    recorders.install("mstsc");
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
