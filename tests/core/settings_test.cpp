#include "core/logfile.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::read_file;
using testing_support::TempDataDir;
using testing_support::write_file;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    TempDataDir temp;
    std::filesystem::path file = temp.root() / "settings.json";
};

TEST_F(SettingsTest, MissingFileGivesDefaultsAndFirstSetWritesOnlyThatKey) {
    settings::Store store(file);
    EXPECT_TRUE(store.get_bool(settings::AUTO_BACKUP, true));
    EXPECT_FALSE(store.get_bool(settings::LEGACY_ASKED, false));
    EXPECT_TRUE(store.get_paths().empty());
    EXPECT_FALSE(std::filesystem::exists(file));

    store.set(settings::AUTO_BACKUP, false);
    EXPECT_EQ(read_file(file), "{\r\n  \"auto_backup\": false\r\n}");
}

TEST_F(SettingsTest, FileFormatKeepsOrderUnknownMembersBackslashesAndUmlauts) {
    write_file(file, "{\"zeta\": [1, 2], \"auto_backup\": true, \"extra\": {\"a\": \"b\"}}");
    settings::Store store(file);
    store.set(settings::PATHS, {{"anydesk", "C:\\Programme\\Müller\\AnyDesk.exe"}});
    store.set(settings::AUTO_BACKUP, false);

    EXPECT_EQ(read_file(file), "{\r\n"
                               "  \"zeta\": [\r\n"
                               "    1,\r\n"
                               "    2\r\n"
                               "  ],\r\n"
                               "  \"auto_backup\": false,\r\n"
                               "  \"extra\": {\r\n"
                               "    \"a\": \"b\"\r\n"
                               "  },\r\n"
                               "  \"paths\": {\r\n"
                               "    \"anydesk\": \"C:\\\\Programme\\\\Müller\\\\AnyDesk.exe\"\r\n"
                               "  }\r\n"
                               "}");

    settings::Store reread(file);
    EXPECT_EQ(reread.get_paths().at("anydesk"), "C:\\Programme\\Müller\\AnyDesk.exe");
}

TEST_F(SettingsTest, EmptiedPathsAreWrittenAsEmptyObject) {
    settings::Store store(file);
    store.set(settings::PATHS, settings::Value::object());
    EXPECT_EQ(read_file(file), "{\r\n  \"paths\": {}\r\n}");
}

TEST_F(SettingsTest, InvalidFilesGiveDefaultsAndAreKeptAsideAtTheFirstSet) {
    const std::string invalid_files[] = {
        "{\"auto_backup\": false,}", "[false]", "", "\"text\"",
        // Nested far beyond any settings file: read as unreadable, not followed down.
        std::string(100'000, '[') + std::string(100'000, ']'),
        "{\"a\": " + std::string(101, '[') + std::string(101, ']') + "}"};
    const std::filesystem::path aside = temp.root() / "settings.json.invalid";
    write_file(aside, "an older invalid file");
    logfile::setup(temp.root() / "app.log");
    for (const std::string& content : invalid_files) {
        SCOPED_TRACE(content.substr(0, 40));
        write_file(file, content);
        settings::Store store(file);
        EXPECT_TRUE(store.get_bool(settings::AUTO_BACKUP, true));
        EXPECT_EQ(read_file(file), content);

        store.set(settings::LEGACY_ASKED, true);
        EXPECT_EQ(read_file(file), "{\r\n  \"legacy_asked\": true\r\n}");
        EXPECT_EQ(read_file(aside), content) << "the user's file is kept, replacing an older one";
        EXPECT_EQ(store.invalid_copy(), aside);

        store.set(settings::AUTO_BACKUP, false);
        EXPECT_EQ(read_file(aside), content) << "only the first write moves the file aside";
    }
    const std::string log = read_file(temp.root() / "app.log");
    EXPECT_NE(log.find("[WARNING] Unlesbare Einstellungen aufbewahrt als " +
                       platform::path_to_utf8(aside) + "\r\n"),
              std::string::npos)
        << log;
}

TEST_F(SettingsTest, DeepButSaneNestingIsKept) {
    const std::string nested = "{\"a\": " + std::string(99, '[') + std::string(99, ']') + "}";
    write_file(file, nested);
    settings::Store store(file);
    store.set(settings::AUTO_BACKUP, false);
    EXPECT_FALSE(std::filesystem::exists(store.invalid_copy()));
    EXPECT_EQ(settings::Store(file).get("a")->dump(), std::string(99, '[') + std::string(99, ']'));
}

TEST_F(SettingsTest, AWriteThatFailsLeavesTheFileAsItWas) {
    write_file(file, "{\r\n  \"auto_backup\": true\r\n}");
    // A folder in the temporary file's place makes the new file impossible to write.
    std::filesystem::create_directories(temp.root() / "settings.json.tmp" / "x");
    settings::Store store(file);
    EXPECT_THROW(store.set(settings::AUTO_BACKUP, false), std::runtime_error);
    EXPECT_EQ(read_file(file), "{\r\n  \"auto_backup\": true\r\n}");
}

TEST_F(SettingsTest, ValuesOfTheWrongTypeReadAsDefaults) {
    write_file(file, R"({"auto_backup": "nein", "legacy_asked": 1, "paths": ["x"]})");
    settings::Store store(file);
    EXPECT_TRUE(store.get_bool(settings::AUTO_BACKUP, true));
    EXPECT_FALSE(store.get_bool(settings::LEGACY_ASKED, false));
    EXPECT_TRUE(store.get_paths().empty());
}

TEST_F(SettingsTest, CopyIsReadOnceAndHandEditsAreOverwritten) {
    write_file(file, R"({"auto_backup": true})");
    settings::Store store(file);
    EXPECT_TRUE(store.get_bool(settings::AUTO_BACKUP, false));

    write_file(file, R"({"auto_backup": false, "hand": 1})");
    EXPECT_TRUE(store.get_bool(settings::AUTO_BACKUP, false));
    store.set(settings::LEGACY_ASKED, true);
    EXPECT_EQ(read_file(file), "{\r\n  \"auto_backup\": true,\r\n  \"legacy_asked\": true\r\n}");
}

TEST_F(SettingsTest, FailedWriteThrowsButKeepsTheNewValue) {
    settings::Store store(temp.root() / "missing-folder" / "settings.json");
    EXPECT_THROW(store.set(settings::AUTO_BACKUP, false), std::runtime_error);
    EXPECT_FALSE(store.get_bool(settings::AUTO_BACKUP, true));
}

} // namespace
