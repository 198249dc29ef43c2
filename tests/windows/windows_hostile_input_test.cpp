// Hostile IDs, addresses and program paths, as an imported file or a taken-over database can
// bring them, against recording programs that read their ANSI command line as many Windows
// programs do: each is refused before anything starts, and plain values arrive exactly. Next to
// them the controls that show what would have arrived unchecked.
#include "core/connectors/connectors.h"
#include "core/connectors/ssh_command.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <utility>

using testing_support::Reads;
using testing_support::Record;
using testing_support::Recorders;

namespace {

class HostileInputTest : public ::testing::Test {
protected:
    // The settings store stays with the data folder of its first use: the run's.
    static void SetUpTestSuite() { static testing_support::TempDataDir data; }
    void TearDown() override { settings::set(settings::PATHS, settings::Value::object()); }
};

// The programs of the kinds, all reading their ANSI command line: set as the kinds' program
// paths, and mstsc in the system folder, since Wine has none.
class AnsiPrograms {
public:
    explicit AnsiPrograms(Recorders& recorders) {
        EXPECT_TRUE(recorders.install_system_program("mstsc", Reads::ansi_command_line));
        settings::Value paths = settings::Value::object();
        const std::pair<const char*, const char*> programs[] = {{"anydesk", "AnyDesk.exe"},
                                                                {"teamviewer", "TeamViewer.exe"},
                                                                {"rustdesk", "rustdesk.exe"},
                                                                {"hoptodesk", "hoptodesk.exe"},
                                                                {"vnc", "vncviewer.exe"}};
        for (const auto& [kind, file] : programs) {
            const auto path = recorders.install_at(recorders.root() / "Program Files" / kind / file,
                                                   Reads::ansi_command_line);
            paths[kind] = platform::path_to_utf8(path);
        }
        settings::set(settings::PATHS, paths);
    }
};

TEST_F(HostileInputTest, PlainValuesArriveExactlyAtAProgramThatReadsItsAnsiCommandLine) {
    struct Row {
        const char* kind;
        std::string address;
        const char* password;
        Record expected;
    };
    const Row rows[] = {
        {"anydesk", "123 456 789", "", {"AnyDesk", {"123456789"}, ""}},
        {"anydesk",
         "123 456 789",
         "geheim wört",
         {"AnyDesk", {"123456789", "--with-password"}, "geheim wört\n"}},
        {"teamviewer",
         "1 234 567 890",
         "pw 1 ä \"x\"",
         {"TeamViewer", {"-i", "1234567890", "--Password", "pw 1 ä \"x\""}, ""}},
        {"teamviewer",
         std::string(32000, '1'),
         "",
         {"TeamViewer", {"-i", std::string(32000, '1')}, ""}},
        {"rustdesk",
         "123456789",
         "p\\\"w\\",
         {"rustdesk", {"--connect", "123456789", "--password", "p\\\"w\\"}, ""}},
        {"hoptodesk", "123 456 789", "", {"hoptodesk", {"--connect", "123456789"}, ""}},
        {"vnc", "  host:5901 ", "", {"vncviewer", {"host:5901"}, ""}},
        {"vnc", "srv01 -listen x", "", {"vncviewer", {"srv01 -listen x"}, ""}},
        {"rdp", " srv01:3390 ", "", {"mstsc", {"/v:srv01:3390"}, ""}},
        {"rdp", "[fe80::1]:3389", "", {"mstsc", {"/v:[fe80::1]:3389"}, ""}},
        {"rdp", "10.0.0.5", "", {"mstsc", {"/v:10.0.0.5"}, ""}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " " + row.address.substr(0, 40));
        Recorders recorders;
        const AnsiPrograms programs(recorders);
        connectors::connect(row.kind, row.address, "", row.password);
        EXPECT_EQ(recorders.wait_for(1), std::vector<Record>{row.expected});
    }
}

TEST_F(HostileInputTest, HostileValuesAreRefusedBeforeAnythingStarts) {
    const std::pair<const char*, std::string> rows[] = {
        // Look-alikes that the code page maps to "-", a quote and a blank.
        {"anydesk", "－－plain"},
        {"rustdesk", "－－server"},
        {"hoptodesk", "１２３\u3000－－password\u3000x"},
        {"vnc", "srv01＂ -listen ＂"},
        {"vnc", "srv01\u3000-listen"},
        // Control characters, NUL among them, which would split or cut the arguments.
        {"teamviewer", "123\t--Password\tx"},
        {"teamviewer", std::string("123\0 --Password x", 18)},
        {"vnc", "srv01\r\n-listen"},
        // A leading "/" is an option to many Windows programs.
        {"anydesk", "/install"},
        {"vnc", "/listen"},
        {"teamviewer", "-i"},
        // Anything but a host, an IPv4 or IPv6 address and a port for the Remote Desktop client.
        {"rdp", "srv01\" /admin \"x"},
        {"rdp", "srv01 /admin"},
        {"rdp", "srv01＂ /admin"},
        {"rdp", ":3389"},
        {"rdp", "*"},
        // A command line that Windows would cut.
        {"teamviewer", std::string(40000, '1')},
        {"anydesk", std::string(32767, '1')},
    };
    std::vector<std::string> credentials;
    platform::set_credential_observer([&](platform::CredentialChange, const std::string& target,
                                          const std::string&,
                                          const std::string&) { credentials.push_back(target); });
    for (const auto& [kind, address] : rows) {
        SCOPED_TRACE(std::string(kind) + " " + address.substr(0, 40));
        Recorders recorders;
        const AnsiPrograms programs(recorders);
        EXPECT_THROW(connectors::connect(kind, address, "admin", "pw"), connectors::RefusedInput);
        EXPECT_EQ(recorders.once_settled(), std::vector<Record>{});
    }
    platform::set_credential_observer(nullptr);
    EXPECT_EQ(credentials, std::vector<std::string>{});
}

TEST_F(HostileInputTest, UncheckedTheLookAlikesWouldHaveArrivedAsOptionsAndQuotes) {
    struct Row {
        std::string arg;
        std::vector<std::string> arrives;
    };
    const Row rows[] = {
        {"－－plain", {"--plain"}},
        {"srv01＂ -listen ＂", {"srv01", "-listen", ""}},
        {"x\u3000--server", {"x", "--server"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arg);
        Recorders recorders;
        const auto program = recorders.install("viewer", Reads::ansi_command_line);
        platform::spawn(platform::path_to_utf8(program), {row.arg});
        EXPECT_EQ(recorders.wait_for(1), (std::vector<Record>{{"viewer", row.arrives, ""}}));
    }
}

TEST_F(HostileInputTest, ArgumentsThatWouldBeCutAreRefusedByTheSpawnItself) {
    Recorders recorders;
    const auto program = recorders.install("viewer", Reads::ansi_command_line);
    const std::vector<std::string> rows[] = {
        {std::string("123\0 --x", 8), "--Password", "pw"},
        {"-i", std::string(32767, '1')},
    };
    for (const auto& args : rows) {
        try {
            platform::spawn(platform::path_to_utf8(program), args);
            ADD_FAILURE() << "started";
        } catch (const platform::OsError& error) {
            EXPECT_EQ(error.code(), 160U);
        }
    }
    EXPECT_EQ(recorders.once_settled(), std::vector<Record>{});
}

TEST_F(HostileInputTest, ABatchFileIsKnownWhateverDotsAndBlanksWindowsDrops) {
    Recorders recorders;
    recorders.install("second");
    recorders.install("batch_ran");
    for (const char* name : {"viewer.bat", "viewer.cmd"}) {
        testing_support::write_file(recorders.bin() / name, "@\"%~dp0batch_ran.exe\" %*\r\n");
    }
    const std::string bin = platform::path_to_utf8(recorders.bin()) + "\\";
    const std::string names[] = {"viewer.bat.",  "viewer.bat ", "viewer.bat. .",
                                 "VIEWER.BAT..", "viewer.cmd.", "Viewer.Cmd "};
    for (const auto& name : names) {
        SCOPED_TRACE("[" + name + "]");
        try {
            platform::spawn(bin + name, {"x\"&second&\""});
            ADD_FAILURE() << "started";
        } catch (const platform::OsError& error) {
            EXPECT_EQ(error.code(), 160U);
        }
    }
    EXPECT_EQ(recorders.once_settled(), std::vector<Record>{});

    // Windows runs the batch file by such a name, through cmd.
    platform::SpawnOptions wait;
    wait.wait = true;
    platform::spawn(bin + "viewer.bat. ", {"plain"}, wait);
    EXPECT_EQ(recorders.once_settled(), (std::vector<Record>{{"batch_ran", {"plain"}, ""}}));
}

// The shell runs what a file:// address or a program path names; the web kind opens web
// addresses only.
TEST_F(HostileInputTest, TheWebKindStartsNoProgram) {
    Recorders recorders;
    const auto payload = recorders.install("payload");
    const auto batch = recorders.bin() / "run.bat";
    testing_support::write_file(batch, "@\"%~dp0payload.exe\" batch\r\n");
    const auto url_path = [](const std::filesystem::path& file) {
        return platform::path_to_utf8(std::filesystem::path(file.generic_wstring()));
    };
    const std::string addresses[] = {
        "file:///" + url_path(payload),
        "FILE:///" + url_path(batch),
        // Holding "://", it got no https:// in front: C://… names a program.
        url_path(payload).substr(0, 2) + "/" + url_path(payload).substr(2),
        " file:///" + url_path(payload) + " ",
    };
    for (const auto& address : addresses) {
        SCOPED_TRACE(address);
        EXPECT_THROW(connectors::connect("web", address), connectors::RefusedInput);
    }
    EXPECT_EQ(recorders.once_settled(), std::vector<Record>{});

    // Control: handed to the shell, the file:// address runs the program.
    platform::open_browser(addresses[0]);
    auto records = recorders.wait_for(2);
    std::erase(records, Record{"last", {}, ""});
    EXPECT_EQ(records, (std::vector<Record>{{"payload", {}, ""}}));
}

// The current folder for the time of a test.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder)
        : saved_(std::filesystem::current_path()) {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(saved_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path saved_;
};

// Programs of Windows planted in the current folder, which a bare name would find first, are
// never started.
TEST_F(HostileInputTest, SystemProgramsComeFromTheSystemFolderOnly) {
    Recorders recorders;
    const auto planted = recorders.root() / "current";
    for (const char* name : {"cmd.exe", "mstsc.exe"}) {
        recorders.install_at(planted / name);
    }
    recorders.install("ssh");
    const CurrentFolder current(planted);

    // Wine has no mstsc, so none starts at all; no other test program puts one there meanwhile.
    recorders.hold_shared_places();
    ASSERT_FALSE(testing_support::system_brings("mstsc"));
    EXPECT_THROW(connectors::connect("rdp", "srv01"), connectors::ConnectError);
    // cmd runs ssh; its input, which ends it, is shared with ssh and not compared.
    auto command = connectors::ssh_command("srv01", "admin", std::nullopt);
    command.options.input = "exit\r\n";
    command.options.wait = true;
    platform::spawn(command.program, command.args, command.options);
    auto records = recorders.once_settled();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].program, "ssh");
    EXPECT_EQ(records[0].args, std::vector<std::string>{"admin@srv01"});

    // Control: by bare name the planted program is the one that starts.
    platform::SpawnOptions wait;
    wait.wait = true;
    platform::spawn("mstsc", {"/v:srv01"}, wait);
    records = recorders.once_settled();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0], (Record{"mstsc", {"/v:srv01"}, ""}));
}

} // namespace
