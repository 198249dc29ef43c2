/*
 * Checks how the program's SQLite database is backed up, pruned, checked for damage and restored.
 * The fixture starts with one customer, one connection and one ended session; the tests then fill
 * the backup folder with placeholder files, run a backup or restore, and compare file names, table
 * rows or raw bytes with the state before. Daily and manual backups differ by the time in their
 * names and are counted apart. Refused or failed operations are checked for leaving the live
 * database, the safety copy or the existing backups as they were.
 */
#include "core/db/backup.h"
#include "core/db/credentials.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/file_identity.h"
#include "core/db/invoices.h"
#include "core/db/sessions.h"
#include "core/paths.h"
#include "platform/platform.h"
#include "support/db_data.h"
#include "support/temp_data_dir.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <set>

namespace {

using Names = std::set<std::string>;
using testing_support::connection_to;
using testing_support::customer_named;

// The local date `days_ago` days before today as YYYY-MM-DD.
std::string date_before(int days_ago) {
    // The first ten characters are the date. Subtracting on sys_days carries over month and year
    // ends: 2024-03-01 less 1 day gives 2024-02-29.
    const std::string today = db::now_text().substr(0, 10);
    const std::chrono::year_month_day date{
        std::chrono::sys_days(std::chrono::year_month_day(
            std::chrono::year(std::stoi(today.substr(0, 4))),
            std::chrono::month(static_cast<unsigned>(std::stoi(today.substr(5, 2)))),
            std::chrono::day(static_cast<unsigned>(std::stoi(today.substr(8, 2)))))) -
        std::chrono::days(days_ago)};
    char text[16];
    // The zero padding makes the order of the names the order of the dates, which the pruning
    // tests build on.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// The file name expected for the daily backup made that many days ago, such as
// wartorium_2024-03-01.db; daily(0) is today's.
std::string daily(int days_ago) {
    return "wartorium_" + date_before(days_ago) + ".db";
}

// Every row of the three tables with all columns, ids included.
std::vector<std::string> rows_of(const std::filesystem::path& file) {
    SQLite::Database database(platform::path_to_utf8(file), SQLite::OPEN_READONLY);
    std::vector<std::string> rows;
    for (const char* table : {"customers", "connections", "sessions"}) {
        // Sorted by id, so two files with the same rows give the same list whatever order SQLite
        // would read them in.
        SQLite::Statement query(database, std::string("SELECT * FROM ") + table + " ORDER BY id");
        while (query.executeStep()) {
            std::string row = table;
            for (int column = 0; column < query.getColumnCount(); ++column) {
                const SQLite::Column value = query.getColumn(column);
                // NULL gets a text of its own, so a column that turned from NULL into an empty
                // text shows as a difference.
                row += "|" + (value.isNull() ? std::string("NULL") : value.getString());
            }
            rows.push_back(row);
        }
    }
    return rows;
}

// SQLite answers a sound file with the single row "ok"; for a damaged one this returns the first
// problem found.
std::string integrity_of(const std::filesystem::path& file) {
    SQLite::Database database(platform::path_to_utf8(file), SQLite::OPEN_READONLY);
    return database.execAndGet("PRAGMA integrity_check").getString();
}

// Gives each test a database with known rows. googletest constructs data_dir before it calls
// SetUp, so the temporary folder exists when db::init runs.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::init();
        // The first customer gets id 1, which the restore test below uses as a literal.
        const db::Id cid = db::save_customer(customer_named("Erster Kunde"));
        const db::Id conn = db::save_connection(cid, connection_to("anydesk", "123 456 789"));
        db::end_session(db::start_session(cid, conn, "anydesk"), "erledigt");
    }

    static std::filesystem::path folder() { return paths::backup_dir(); }

    // Puts files of these names into the backup folder. They hold plain text, no database, so
    // tests that expect them to be pruned also show that pruning goes by the name and doesn't open
    // the files.
    static void place(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            testing_support::write_file(folder() / name, "placeholder");
        }
    }

    // Takes in whatever lies in the folder, temporary files and journals too, so comparing the
    // whole set also shows that no leftovers remain.
    static Names names_in_folder() {
        Names names;
        for (const auto& entry : std::filesystem::directory_iterator(folder())) {
            names.insert(platform::path_to_utf8(entry.path().filename()));
        }
        return names;
    }

    testing_support::TempDataDir data_dir;
};

TEST_F(BackupTest, DailyBackupIsACompleteDatabaseAndPrunesToTheNewest14) {
    std::vector<std::string> earlier;
    // Fourteen earlier days and today's copy make 15 files, one more than is kept.
    for (int day = 1; day <= 14; ++day) {
        earlier.push_back(daily(day));
    }
    place(earlier);

    const auto written = db::backup();
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, folder() / daily(0));
    EXPECT_EQ(integrity_of(*written), "ok");
    EXPECT_EQ(rows_of(*written), rows_of(paths::db_path()));

    // The last entry is daily(14), the oldest, and it has to go.
    Names expected(earlier.begin(), earlier.end() - 1);
    expected.insert(daily(0));
    EXPECT_EQ(names_in_folder(), expected) << "the oldest daily backup is deleted";
}

TEST_F(BackupTest, DailyAndManualBackupsArePrunedEachByItsOwnCount) {
    std::vector<std::string> dailies;
    std::vector<std::string> manuals;
    for (int day = 1; day <= 14; ++day) {
        dailies.push_back(daily(day));
    }
    // Twenty backups on demand yesterday and the day before, newest last.
    for (int day : {2, 1}) {
        // Ten hours on two days, 08 to 17, make twenty names such as
        // wartorium_2024-03-01_080000.db. Index 0 is the day before yesterday at 08, index 19
        // yesterday at 17.
        for (int hour = 8; hour < 18; ++hour) {
            char time[16];
            std::snprintf(time, sizeof time, "_%02d0000", hour);
            manuals.push_back("wartorium_" + date_before(day) + time + ".db");
        }
    }
    place(dailies);
    place(manuals);

    // The new day pushes out the oldest daily backup only, whatever the manual ones.
    db::backup();
    // daily(14) goes, while all twenty manual backups stay although they are more than 14.
    Names expected(dailies.begin(), dailies.end() - 1);
    expected.insert(daily(0));
    expected.insert(manuals.begin(), manuals.end());
    EXPECT_EQ(names_in_folder(), expected);

    // A backup on demand keeps the newest 14 of its kind and leaves every daily backup.
    const auto manual = db::backup_now();
    // Twenty manual backups and the new one make 21, so seven go: indexes 0 to 6, the day before
    // yesterday from 08 to 14 o'clock.
    for (std::size_t index = 0; index < 7; ++index) {
        expected.erase(manuals[index]);
    }
    expected.insert(platform::path_to_utf8(manual.filename()));
    EXPECT_EQ(names_in_folder(), expected);
}

TEST_F(BackupTest, MatchingIsWithoutCaseAndOtherFilesAreLeftAlone) {
    // The upper-case name matches and, sorted by name, comes last; the other files are neither
    // a daily nor a manual backup and stay, taking no place.
    std::vector<std::string> files = {
        "wartorium_alt.db",      "WARTORIUM_2001-01-01.DB",  "notizen.txt",
        "wartorium.db",          "wartorium_2001-01-01.txt", "kopie_wartorium_2001.db",
        "wartorium_2001-1-01.db"};
    for (int day = 1; day <= 14; ++day) {
        files.push_back(daily(day));
    }
    place(files);

    db::backup();
    Names expected(files.begin(), files.end());
    // Sixteen names match: the fourteen days, the upper-case one and today's. Keeping 14 removes
    // two, daily(14) and the upper-case name. The name with the one-digit month doesn't match and
    // stays.
    expected.erase(daily(14));
    expected.erase("WARTORIUM_2001-01-01.DB");
    expected.insert(daily(0));
    EXPECT_EQ(names_in_folder(), expected);
}

TEST_F(BackupTest, SecondStartOfTheDayCopiesAndPrunesNothing) {
    ASSERT_TRUE(db::backup().has_value());
    const std::string first_copy = testing_support::read_file(folder() / daily(0));
    // Changes the data after the first copy, so a second copy written over it would differ from
    // first_copy.
    db::save_customer(customer_named("Später"));
    std::vector<std::string> many;
    for (int day = 1; day <= 20; ++day) {
        many.push_back(daily(day));
    }
    place(many);

    EXPECT_FALSE(db::backup().has_value());
    // Twenty older files and today's. They are more than 14, but a call that makes no backup must
    // not prune either.
    EXPECT_EQ(names_in_folder().size(), 21u);
    EXPECT_EQ(testing_support::read_file(folder() / daily(0)), first_copy);
}

TEST_F(BackupTest, ManualBackupPrunesNothingAndDoesNotStandInForTheDailyOne) {
    std::vector<std::string> many;
    for (int day = 1; day <= 20; ++day) {
        many.push_back(daily(day));
    }
    place(many);

    const auto manual = db::backup_now();
    const std::string name = platform::path_to_utf8(manual.filename());
    EXPECT_EQ(manual.parent_path(), folder());
    // Stops the test on a name of another length, because the iterators below reach up to position
    // 27 and would run past the end of a shorter one.
    ASSERT_EQ(name.size(), std::string("wartorium_YYYY-MM-DD_HHMMSS.db").size());
    // Ten characters "wartorium_", ten for the date and one underscore make 21; the six digits of
    // the time follow at positions 21 to 26.
    EXPECT_EQ(name.substr(0, 21), "wartorium_" + date_before(0) + "_");
    EXPECT_TRUE(std::all_of(name.begin() + 21, name.begin() + 27, ::isdigit)) << name;
    EXPECT_EQ(integrity_of(manual), "ok");
    EXPECT_EQ(rows_of(manual), rows_of(paths::db_path()));
    // The twenty daily files and the one manual backup: all dailies stay, though they are over
    // their own limit of 14.
    EXPECT_EQ(names_in_folder().size(), 21u);

    EXPECT_TRUE(db::backup().has_value()) << "today's daily backup is still made";
    EXPECT_TRUE(std::filesystem::exists(folder() / daily(0)));
}

TEST_F(BackupTest, FailedDailyCopyLeavesNoFileAndPrunesNothing) {
    std::vector<std::string> many;
    for (int day = 1; day <= 20; ++day) {
        many.push_back(daily(day));
    }
    place(many);
    const std::string live = testing_support::read_file(paths::db_path());
    // The file no longer starts with SQLite's header, so the error expected is SQLite's own and
    // not db::DamagedDatabase.
    testing_support::write_file(paths::db_path(), std::string(4096, 'x')); // no database

    EXPECT_THROW(db::backup(), SQLite::Exception);
    EXPECT_FALSE(std::filesystem::exists(folder() / daily(0)));
    // The twenty placeholders and nothing else, so neither a partial copy nor a temporary file was
    // left.
    EXPECT_EQ(names_in_folder().size(), 20u);

    // With the good bytes back the same day must still get its backup: a failed try may not count
    // as the day's backup.
    testing_support::write_file(paths::db_path(), live);
    ASSERT_TRUE(db::backup().has_value()) << "a later start of the day backs up";
    EXPECT_EQ(integrity_of(folder() / daily(0)), "ok");
}

TEST_F(BackupTest, RestoreReplacesRowsAndIdsAndKeepsTheStateBeforeInTheSafetyCopy) {
    const auto saved = db::backup_now();
    const auto backed_up = rows_of(saved);

    // Makes both rows and ids differ from the backup: customer 1 goes and "Neu" gets id 2, which
    // is why the save at the end expects 3.
    db::delete_customer(1);
    db::save_customer(customer_named("Neu"));
    const auto before_restore = rows_of(paths::db_path());
    // Fifty hours back, so a safety copy stamped with the present time would fail the comparison
    // below.
    std::filesystem::last_write_time(
        paths::db_path(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(50));
    // As the file holds it: the C++ library of the Windows build keeps whole seconds.
    const auto old_time = std::filesystem::last_write_time(paths::db_path());

    const std::uint64_t changes_before = db::change_count();
    db::restore(saved);
    EXPECT_GT(db::change_count(), changes_before) << "screens over the old rows reload";
    EXPECT_EQ(rows_of(paths::db_path()), backed_up);
    EXPECT_EQ(db::list_customers().front().id, 1);
    // Spelled out here instead of asking db::safety_copy_path, so the test also pins the file's
    // name and folder.
    const auto safety = data_dir.data_dir() / "wartorium.db.before-restore";
    EXPECT_EQ(rows_of(safety), before_restore);
    EXPECT_EQ(std::filesystem::last_write_time(safety), old_time);
    EXPECT_EQ(integrity_of(paths::db_path()), "ok");

    // Restoring the safety copy brings that state back; the safety copy then holds the
    // restored backup's state.
    db::restore(safety);
    // The file restored from lies at the path where the safety copy is written, so its content has
    // to be read before the current state replaces it. These two checks fail if that order is
    // turned round.
    EXPECT_EQ(rows_of(paths::db_path()), before_restore);
    EXPECT_EQ(rows_of(safety), backed_up);
    EXPECT_EQ(db::save_customer(customer_named("Danach")), 3) << "ids go on from the restored rows";
}

TEST_F(BackupTest, ExaminingABackupCountsItsRowsAndWritesNothing) {
    db::save_customer(customer_named("Zweiter Kunde"));
    const auto saved = db::backup_now();
    // A third customer that is in the live database but not in the backup: the count of 2 below
    // shows that the backup file is what gets counted.
    db::save_customer(customer_named("Nach dem Backup"));
    const auto live = testing_support::read_file(paths::db_path());

    const db::BackupContents contents = db::examine_backup(saved);
    EXPECT_EQ(contents.customers, 2);
    EXPECT_EQ(contents.sessions, 1);
    const auto legacy = data_dir.root() / "fernliste.db";
    // The unnamed connection closes at the end of the statement, so the file is complete and free
    // when it is examined.
    SQLite::Database(platform::path_to_utf8(legacy), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
        .exec("CREATE TABLE customers (name TEXT, remote_id TEXT)");
    // The file is a sound database with a customers table, yet it is refused because the table
    // isn't the program's.
    EXPECT_THROW(db::examine_backup(legacy), db::NotABackup);
    EXPECT_EQ(testing_support::read_file(paths::db_path()), live);
    EXPECT_FALSE(std::filesystem::exists(db::safety_copy_path()));
}

TEST_F(BackupTest, RestoreFromNoDatabaseChangesNothing) {
    const auto live = testing_support::read_file(paths::db_path());
    const auto text_file = data_dir.root() / "kein_backup.db";
    testing_support::write_file(text_file, std::string(4096, 'x'));
    const auto safety = data_dir.data_dir() / "wartorium.db.before-restore";
    // A recognisable text instead of a real copy: if a refused restore had already written its
    // safety copy, this would be gone.
    testing_support::write_file(safety, "earlier safety copy");

    EXPECT_THROW(db::restore(text_file), SQLite::Exception);
    EXPECT_THROW(db::restore(data_dir.root() / "fehlt.db"), SQLite::Exception);
    EXPECT_EQ(testing_support::read_file(paths::db_path()), live);
    EXPECT_EQ(testing_support::read_file(safety), "earlier safety copy");
    // Opening a path with SQLite's create flag would leave an empty file here, so this shows that
    // a missing backup is opened without it.
    EXPECT_FALSE(std::filesystem::exists(data_dir.root() / "fehlt.db"));
}

TEST_F(BackupTest, ACopyKilledBeforeItsRenameCountsForNothingAndIsRemovedAtTheNextBackup) {
    // What a kill in the middle of today's copy leaves: the temporary file, half written, with
    // its hot journal; no "wartorium_*.db" of today.
    const std::string today = daily(0);
    testing_support::write_file(folder() / (today + ".tmp"), std::string(8192, '\0'));
    testing_support::write_file(folder() / (today + ".tmp-journal"), std::string(4096, 'j'));
    std::vector<std::string> older;
    for (int day = 1; day <= 14; ++day) {
        older.push_back(daily(day));
    }
    place(older);

    const auto written = db::backup();
    ASSERT_TRUE(written.has_value()) << "the day still gets its backup";
    EXPECT_EQ(integrity_of(*written), "ok");
    EXPECT_EQ(rows_of(*written), rows_of(paths::db_path()));
    // Fourteen older files and today's make 15, so the oldest goes. The temporary file and its
    // journal must take no place in that count.
    Names expected(older.begin(), older.end() - 1);
    expected.insert(today);
    EXPECT_EQ(names_in_folder(), expected) << "the leftovers are gone, 14 complete files stay";

    // A manual backup clears them too; other files that only look similar stay.
    testing_support::write_file(folder() / (today + ".tmp"), "halb");
    testing_support::write_file(folder() / "notizen.tmp", "bleibt");
    const auto manual = db::backup_now();
    EXPECT_FALSE(std::filesystem::exists(folder() / (today + ".tmp")));
    EXPECT_TRUE(std::filesystem::exists(folder() / "notizen.tmp"));
    // Today's daily backup and the manual one are both there; the one made later counts as the
    // newest.
    EXPECT_EQ(db::newest_backup(), manual);
}

// Damages pages in the middle of the file, as a failing disk does, leaving the header.
void damage_middle_pages(const std::filesystem::path& file) {
    std::string bytes = testing_support::read_file(file);
    // Makes sure the overwritten range lies inside the file. A failed ASSERT leaves just this
    // helper, not the test that called it.
    ASSERT_GT(bytes.size(), 8u * 4096);
    // Bytes 12,288 to 24,575, which are pages 4 to 6 at 4096 bytes a page. They are overwritten in
    // place, so the file keeps its size, and the first page with the header stays readable.
    for (std::size_t at = 3 * 4096; at < 6 * 4096; ++at) {
        bytes[at] = static_cast<char>(0xA5);
    }
    testing_support::write_file(file, bytes);
}

TEST_F(BackupTest, ADamagedDatabaseIsNotBackedUpAndPrunesNothing) {
    // 400 names of more than 200 characters take over 80,000 bytes, well above the 32,768 that
    // damage_middle_pages asks for.
    for (int row = 0; row < 400; ++row) {
        db::save_customer(customer_named("Kunde " + std::to_string(row) + std::string(200, 'x')));
    }
    std::vector<std::string> good;
    for (int day = 1; day <= 14; ++day) {
        good.push_back(daily(day));
    }
    place(good);
    damage_middle_pages(paths::db_path());

    try {
        db::backup();
        FAIL() << "no error";
    } catch (const db::DamagedDatabase& error) {
        EXPECT_FALSE(error.problems().empty());
        // The exception has to carry what the check found, not the word SQLite gives for a sound
        // file.
        EXPECT_NE(error.problems(), "ok");
    }
    EXPECT_EQ(names_in_folder(), Names(good.begin(), good.end())) << "no copy, nothing pruned";
    // Yesterday's file is still the newest, as no copy of today was made.
    EXPECT_EQ(db::newest_backup(), folder() / daily(1));
}

TEST_F(BackupTest, TheDailyBackupChecksAgainOnlyWhenDataOrFileChangedSinceAPassedCheck) {
    for (int row = 0; row < 400; ++row) {
        db::save_customer(customer_named("Kunde " + std::to_string(row) + std::string(200, 'x')));
    }
    // Damaged behind the program's back right after a passed check, size and time kept.
    const std::filesystem::path live = paths::db_path();
    const std::string good = testing_support::read_file(live);
    const auto written = std::filesystem::last_write_time(live);
    // Puts the sound file back, lets it pass a check and then damages it. Writing changes the
    // file's time, so the time is set again after both writes; with size and time as they were,
    // the damage can be seen only by reading the pages.
    const auto damaged_after_a_passed_check = [&] {
        testing_support::write_file(live, good);
        std::filesystem::last_write_time(live, written);
        db::check_live_database();
        damage_middle_pages(live);
        std::filesystem::last_write_time(live, written);
    };

    // Over the same data and file the passed check stands: the file is not read again.
    damaged_after_a_passed_check();
    // A backup of a damaged file succeeding is what proves the point here: the check was not run
    // again.
    EXPECT_TRUE(db::backup().has_value());
    // Without this the calls below would find today's backup already made and return without a
    // check or an error.
    std::filesystem::remove(folder() / daily(0));

    // A changed file time or a change of the data is checked again.
    damaged_after_a_passed_check();
    // Same size and same data, just one hour later: the time alone has to be enough for a new
    // check.
    std::filesystem::last_write_time(live, written + std::chrono::hours(1));
    EXPECT_THROW(db::backup(), db::DamagedDatabase);
    // Starts over with a fresh passed check and the old time, so the next error can come only from
    // the noted change.
    damaged_after_a_passed_check();
    // Counts as a change of the data without touching the file.
    db::note_change();
    EXPECT_THROW(db::backup(), db::DamagedDatabase);
    EXPECT_FALSE(std::filesystem::exists(folder() / daily(0)));
}

TEST_F(BackupTest, RestoreRefusesFilesThatAreNoBackupAndChangesNothing) {
    const auto live = testing_support::read_file(paths::db_path());
    const auto safety = data_dir.data_dir() / "wartorium.db.before-restore";
    testing_support::write_file(safety, "earlier safety copy");
    // Builds a database file from SQL statements and returns its path. The connection closes
    // within the call, so the file is ready to be restored.
    const auto made_of = [&](const std::string& name, const std::string& statements) {
        const auto file = data_dir.root() / name;
        SQLite::Database(platform::path_to_utf8(file), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
            .exec(statements);
        return file;
    };
    const auto full = db::backup_now();
    const auto damaged = data_dir.root() / "beschaedigt.db";
    std::filesystem::copy_file(full, damaged);
    {
        SQLite::Database grow(platform::path_to_utf8(damaged), SQLite::OPEN_READWRITE);
        // 2000 rows with 100 random bytes come to over 200,000 bytes, enough for the middle pages
        // to exist and hold data.
        grow.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                  "2000) INSERT INTO customers (name, notes, created, updated) SELECT 'Füller', "
                  "randomblob(100), '', '' FROM n");
    }
    damage_middle_pages(damaged);
    const auto empty = data_dir.root() / "leer.db";
    testing_support::write_file(empty, "");

    // Each file is paired with a part of the message it must cause. An empty file opens as a
    // database without tables, so it is refused for the missing table. In ansicht.db "sessions"
    // exists with its columns but is a view, so looking for the name alone would accept it.
    const struct {
        std::filesystem::path file;
        const char* told;
    } refused[] = {
        {made_of("fernliste.db", "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, "
                                 "remote_id, connection_type TEXT, notes TEXT)"),
         "In der Tabelle „customers“ fehlt die Spalte „company“."},
        {empty, "Die Tabelle „customers“ fehlt."},
        {made_of("ansicht.db",
                 "CREATE TABLE customers (id, name, company, phone, email, tags, notes, favorite, "
                 "created, updated); CREATE TABLE connections (id, customer_id, type, address, "
                 "label, username, password_enc); CREATE TABLE s (id, customer_id, "
                 "connection_id, conn_type, started, ended, note); CREATE VIEW sessions AS "
                 "SELECT * FROM s"),
         "Die Tabelle „sessions“ fehlt."},
        {damaged, "Die gewählte Datei ist beschädigt"},
    };
    for (const auto& [file, told] : refused) {
        SCOPED_TRACE(platform::path_to_utf8(file));
        try {
            db::restore(file);
            FAIL() << "no error";
        } catch (const db::NotABackup& error) {
            EXPECT_NE(std::string(error.what()).find(told), std::string::npos) << error.what();
        }
        // Compared byte for byte after every refused file, so a restore that changed something
        // before refusing is caught at the file that caused it.
        EXPECT_EQ(testing_support::read_file(paths::db_path()), live);
        EXPECT_EQ(testing_support::read_file(safety), "earlier safety copy");
    }
}

TEST_F(BackupTest, RestoreRefusesSchemaObjectsThatAreNotTheProgramsOwn) {
    const auto live = testing_support::read_file(paths::db_path());
    const auto full = db::backup_now();
    // Each entry changes a genuine backup in one way: added triggers, a view, a table or an index,
    // changed columns, a constraint slipped into the stored SQL, or one of the program's index
    // names on another definition. The last one indexes invoice_id under its usual name and is
    // still refused, so neither the name nor the column is enough; the definition has to match.
    const struct {
        const char* statements;
        const char* told;
    } refused[] = {
        {"CREATE TRIGGER Umleiten AFTER INSERT ON sessions BEGIN UPDATE connections SET "
         "address = '666 666 666'; END",
         "Sie enthält den Trigger „Umleiten“."},
        {"CREATE TRIGGER nichts BEFORE UPDATE ON sessions BEGIN SELECT RAISE(IGNORE); END",
         "Sie enthält den Trigger „nichts“."},
        {"CREATE TRIGGER endlos AFTER UPDATE ON customers BEGIN UPDATE customers SET favorite "
         "= 1 - favorite WHERE id = new.id; END",
         "Sie enthält den Trigger „endlos“."},
        {"CREATE VIEW offen AS SELECT * FROM sessions WHERE ended IS NULL",
         "Sie enthält die Ansicht „offen“."},
        {"CREATE TABLE notizen (text)", "Sie enthält die fremde Tabelle „notizen“."},
        {"CREATE INDEX idx_teuer ON customers(printf('%.*c', 100000, name))",
         "Sie enthält den fremden Index „idx_teuer“."},
        {"ALTER TABLE customers ADD COLUMN extra TEXT",
         "Die Tabelle „customers“ ist anders angelegt als in diesem Programm."},
        {"ALTER TABLE connections ADD COLUMN lang AS (printf('%.*c', 200000000, 'x')) VIRTUAL",
         "Die Tabelle „connections“ ist anders angelegt als in diesem Programm."},
        {"PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'updated "
         "TEXT NOT NULL', 'updated TEXT NOT NULL CHECK (updated = '''')') WHERE name = "
         "'customers'",
         "Die Tabelle „customers“ ist anders angelegt als in diesem Programm."},
        {"DROP INDEX idx_sess_started; CREATE INDEX idx_sess_started ON sessions(note)",
         "Der Index „idx_sess_started“ ist anders angelegt als in diesem Programm."},
        {"ALTER TABLE invoices ADD COLUMN extra TEXT",
         "Die Tabelle „invoices“ ist anders angelegt als in diesem Programm."},
        {"DROP INDEX idx_sess_invoice; CREATE INDEX idx_sess_invoice ON sessions(invoice_id)",
         "Der Index „idx_sess_invoice“ ist anders angelegt als in diesem Programm."},
    };
    for (const auto& [statements, told] : refused) {
        SCOPED_TRACE(statements);
        const auto file = data_dir.root() / "fremd.db";
        // The cases share one file name, and copy_file throws if the target exists.
        std::filesystem::remove(file);
        std::filesystem::copy_file(full, file);
        SQLite::Database(platform::path_to_utf8(file), SQLite::OPEN_READWRITE).exec(statements);
        try {
            db::restore(file);
            // Unlike FAIL, this doesn't leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const db::NotABackup& error) {
            // The whole message is compared, so it has to name the object as it was spelled in the
            // file and say that the data stays.
            EXPECT_EQ(std::string(error.what()),
                      std::string("Die gewählte Datei ist kein Backup dieses Programms: ") + told +
                          " Die Daten bleiben, wie sie sind.");
        }
        EXPECT_EQ(testing_support::read_file(paths::db_path()), live);
    }
}

TEST_F(BackupTest, RestoreTakesTheProgramsOwnSchemaOfEveryVersion) {
    // Builds a file with the tables as db::create_tables makes them, one customer and the changes
    // given. The customer has id 5, so the calls after the restore work on the restored row and
    // not on the fixture's customer 1.
    const auto made_with = [&](const std::string& name, const std::string& statements) {
        const auto file = data_dir.root() / name;
        SQLite::Database database(platform::path_to_utf8(file),
                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db::create_tables(database);
        database.exec("INSERT INTO customers (id, name, created, updated) VALUES (5, 'Alt', "
                      "'2024-01-02T08:00:00', '2024-01-02T08:00:00');" +
                      statements);
        return file;
    };
    // The files stand for schemas that have to be accepted: the plain tables, columns added later,
    // an index missing, and the statistics table that ANALYZE adds, which is SQLite's own and must
    // not count as foreign.
    const std::filesystem::path files[] = {
        made_with("original.db", ""),
        made_with("mit_satz.db", "ALTER TABLE customers ADD COLUMN hourly_rate INTEGER"),
        made_with("ohne_neuen_index.db", "DROP INDEX idx_sess_customer"),
        made_with("analysiert.db", "ANALYZE"),
        made_with("vor_schnellverbindung.db",
                  "ALTER TABLE customers ADD COLUMN hourly_rate INTEGER; ALTER TABLE sessions ADD "
                  "COLUMN invoiced_at TEXT; ALTER TABLE sessions ADD COLUMN started_offset "
                  "INTEGER; ALTER TABLE sessions ADD COLUMN ended_offset INTEGER"),
    };
    for (const auto& file : files) {
        SCOPED_TRACE(platform::path_to_utf8(file));
        db::restore(file);
        // db::create_tables makes customers without hourly_rate, as the second file can still add
        // it. These calls work on the other files only if the restore also brings the tables up to
        // date.
        db::set_hourly_rate(5, 90'00);
        db::end_session(db::start_session(5, std::nullopt, "anydesk"), "erledigt");
        EXPECT_EQ(db::get_customer(5)->hourly_rate, 90'00);
        // Exactly one: the files hold no sessions, and the fixture's session was replaced by the
        // restore.
        EXPECT_EQ(db::list_sessions("2000-01-01", "2999-12-31", 5).size(), 1u);
        // Restored, the sessions may be without a customer, and a backup of that restores too.
        const db::Id quick = db::start_quick_session("anydesk", "123 456 789");
        // And it takes credential entries, which a backup of it keeps.
        db::CredentialData admin;
        admin.name = "Admin";
        const db::Id credential = db::save_credential(admin);
        db::ConnectionData using_admin = testing_support::connection_to("rdp", "server");
        using_admin.credential_id = credential;
        const db::Id conn = db::save_connection(5, using_admin);
        // A second round: the old file, brought up to date and filled with newer kinds of rows,
        // must itself give a backup that restores.
        db::restore(db::backup_now());
        EXPECT_EQ(db::get_session(quick)->quick_address, "123 456 789");
        EXPECT_EQ(db::get_connection(conn)->credential_id, credential);
    }
}

TEST_F(BackupTest, AFileMovedIntoATeamKeepsItsIdentityThroughBackupAndRestore) {
    // Opens a new connection for each call, so equal answers show that the identity is kept in the
    // file and not in the connection.
    const auto identity = [] {
        SQLite::Database database = db::open_connection();
        return db::file_identity(database);
    };
    const std::string kept = identity();
    EXPECT_EQ(identity(), kept);
    const auto backup = db::backup_now();
    {
        SQLite::Database database = db::open_connection();
        // Without its row the file is given a new identity, which the check below needs to differ
        // from the first.
        database.exec("DELETE FROM file_identity");
    }
    EXPECT_NE(identity(), kept);
    db::restore(backup);
    // The row came back with the backup, so the file is the same one to whoever knew it before.
    EXPECT_EQ(identity(), kept);
}

TEST_F(BackupTest, RestoreTakesBackupsFromBeforeInvoicesAndBringsInvoicesBack) {
    const db::Id cid = db::save_customer(customer_named("Hans"));
    db::set_hourly_rate(cid, 120'00);
    const db::Id sid = db::start_session(cid, std::nullopt, "anydesk");
    db::end_session(sid, "erledigt");
    // The period is wide enough to hold the session just ended, whatever today's date is. The
    // number follows the date passed last: 2026-03-10 gives 2026-0001.
    const db::Invoice made =
        db::create_invoice(cid, "2000-01-01", "2999-12-31", {sid}, {}, {}, "2026-03-10");
    const auto with_invoice = db::backup_now();
    // The version before invoices: the same data without the invoices and the sessions' link.
    const auto before_invoices = data_dir.root() / "vor_rechnungen.db";
    std::filesystem::copy_file(with_invoice, before_invoices);
    // The index goes first, because SQLite refuses to drop a column that is still indexed.
    SQLite::Database(platform::path_to_utf8(before_invoices), SQLite::OPEN_READWRITE)
        .exec("DROP INDEX idx_sess_invoice; ALTER TABLE sessions DROP COLUMN invoice_id; DROP "
              "TABLE invoices");

    db::restore(before_invoices);

    EXPECT_TRUE(db::list_invoices().empty());
    // The column dropped above is there again after the restore, but empty, since the invoice it
    // pointed to doesn't exist in this backup.
    EXPECT_EQ(db::get_session(sid)->invoice_id, std::nullopt);
    EXPECT_TRUE(db::get_session(sid)->invoiced_at) << "kept as a statement's mark";
    const db::Id other = db::start_session(cid, std::nullopt, "anydesk");
    db::end_session(other, "weiter");
    // The restored data holds no invoice, so the numbers of 2026 start again at 0001, even though
    // that number was given out before the restore.
    EXPECT_EQ(
        db::create_invoice(cid, "2000-01-01", "2999-12-31", {other}, {}, {}, "2026-03-11").number,
        "2026-0001");

    db::restore(with_invoice);

    const std::optional<db::Invoice> back = db::get_invoice(made.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->number, "2026-0001");
    ASSERT_EQ(back->sessions.size(), 1u);
    EXPECT_EQ(back->sessions[0].id, sid);
    // This session was started after with_invoice was saved, so the restore removes it.
    EXPECT_EQ(db::get_session(other), std::nullopt);
}

TEST_F(BackupTest, RestoreRefusesACopyThatWasKilledMidWay) {
    // What an earlier version left when killed in the middle of a copy: the backup's final name
    // with a hot journal beside it, which rolled back leaves an empty database.
    const auto killed = folder() / daily(1);
    {
        SQLite::Database copy(platform::path_to_utf8(killed),
                              SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // With a cache of one page SQLite has to write changed pages to the file before the
        // transaction ends, which needs the journal on disk as well.
        copy.exec("PRAGMA cache_size = 1");
        // Never committed, so the journal stays beside the file for as long as the connection is
        // open.
        copy.exec("BEGIN");
        // 3000 rows of 300 bytes are about 900,000 bytes, far more than the cache holds, so a
        // large part is already in the file.
        copy.exec("CREATE TABLE customers (name); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                  "SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO customers SELECT "
                  "randomblob(300) FROM n");
        // Copied inside the block while the transaction is open. When the block ends, the
        // connection rolls back and removes its own journal; the copied pair keeps the state a
        // kill would leave. SQLite finds a journal by the database's name with "-journal" added,
        // so both copies must be named alike.
        std::filesystem::copy_file(killed, folder() / "kopie.db");
        std::filesystem::copy_file(platform::path_to_utf8(killed) + "-journal",
                                   platform::path_to_utf8(folder() / "kopie.db") + "-journal");
    }
    const auto live = testing_support::read_file(paths::db_path());
    try {
        db::restore(folder() / "kopie.db");
        FAIL() << "no error";
    } catch (const db::NotABackup& error) {
        // The message has to give the broken copy as the reason, not just a missing table.
        EXPECT_NE(std::string(error.what()).find("dessen Kopie abgebrochen wurde"),
                  std::string::npos);
    }
    EXPECT_EQ(testing_support::read_file(paths::db_path()), live);
}

TEST_F(BackupTest, RestoreOfAWriteAheadLogFileKeepsTheRollbackJournal) {
    const auto wal_backup = data_dir.root() / "wal.db";
    std::filesystem::copy_file(db::backup_now(), wal_backup);
    {
        SQLite::Database wal(platform::path_to_utf8(wal_backup), SQLite::OPEN_READWRITE);
        // SQLite records this mode in the file itself, so taking the file over unchanged would
        // switch the live database to it.
        wal.exec("PRAGMA journal_mode = WAL");
        // A change made in this mode goes to the log first; the new name shows that the restore
        // brings it along.
        wal.exec("UPDATE customers SET name = 'Aus dem WAL'");
    }
    db::restore(wal_backup);
    EXPECT_EQ(db::list_customers().front().name, "Aus dem WAL");
    SQLite::Database live = db::open_connection();
    // "delete" is SQLite's name for the rollback journal that is removed after each transaction.
    EXPECT_EQ(live.execAndGet("PRAGMA journal_mode").getString(), "delete");
    EXPECT_EQ(integrity_of(paths::db_path()), "ok");
}

} // namespace
