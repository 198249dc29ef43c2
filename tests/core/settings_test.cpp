#include "core/settings.h"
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

TEST_F(SettingsTest, InvalidFilesGiveDefaultsAndStayUntouchedUntilSet) {
    const std::string invalid_files[] = {"{\"auto_backup\": false", "[false]", "", "\"text\""};
    for (const std::string& content : invalid_files) {
        SCOPED_TRACE(content);
        write_file(file, content);
        settings::Store store(file);
        EXPECT_TRUE(store.get_bool(settings::AUTO_BACKUP, true));
        EXPECT_EQ(read_file(file), content);

        store.set(settings::LEGACY_ASKED, true);
        EXPECT_EQ(read_file(file), "{\r\n  \"legacy_asked\": true\r\n}");
    }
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
