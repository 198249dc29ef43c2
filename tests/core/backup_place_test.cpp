/*
 * Checks which folder backups go to, given the folder stored in the settings. The tests store a
 * value, ask backup_place::current for the place and look at both halves of the answer: the folder
 * to use and, if the chosen one can't be used, that folder as unreachable. The second half feeds
 * the message that tells the user about the fallback.
 */
#include "core/backup_place.h"
#include "core/paths.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class BackupPlaceTest : public ::testing::Test {
protected:
    void choose(const std::string& folder) { store.set(backup_place::FOLDER_KEY, folder); }

    testing_support::TempDataDir data_dir;
    // Takes its path from data_dir, so it has to be declared after it.
    settings::Store store{data_dir.root() / "settings.json"};
};

TEST_F(BackupPlaceTest, WithoutAChoiceBackupsGoToTheDataFolder) {
    // Null, an empty text and a number all count as no choice, so nothing is reported as
    // unreachable.
    for (const settings::Value& stored :
         {settings::Value(), settings::Value(""), settings::Value(42)}) {
        store.set(backup_place::FOLDER_KEY, stored);
        const backup_place::Place place = backup_place::current(store);
        EXPECT_EQ(place.folder, paths::backup_dir()) << stored.dump();
        EXPECT_EQ(place.unreachable, std::nullopt) << stored.dump();
    }
}

TEST_F(BackupPlaceTest, AReachableChosenFolderIsTakenWithItsUmlauts) {
    // Goes through the UTF-8 conversion because on Windows a plain narrow string would be read in
    // the active code page and spoil the umlaut.
    const std::filesystem::path nas = data_dir.root() / platform::path_from_utf8("NAS Büro");
    std::filesystem::create_directories(nas);
    choose(platform::path_to_utf8(nas));
    const backup_place::Place place = backup_place::current(store);
    EXPECT_EQ(place.folder, nas);
    EXPECT_EQ(place.unreachable, std::nullopt);
}

TEST_F(BackupPlaceTest, AnUnreachableFolderFallsBackToTheDataFolderAndIsNamed) {
    const std::filesystem::path file = data_dir.root() / "kein-ordner";
    testing_support::write_file(file, "");
    const std::string unreachable[] = {
        platform::path_to_utf8(data_dir.root() / "USB" / "Backups"), // drive not attached
        platform::path_to_utf8(file),                                // a file, no folder
        "Backups",                                                   // no full path
        "Q:\\Wartorium\\Backups",                                    // a drive letter not there
        "\\\\nas-nicht-da\\backups\\wartorium",                      // a share not reachable
    };
    for (const std::string& folder : unreachable) {
        SCOPED_TRACE(folder);
        choose(folder);
        const backup_place::Place place = backup_place::current(store);
        EXPECT_EQ(place.folder, paths::backup_dir());
        ASSERT_TRUE(place.unreachable);
        // The folder is named as it was stored: "Backups" stays relative and isn't completed to a
        // full path.
        EXPECT_EQ(*place.unreachable, platform::path_from_utf8(folder));
        // The message has to name both folders, the one that failed and the one used instead.
        const std::string told = backup_place::fallback_message(place);
        EXPECT_NE(told.find("„" + folder + "“ ist nicht erreichbar"), std::string::npos) << told;
        EXPECT_NE(told.find(platform::path_to_utf8(paths::backup_dir())), std::string::npos)
            << told;
    }
    EXPECT_FALSE(std::filesystem::exists(data_dir.root() / "USB")) << "nothing is created";
}

} // namespace
