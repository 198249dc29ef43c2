// Starting programs, finding them on PATH and handing targets to the desktop's opener.
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::Record;
using testing_support::Recorders;

namespace {

TEST(SpawnTest, EveryArgumentArrivesUnchanged) {
    Recorders recorders;
    const auto program = recorders.install("echo");
    const std::vector<std::string> args{
        "plain",    "with blank",       "",           "quote\"inside", "trailing backslash\\",
        "\\\\\"\\", "tab\tline\nbreak", "ümlaut ß €", "-leading",      "%PATH%",
        "a&b|c;d"};
    platform::spawn(platform::path_to_utf8(program), args);
    EXPECT_EQ(recorders.wait_for(1), (std::vector<Record>{{"echo", args, ""}}));
}

TEST(SpawnTest, InputIsWrittenWholeAndClosed) {
    Recorders recorders;
    recorders.install("reader");
    platform::SpawnOptions options;
    options.input = std::string("pass wört\n\0\r\n", 14);
    platform::spawn("reader", {}, options);
    platform::spawn("reader", {"no input"});
    EXPECT_EQ(recorders.wait_for(2),
              (std::vector<Record>{{"reader", {}, *options.input}, {"reader", {"no input"}, ""}}));
}

TEST(SpawnTest, WaitingCapturesOutputAndExitCode) {
    platform::SpawnOptions options;
    options.wait = true;
    options.input = "in";
    const auto result = platform::spawn(
        "/bin/sh", {"-c", "cat; printf ' out'; printf ' err' >&2; exit 3"}, options);
    EXPECT_EQ(result.output, "in out err");
    EXPECT_EQ(result.exit_code, 3U);
}

TEST(SpawnTest, FailuresCarryTheWindowsCodeAndTheSystemText) {
    testing_support::TempDataDir temp;
    const auto not_executable = temp.root() / "data.txt";
    testing_support::write_file(not_executable, "text");
    struct Case {
        std::string program;
        unsigned long code;
        bool not_found;
    };
    const Case cases[] = {
        {"wartorium-no-such-program", 2, true},
        {platform::path_to_utf8(temp.root() / "missing" / "program"), 2, true},
        {platform::path_to_utf8(not_executable / "program"), 3, true},
        {platform::path_to_utf8(not_executable), 5, false},
        {platform::path_to_utf8(temp.root()), 5, false},
    };
    for (const auto& c : cases) {
        try {
            platform::spawn(c.program, {});
            ADD_FAILURE() << c.program << " started";
        } catch (const platform::OsError& error) {
            EXPECT_EQ(error.code(), c.code) << c.program;
            EXPECT_EQ(error.is_file_not_found(), c.not_found) << c.program;
            const std::string prefix = "[WinError " + std::to_string(c.code) + "] ";
            EXPECT_EQ(std::string(error.what()).rfind(prefix, 0), 0U) << error.what();
            EXPECT_GT(std::string(error.what()).size(), prefix.size());
        }
    }
}

TEST(OsErrorTest, FileNotFoundCodes) {
    for (unsigned long code : {2, 3, 15, 18, 53, 67, 161, 206}) {
        EXPECT_TRUE(platform::OsError(code, "x").is_file_not_found()) << code;
    }
    for (unsigned long code : {0, 1, 4, 5, 13, 109, 1155}) {
        EXPECT_FALSE(platform::OsError(code, "x").is_file_not_found()) << code;
    }
}

TEST(FindOnPathTest, OnlyRunnableFilesOnPathAreFound) {
    Recorders recorders;
    const auto found = recorders.install("wt");
    testing_support::write_file(recorders.bin() / "plain", "not runnable");
    std::filesystem::create_directories(recorders.bin() / "folder");
    const auto later = recorders.root() / "later";
    recorders.install_at(later / "late");
    testing_support::set_env("PATH", ":" + platform::path_to_utf8(recorders.bin()) +
                                         "::" + platform::path_to_utf8(later));

    EXPECT_EQ(platform::find_on_path("wt"), found);
    EXPECT_EQ(platform::find_on_path("late"), later / "late");
    EXPECT_EQ(platform::find_on_path("plain"), std::nullopt);
    EXPECT_EQ(platform::find_on_path("folder"), std::nullopt);
    EXPECT_EQ(platform::find_on_path("absent"), std::nullopt);
}

TEST(ShellTest, TargetsGoToTheDesktopOpener) {
    Recorders recorders;
    recorders.install("xdg-open");
    platform::shell_open("anydesk:123456789");
    EXPECT_TRUE(platform::open_browser("https://example.com/a b"));
    EXPECT_EQ(recorders.wait_for(2),
              (std::vector<Record>{{"xdg-open", {"anydesk:123456789"}, ""},
                                   {"xdg-open", {"https://example.com/a b"}, ""}}));
}

TEST(ShellTest, WithoutOpenerShellOpenFailsAndTheBrowserReportsIt) {
    Recorders recorders;
    try {
        platform::shell_open("vnc://srv01");
        ADD_FAILURE() << "opened";
    } catch (const platform::OsError& error) {
        EXPECT_TRUE(error.is_file_not_found());
    }
    EXPECT_FALSE(platform::open_browser("https://example.com"));
}

} // namespace
