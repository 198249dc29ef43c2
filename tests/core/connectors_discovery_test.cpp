// Where the programs are looked for, and the two address helpers.
#include "core/connectors/connectors.h"
#include "core/connectors/discovery.h"
#include "core/connectors/program_path.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::set_env;
using testing_support::write_file;

namespace {

class DiscoveryTest : public ::testing::Test {
protected:
    static testing_support::TempDataDir& data() {
        static testing_support::TempDataDir instance;
        return instance;
    }
    static void SetUpTestSuite() { data(); }
    void SetUp() override { settings::set(settings::PATHS, settings::Value::object()); }

    std::filesystem::path base(const std::string& name) const { return data().root() / name; }
    // Creates a file at base/relative, relative written with backslashes.
    void put(const std::string& base_name, std::string relative) const {
        for (auto& c : relative) {
            c = c == '\\' ? '/' : c;
        }
        const auto file = base(base_name) / platform::path_from_utf8(relative);
        std::filesystem::create_directories(file.parent_path());
        write_file(file, "");
    }
    // The native text of base/relative, relative written with slashes.
    std::string text(const std::string& base_name, const std::string& relative) const {
        return platform::path_to_utf8(
            (base(base_name) / platform::path_from_utf8(relative)).make_preferred());
    }
};

TEST_F(DiscoveryTest, BasesComeFromTheEnvironmentWithTheirDefaults) {
    if (platform::running_system() != platform::System::windows) {
        GTEST_SKIP() << "The Windows search; posix_discovery_test has the POSIX one.";
    }
    set_env("ProgramFiles", std::nullopt);
    set_env("ProgramFiles(x86)", "");
    set_env("LOCALAPPDATA", std::nullopt);
    // An empty variable stays empty; Windows has none (setting one empty removes it).
    const std::string empty_x86 =
        platform::env("ProgramFiles(x86)") ? "" : "C:\\Program Files (x86)";
    EXPECT_EQ(connectors::read_program_bases(),
              (std::vector<std::string>{"C:\\Program Files", empty_x86, ""}));
    set_env("ProgramFiles", "P1");
    set_env("ProgramFiles(x86)", std::nullopt);
    set_env("LOCALAPPDATA", "L");
    EXPECT_EQ(connectors::read_program_bases(),
              (std::vector<std::string>{"P1", "C:\\Program Files (x86)", "L"}));
    set_env("LOCALAPPDATA", std::nullopt);
}

TEST_F(DiscoveryTest, SearchOrderOfBasesAndRelativePaths) {
    if (platform::running_system() != platform::System::windows) {
        GTEST_SKIP() << "The Windows search; posix_discovery_test has the POSIX one.";
    }
    put("pf", "AnyDesk-ad_msi\\AnyDesk.exe");
    put("pf86", "AnyDesk\\AnyDesk.exe");
    put("pf86", "HopToDesk\\hoptodesk.exe");
    put("local", "Programs\\HopToDesk\\hoptodesk.exe");
    put("pf86", "Programs\\HopToDesk\\hoptodesk.exe");
    put("local", "uvnc bvba\\UltraVNC\\vncviewer.exe");
    put("local", "TigerVNC\\vncviewer.exe");
    const auto pf = platform::path_to_utf8(base("pf"));
    const auto pf86 = platform::path_to_utf8(base("pf86"));
    const auto local = platform::path_to_utf8(base("local"));

    struct Case {
        const char* kind;
        std::vector<std::string> bases;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        // The first base wins over the order of the relative paths.
        {"anydesk", {pf, pf86, local}, text("pf", "AnyDesk-ad_msi/AnyDesk.exe")},
        {"anydesk", {pf86, pf, local}, text("pf86", "AnyDesk/AnyDesk.exe")},
        // Inside a base, the relative paths in their order; each is tried under every base.
        {"hoptodesk", {pf, pf86, local}, text("pf86", "HopToDesk/hoptodesk.exe")},
        {"hoptodesk", {pf, "", local}, text("local", "Programs/HopToDesk/hoptodesk.exe")},
        {"hoptodesk", {pf, "", ""}, std::nullopt},
        {"vnc", {"", pf86, local}, text("local", "TigerVNC/vncviewer.exe")},
        {"teamviewer", {pf, pf86, local}, std::nullopt},
        {"rdp", {pf, pf86, local}, std::nullopt},
        {"telnet", {pf, pf86, local}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.bases[0]);
        EXPECT_EQ(connectors::find_exe_among(c.kind, c.bases), c.found);
    }
}

TEST_F(DiscoveryTest, CustomPathWinsWhenSomethingExistsThere) {
    if (platform::running_system() != platform::System::windows) {
        GTEST_SKIP() << "The Windows search; posix_discovery_test has the POSIX one.";
    }
    put("pf", "AnyDesk\\AnyDesk.exe");
    put("custom", "my anydesk.exe");
    std::filesystem::create_directories(base("folder"));
    const std::vector<std::string> bases{platform::path_to_utf8(base("pf"))};
    const auto known = text("pf", "AnyDesk/AnyDesk.exe");
    const auto custom = text("custom", "my anydesk.exe");
    const auto folder = platform::path_to_utf8(base("folder"));

    struct Case {
        settings::Value paths;
        std::string kind;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {{{"anydesk", custom}}, "anydesk", custom},
        // Explorer's "Als Pfad kopieren" puts quotes around it; a stored one is read without.
        {{{"anydesk", " \"" + custom + "\"\t"}}, "anydesk", custom},
        {{{"anydesk", folder}}, "anydesk", folder},
        {{{"anydesk", text("custom", "gone.exe")}}, "anydesk", known},
        {{{"anydesk", ""}}, "anydesk", known},
        {{{"anydesk", 42}}, "anydesk", known},
        {"not a map", "anydesk", known},
        {{{"ssh", custom}}, "ssh", custom},
        {{{"anydesk", custom}}, "ssh", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paths.dump());
        settings::set(settings::PATHS, c.paths);
        EXPECT_EQ(connectors::find_exe_among(c.kind, bases), c.found);
    }
}

TEST_F(DiscoveryTest, FindExeReadsTheBasesOnceAndLooksAgainAtEveryCall) {
    if (platform::running_system() != platform::System::windows) {
        GTEST_SKIP() << "The Windows search; posix_discovery_test has the POSIX one.";
    }
    set_env("ProgramFiles", platform::path_to_utf8(base("once")));
    EXPECT_EQ(connectors::find_exe("teamviewer"), std::nullopt);
    put("once", "TeamViewer\\TeamViewer.exe");
    set_env("ProgramFiles", platform::path_to_utf8(base("later")));
    put("later", "RustDesk\\rustdesk.exe");

    EXPECT_EQ(connectors::find_exe("teamviewer"), text("once", "TeamViewer/TeamViewer.exe"));
    EXPECT_EQ(connectors::find_exe("rustdesk"), std::nullopt);
}

TEST_F(DiscoveryTest, TypedPathTakesThePlaceOfTheStoredOne) {
    // Bases without RustDesk, when this search is the first.
    for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}) {
        set_env(variable, platform::path_to_utf8(base("none")));
    }
    put("custom", "stored rustdesk.exe");
    put("custom", "typed rustdesk.exe");
    const auto stored = text("custom", "stored rustdesk.exe");
    const auto typed = text("custom", "typed rustdesk.exe");
    settings::set(settings::PATHS, {{"rustdesk", stored}});

    EXPECT_EQ(connectors::find_exe("rustdesk"), stored);
    EXPECT_EQ(connectors::find_exe_with("rustdesk", "\"" + typed + "\""), typed);
    EXPECT_EQ(connectors::find_exe_with("rustdesk", ""), std::nullopt);
    EXPECT_EQ(connectors::find_exe_with("rustdesk", text("custom", "gone.exe")), std::nullopt);
    EXPECT_EQ(connectors::stored_program_path("rustdesk"), stored);
    EXPECT_EQ(connectors::stored_program_path("vnc"), "");
}

TEST(ProgramPathTest, QuotesAndBlanksAroundThePathGo) {
    const std::pair<std::string, std::string> cases[] = {
        {"\"C:\\Tools\\AnyDesk.exe\"", "C:\\Tools\\AnyDesk.exe"},
        {"  \"C:\\Program Files\\a.exe\" \r\n", "C:\\Program Files\\a.exe"},
        {"\" C:\\a.exe \"", "C:\\a.exe"},
        {" C:\\a.exe\t", "C:\\a.exe"},
        // Only a pair around the whole path is taken off.
        {"\"C:\\a.exe", "\"C:\\a.exe"},
        {"C:\\a \"b\".exe", "C:\\a \"b\".exe"},
        {"\"\"", ""},
        {"", ""},
    };
    for (const auto& [typed, cleaned] : cases) {
        EXPECT_EQ(connectors::clean_program_path(typed), cleaned) << typed;
    }
}

TEST_F(DiscoveryTest, APathThatNamesNoProgramGetsANote) {
    put("tools", "prog.exe");
    put("tools", "notes.txt");
    std::filesystem::permissions(base("tools") / "prog.exe", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {text("tools", "prog.exe"), std::nullopt},
        {text("tools", "gone.exe"), "Hier gibt es keine Datei."},
        {text("tools", ""), "Das ist ein Ordner: Wähle die Programmdatei darin."},
        {text("tools", "notes.txt"), "Das ist keine Programmdatei."},
        {"prog.exe", "Kein vollständiger Pfad: Gib den ganzen Pfad der Programmdatei an."},
    };
    for (const auto& [path, note] : cases) {
        EXPECT_EQ(connectors::program_path_problem(path), note) << path;
    }
}

TEST(CleanIdTest, RemovesSpacesAndTrimsOtherWhiteSpace) {
    const std::pair<std::string, std::string> cases[] = {
        {"1 234 567 890", "1234567890"},
        {"  123 456  ", "123456"},
        {"\t12\t34 \n", "12\t34"},
        {"", ""},
    };
    for (const auto& [address, id] : cases) {
        EXPECT_EQ(connectors::_clean_id(address), id) << address;
    }
}

TEST(SplitHostTest, OneColonWithDigitsSplitsEverythingElseStaysWhole) {
    struct Case {
        std::string address;
        std::optional<long long> default_port;
        std::string host;
        std::optional<long long> port;
    };
    const Case cases[] = {
        {"srv01:3389", std::nullopt, "srv01", 3389},
        {"srv01", std::nullopt, "srv01", std::nullopt},
        {"srv01", 22, "srv01", 22},
        {"srv01:", 22, "srv01:", 22},
        {"fe80::1", std::nullopt, "fe80::1", std::nullopt},
        {"srv01:33a", std::nullopt, "srv01:33a", std::nullopt},
        {"srv01:-1", std::nullopt, "srv01:-1", std::nullopt},
        {"  srv01:22 \t", std::nullopt, "srv01", 22},
        {"srv01:0022", std::nullopt, "srv01", 22},
        {"srv01 :22", std::nullopt, "srv01 ", 22},
        {"srv01:0", 22, "srv01", 0},
        {"srv01:99999999999999999999999", std::nullopt, "srv01", 9223372036854775807LL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connectors::_split_host(c.address, c.default_port),
                  std::make_pair(c.host, c.port))
            << c.address;
    }
}

} // namespace
