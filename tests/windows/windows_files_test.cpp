// Files replaced whole on Windows: MoveFileExW over an existing file, the data flushed first,
// and a file another program holds open; the settings file and its kept invalid copy.
#include "core/atomic_file.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <windows.h>

using testing_support::read_file;
using testing_support::TempDataDir;
using testing_support::write_file;

namespace {

TEST(WindowsFilesTest, ReplaceFileTakesThePlaceOfAnExistingFile) {
    TempDataDir temp;
    const auto target = temp.root() / "Rapport März.csv";
    // The old content is far longer than the new three bytes, so writing over it in place without
    // truncating would leave a tail of "a" behind.
    write_file(target, std::string(100'000, 'a'));
    platform::write_file_synced(temp.root() / "neu.tmp", "neu");
    platform::replace_file(temp.root() / "neu.tmp", target);
    EXPECT_EQ(read_file(target), "neu");
    EXPECT_FALSE(std::filesystem::exists(temp.root() / "neu.tmp"));

    atomic_file::write(target, "noch neuer");
    EXPECT_EQ(read_file(target), "noch neuer");
    EXPECT_FALSE(std::filesystem::exists(atomic_file::temporary_for(target)));
}

TEST(WindowsFilesTest, AFileHeldOpenByAnotherProgramStaysAsItWas) {
    TempDataDir temp;
    const auto target = temp.root() / "offen.csv";
    write_file(target, "alt");
    // As a spreadsheet program holds a file: open, others may read but not delete or rename.
    const HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The handle does not share deletion, which a rename over the file needs. Without a valid
    // handle the write below would succeed and prove nothing.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    try {
        atomic_file::write(target, "neu");
        ADD_FAILURE() << "replaced a file held open";
    } catch (const platform::OsError& error) {
        // Windows may report the blocked replacement as access denied (5) or as a sharing
        // violation (32), so both are accepted.
        EXPECT_TRUE(error.code() == 5 || error.code() == 32) << error.what();
    }
    CloseHandle(held);
    EXPECT_EQ(read_file(target), "alt");
    // A failed write has to clear away its temporary file too, not only a successful one.
    EXPECT_FALSE(std::filesystem::exists(atomic_file::temporary_for(target)));
}

TEST(WindowsFilesTest, MissingFolderGivesPathNotFound) {
    TempDataDir temp;
    try {
        platform::write_file_synced(temp.root() / "fehlt" / "x.txt", "x");
        ADD_FAILURE() << "written";
    } catch (const platform::OsError& error) {
        // A missing folder is a different Windows error (3) from a missing file (2);
        // is_file_not_found has to cover it.
        EXPECT_TRUE(error.is_file_not_found()) << error.what();
    }
}

TEST(WindowsFilesTest, SettingsReplaceTheirFileAndKeepAnInvalidOneAside) {
    TempDataDir temp;
    const auto file = temp.root() / "settings.json";
    // An older invalid copy already occupies the name, so keeping the new one has to replace it.
    write_file(temp.root() / "settings.json.invalid", "älter");
    // The comma before the closing brace makes this invalid JSON.
    write_file(file, "{\"auto_backup\": false,}");
    settings::Store store(file);
    store.set(settings::AUTO_BACKUP, false);
    // The second save finds a valid file. Were it set aside as well, the copy checked below would
    // no longer hold the broken text.
    store.set(settings::LEGACY_ASKED, true);
    EXPECT_EQ(read_file(file), "{\r\n  \"auto_backup\": false,\r\n  \"legacy_asked\": true\r\n}");
    EXPECT_EQ(read_file(temp.root() / "settings.json.invalid"), "{\"auto_backup\": false,}");
}

} // namespace
