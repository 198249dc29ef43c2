// CreateProcessW with the command line built by the C runtime's quoting rules, the standard
// input pipe, waiting, and the errors of a failed start.
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::Record;
using testing_support::Recorders;

namespace {

TEST(WindowsSpawnTest, HostileArgumentsReachTheProgramUnchanged) {
    Recorders recorders;
    const auto program = recorders.install_at(recorders.root() / "with blank" / "echo.exe");
    const std::vector<std::string> args{"plain",
                                        "with blank",
                                        "",
                                        "\"",
                                        "\"\"",
                                        "quote\"inside",
                                        "\\\"",
                                        "trailing backslash\\",
                                        "trailing\\\\",
                                        "C:\\Program Files\\",
                                        "a\\\\\\\"b c",
                                        "tab\there",
                                        "line\nbreak",
                                        "ümlaut ß € 漢字",
                                        "%PATH% !x! ^&|<>()",
                                        "-oProxyCommand=x"};
    platform::spawn(platform::path_to_utf8(program), args);
    EXPECT_EQ(recorders.wait_for(1), (std::vector<Record>{{"echo", args, ""}}));
}

TEST(WindowsSpawnTest, InputPipeIsWrittenAndClosed) {
    Recorders recorders;
    recorders.install("reader");
    platform::SpawnOptions options;
    options.input = std::string("geheim wört\n\0\r\n", 16);
    platform::spawn("reader", {}, options);
    EXPECT_EQ(recorders.wait_for(1), (std::vector<Record>{{"reader", {}, *options.input}}));
}

TEST(WindowsSpawnTest, WaitingCapturesOutputAndExitCode) {
    platform::SpawnOptions options;
    options.wait = true;
    options.no_window = true;
    const auto result = platform::spawn("cmd", {"/c", "echo out& echo err 1>&2& exit 3"}, options);
    EXPECT_EQ(result.output, "out\r\nerr \r\n");
    EXPECT_EQ(result.exit_code, 3U);
}

TEST(WindowsSpawnTest, MissingProgramGivesCodeTwoWithTheSystemMessage) {
    try {
        platform::spawn("wartorium-no-such-program", {});
        ADD_FAILURE() << "started";
    } catch (const platform::OsError& error) {
        EXPECT_EQ(error.code(), 2U);
        EXPECT_TRUE(error.is_file_not_found());
        const std::string text = error.what();
        EXPECT_EQ(text.rfind("[WinError 2] ", 0), 0U) << text;
        EXPECT_GT(text.size(), 13U);
        EXPECT_NE(text.back(), '\n');
        EXPECT_NE(text.back(), '.');
    }
}

TEST(WindowsSpawnTest, BatchFileIsRefusedWhenCmdWouldReadAnArgument) {
    Recorders recorders;
    const auto batch = recorders.bin() / "viewer.bat";
    testing_support::write_file(batch, "@echo started> \"%~dp0started.txt\"\r\n");
    for (const std::string arg : {"a&echo x", "%PATH%", "!x!", "a\"b", "a\nb"}) {
        try {
            platform::spawn(platform::path_to_utf8(batch), {arg});
            ADD_FAILURE() << arg << " started";
        } catch (const platform::OsError& error) {
            EXPECT_EQ(error.code(), 160U) << arg;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(recorders.bin() / "started.txt"));
}

TEST(WindowsFindOnPathTest, FoldersOfPathWithTheExecutableExtensions) {
    Recorders recorders;
    const auto wt = recorders.install("wt");
    std::filesystem::create_directories(recorders.bin() / "folder.exe");
    const auto later = recorders.root() / "later dir";
    const auto script = later / "tool.cmd";
    std::filesystem::create_directories(later);
    testing_support::write_file(script, "@echo off\r\n");
    testing_support::set_env("PATH", platform::path_to_utf8(recorders.bin()) + ";;\"" +
                                         platform::path_to_utf8(later) + "\"");

    EXPECT_EQ(platform::find_on_path("wt"), wt);
    EXPECT_EQ(platform::find_on_path("WT.EXE"), recorders.bin() / "WT.EXE");
    EXPECT_EQ(platform::find_on_path("tool"), script);
    EXPECT_EQ(platform::find_on_path("folder"), std::nullopt);
    EXPECT_EQ(platform::find_on_path("absent"), std::nullopt);
}

} // namespace
