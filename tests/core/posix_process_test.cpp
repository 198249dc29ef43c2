// Starting programs, finding them on PATH and handing targets to the desktop's opener.
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

// The file handed as descriptor 3: only the user's, in the runtime folder while the process
// starts, gone once spawn returns; without a private runtime folder, a private one in the
// temporary folder.
TEST(SpawnTest, ADescriptorFileIsTheUsersAloneAndGoneAfterTheStart) {
    testing_support::TempDataDir temp;
    const auto runtime = temp.root() / "runtime";
    const auto shared = temp.root() / "shared";
    std::filesystem::create_directories(runtime);
    std::filesystem::create_directories(shared);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::filesystem::permissions(shared, std::filesystem::perms::all);
    const auto fallback =
        std::filesystem::temp_directory_path() / ("wartorium-" + std::to_string(::getuid()));
    const std::optional<std::string> saved = platform::env("XDG_RUNTIME_DIR");
    struct Case {
        std::optional<std::filesystem::path> variable;
        std::filesystem::path folder;
    };
    const Case cases[] = {{runtime, runtime}, {shared, fallback}, {std::nullopt, fallback}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable ? c.variable->string() : "unset");
        testing_support::set_env("XDG_RUNTIME_DIR",
                                 c.variable ? std::optional(c.variable->string()) : std::nullopt);
        platform::SpawnOptions options;
        options.wait = true;
        options.descriptor_file = std::string("vnc\0pass\n", 9);
        // The process sees the file's mode, its folder and its bytes through the descriptor.
        const auto result = platform::spawn(
            "/bin/sh",
            {"-c", "stat -L -c %a /dev/fd/3; dirname \"$(readlink /dev/fd/3)\"; cat /dev/fd/3"},
            options);
        EXPECT_EQ(result.output, "600\n" + c.folder.string() + "\n" + *options.descriptor_file);
        EXPECT_EQ(std::filesystem::status(c.folder).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
        // The test's own runtime folder: the shared fallback may hold other runs' files.
        if (c.folder == runtime) {
            EXPECT_TRUE(std::filesystem::is_empty(runtime));
        }
    }
    testing_support::set_env("XDG_RUNTIME_DIR", saved);
}

} // namespace
