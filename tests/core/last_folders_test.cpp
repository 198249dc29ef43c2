/*
 * Runs the remembered folders through a real settings file in a temporary directory. One store
 * starts on broken entries, then gets valid folders, and a second store on the same file shows
 * what reached the disk. The steps build on each other, so their order matters.
 */
#include "core/last_folders.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::read_file;
using testing_support::TempDataDir;
using testing_support::write_file;

namespace {

// Each kind keeps its own folder in the settings file, beside the other settings; what a hand
// edit broke, or a folder that is gone, gives no folder.
TEST(LastFolders, KindsKeepTheirFolderAndBrokenEntriesGiveNone) {
    TempDataDir temp;
    const auto file = temp.root() / "settings.json";
    const auto exports = temp.root() / platform::path_from_utf8("Exporte für Müller");
    const auto reports = temp.root() / "Rapporte";
    std::filesystem::create_directories(exports);
    std::filesystem::create_directories(reports);
    // The three entries fail in different ways: a number instead of text, a relative path, and an
    // absolute path to a folder that was not created. auto_backup is there to show that
    // remembering a folder leaves other settings alone.
    settings::Value broken = {{"auto_backup", false},
                              {"last_folders",
                               {{"customers", 7},
                                {"reports", "relative/folder"},
                                {"legacy", platform::path_to_utf8(temp.root() / "gone")}}}};
    write_file(file, broken.dump());
    settings::Store store(file);
    for (const std::string_view kind :
         {last_folders::CUSTOMERS, last_folders::REPORTS, last_folders::LEGACY}) {
        EXPECT_FALSE(last_folders::get(store, kind)) << kind;
    }

    last_folders::remember(store, last_folders::CUSTOMERS, exports);
    last_folders::remember(store, last_folders::REPORTS, reports);
    EXPECT_EQ(last_folders::get(store, last_folders::CUSTOMERS), exports);
    EXPECT_EQ(last_folders::get(store, last_folders::REPORTS), reports);
    // A new store has to read the file, so a value held only in the first store's memory would not
    // pass. AUTO_BACKUP is asked for with the default true, so the false can only come from the
    // file.
    settings::Store reread(file);
    EXPECT_EQ(last_folders::get(reread, last_folders::CUSTOMERS), exports);
    EXPECT_FALSE(reread.get_bool(settings::AUTO_BACKUP, true));
    EXPECT_NE(read_file(file).find("Exporte für Müller"), std::string::npos);

    // The entry is still stored; get() notices at the time of the call that the folder is gone.
    std::filesystem::remove(exports);
    EXPECT_FALSE(last_folders::get(store, last_folders::CUSTOMERS));

    // Here the whole last_folders setting is text, not an object. get() gives nothing, and
    // remember() replaces the text instead of failing on it.
    settings::Store not_an_object(temp.root() / "other.json");
    not_an_object.set(settings::LAST_FOLDERS, "C:\\Daten");
    EXPECT_FALSE(last_folders::get(not_an_object, last_folders::CUSTOMERS));
    last_folders::remember(not_an_object, last_folders::CUSTOMERS, reports);
    EXPECT_EQ(last_folders::get(not_an_object, last_folders::CUSTOMERS), reports);
}

} // namespace
