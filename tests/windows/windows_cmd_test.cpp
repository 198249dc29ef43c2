// The real cmd.exe, started as the SSH launcher starts it when there is no Windows Terminal:
// each hostile host or user name is either refused or reaches ssh literally, and none starts
// a second command. A Windows Terminal that is a batch file runs through cmd as well.
#include "core/connectors/connectors.h"
#include "core/connectors/ssh_command.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::Record;
using testing_support::Recorders;

namespace {

using Calls = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The programs that ran with their arguments; their input is cmd's, which they share.
Calls calls(const std::vector<Record>& records) {
    Calls result;
    for (const auto& record : records) {
        result.emplace_back(record.program, record.args);
    }
    return result;
}

// Runs the launcher's command; cmd /k reads further commands from its input, whose end ends
// it. A program named "second" stands ready for an injected command.
void run_in_cmd(connectors::Command command) {
    command.options.input = "exit\r\n";
    command.options.wait = true;
    platform::spawn(command.program, command.args, command.options);
}

TEST(WindowsCmdTest, TheCheckSeesAnInjectedSecondCommand) {
    Recorders recorders;
    recorders.install("ssh");
    recorders.install("second");
    connectors::Command unchecked{platform::system_program("cmd"), {"/k", "ssh", "a&second"}, {}};
    unchecked.options.new_console = true;
    run_in_cmd(unchecked);
    EXPECT_EQ(calls(recorders.wait_for(2)), (Calls{{"second", {}}, {"ssh", {"a"}}}));
}

TEST(WindowsCmdTest, TerminalFoundAsBatchFileIsStartedByItsPath) {
    Recorders recorders;
    recorders.install_at(recorders.root() / "terminal" / "wt.exe");
    testing_support::write_file(recorders.bin() / "wt.cmd",
                                "@\"%~dp0..\\terminal\\wt.exe\" %*\r\n");
    connectors::connect("ssh", "srv01:2222", "admin");
    EXPECT_EQ(calls(recorders.wait_for(1)),
              (Calls{{"wt", {"new-tab", "--title", "srv01", "ssh", "admin@srv01", "-p", "2222"}}}));
}

TEST(WindowsCmdTest, PlainNamesPassAndHostileOnesArePassedLiterallyOrRefused) {
    struct Case {
        std::string address;
        std::string user;
        // What ssh gets for a plain name; nothing for a hostile one.
        std::optional<std::vector<std::string>> passes;
    };
    const Case cases[] = {
        {"srv01.example.com:2222", "admin", {{"admin@srv01.example.com", "-p", "2222"}}},
        {"fe80::1", "CORP\\admin", {{"CORP\\admin@fe80::1"}}},
        {"fe80::1", "", {{"fe80::1"}}},
        {"srv-01", "web_01", {{"web_01@srv-01"}}},
        {"srv-01", "web_01$", {}},
        {"srv01", "`second`", {}},
        {"srv01", "$(second)", {}},
        {"srv01", "'x'", {}},
        {"srv01", "a&second", {}},
        {"srv01&second", "", {}},
        {"srv01", "a|second", {}},
        {"srv01", "a^&second", {}},
        {"srv01", "a>x.txt", {}},
        {"srv01", "a<x.txt", {}},
        {"srv01", "(second)", {}},
        {"srv01", "%PATH%", {}},
        {"%COMSPEC%", "", {}},
        {"srv01", "!x!", {}},
        {"srv01", "a\"&second&\"", {}},
        {"srv01\"", "\"&second", {}},
        {"srv01", "a\r\nsecond", {}},
        {"srv01\nsecond", "", {}},
        {"srv01", "a;second", {}},
        {"srv01", "a,b=c", {}},
        {"srv01", "a b", {}},
        {"-oProxyCommand=second", "", {}},
        {"srv01", "-oProxyCommand=second", {}},
        {"ev@il", "admin", {}},
        // Look-alikes, NUL and a leading "/" never reach ssh either.
        {"srv01", "－oProxyCommand=second", {}},
        {"srv01＂&second&＂", "", {}},
        {std::string("srv01\0&second", 13), "", {}},
        {"/srv01", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user + "@" + c.address);
        Recorders recorders;
        // ssh reads its ANSI command line, as programs with a narrow main do.
        recorders.install("ssh", testing_support::Reads::ansi_command_line);
        recorders.install("second");
        connectors::Command command;
        try {
            command = connectors::ssh_command(c.address, c.user, /*terminal=*/std::nullopt);
        } catch (const connectors::ConnectError& error) {
            EXPECT_FALSE(c.passes) << "refused: " << error.what();
            EXPECT_EQ(std::string(error.what()).rfind("Adresse oder Benutzername", 0) == 0 ||
                          std::string(error.what()).rfind("Ungültiges Zeichen", 0) == 0,
                      true)
                << error.what();
            continue;
        }
        ASSERT_EQ(command.program, platform::system_program("cmd"));
        EXPECT_TRUE(command.options.new_console);
        std::vector<std::string> expected(command.args.begin() + 2, command.args.end());
        run_in_cmd(command);
        EXPECT_EQ(calls(recorders.wait_for(1)), (Calls{{"ssh", expected}}));
        if (c.passes) {
            EXPECT_EQ(expected, *c.passes);
        }
        const auto [host, port] = connectors::_split_host(c.address);
        EXPECT_EQ(expected[0], c.user.empty() ? host : c.user + "@" + host);
    }
}

} // namespace
