/*
 * Checks the takeover of customers from a legacy SQLite file and the search for such files. The
 * takeover tests build a small legacy database from SQL, import it, and compare the program's own
 * database with the expected lines, so one failing row or a stray write shows up. Refusals are
 * checked together with what was saved before them, because some errors come before the first row
 * and others end a takeover midway. The search tests need no database, just empty files laid out
 * in a temporary tree.
 */
#include "core/db/customers.h"
#include "core/db/legacy.h"
#include "core/legacy_search.h"
#include "platform/platform.h"
#include "support/db_lines.h"
#include "support/temp_data_dir.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using testing_support::customer_lines;
using testing_support::read_file;
using testing_support::write_file;

// The members are constructed before SetUp runs, so the temporary directory exists when db::init()
// is called. GoogleTest makes a new fixture for each test, so no customers carry over from one
// test to the next, but several imports within one test share the same database.
class LegacyTest : public ::testing::Test {
protected:
    void SetUp() override { db::init(); }

    // A legacy database made by running the statements on a new file.
    std::filesystem::path legacy_db(const std::string& statements) const {
        const auto file = data_dir.root() / "fernliste.db";
        // Tests that call this more than once reuse the same path. Without the removal the second
        // CREATE TABLE would fail on the table left by the first call. For the same reason a path
        // returned earlier refers to the newest database.
        std::filesystem::remove(file);
        // The connection is a temporary that closes at the end of this statement, so the file is
        // complete and unlocked when it is imported, measured or compared byte by byte.
        SQLite::Database(platform::path_to_utf8(file), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
            .exec(statements);
        return file;
    }

    // remote_id is declared without a type, so SQLite keeps a number as a number and text as text.
    // The tests use both, and the import has to read both as text.
    static constexpr const char* LEGACY_TABLE =
        "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, remote_id, "
        "connection_type TEXT, notes TEXT, phone TEXT);"
        "CREATE TABLE settings (key TEXT, value TEXT);";

    testing_support::TempDataDir data_dir;
};

// The rows cover the choice of connection type: 'TeamViewer' and 'RDP' become teamviewer and rdp,
// while NULL and an empty type both become anydesk. The numeric id 987654321 arrives as text, the
// line break in the notes is kept, and the phone '044' appears nowhere in the result.
TEST_F(LegacyTest, EveryRowBecomesACustomerWithOneConnection) {
    const auto file = legacy_db(std::string(LEGACY_TABLE) +
                                "INSERT INTO customers (name, remote_id, connection_type, notes, "
                                "phone) VALUES "
                                "('Hans', '123 456 789', 'TeamViewer', 'Notiz', '044'),"
                                "('Anna', 987654321, NULL, NULL, NULL),"
                                "('Bruno', 'srv', '', 'zwei\nZeilen', NULL),"
                                "('Carla', '10.0.0.1', 'RDP', NULL, NULL);");
    // Taken before the import, so that the comparison at the end covers whatever the import might
    // write to the file.
    const std::string legacy_bytes = read_file(file);

    EXPECT_EQ(db::import_legacy(file).created, 4);
    const Lines taken_over = {
        "Hans|||||Notiz|0",       "  teamviewer|123 456 789|||", "Anna||||||0",
        "  anydesk|987654321|||", "Bruno|||||zwei\nZeilen|0",    "  anydesk|srv|||",
        "Carla||||||0",           "  rdp|10.0.0.1|||",
    };
    EXPECT_EQ(customer_lines(), taken_over);
    EXPECT_EQ(read_file(file), legacy_bytes) << "the legacy file is only read";
}

// The three databases lack the table, the notes column and the remote_id column. The last two hold
// a row, so an import that looked at columns only while reading rows would have something to save.
// The empty list at the end covers all the failures together.
TEST_F(LegacyTest, FileWithoutTheTableOrAColumnFailsBeforeAnythingIsSaved) {
    const std::string rows = "INSERT INTO customers (name, remote_id) VALUES ('A', '1');";
    for (const std::string& statements :
         {std::string("CREATE TABLE kunden (name, remote_id, connection_type, notes);"),
          "CREATE TABLE customers (name, remote_id, connection_type);" + rows,
          std::string("CREATE TABLE customers (name, connection_type, notes);"
                      "INSERT INTO customers (name) VALUES ('A');")}) {
        EXPECT_THROW(db::import_legacy(legacy_db(statements)), SQLite::Exception) << statements;
    }
    const auto not_a_database = data_dir.root() / "text.db";
    write_file(not_a_database, "Das ist keine Datenbank, sondern ein Text von etwas Länge.");
    EXPECT_THROW(db::import_legacy(not_a_database), SQLite::Exception);
    // A missing file is reported as a file system error, not as a database error, and the next
    // check makes sure that the attempt did not create an empty database at that path.
    EXPECT_THROW(db::import_legacy(data_dir.root() / "fehlt.db"),
                 std::filesystem::filesystem_error);
    EXPECT_FALSE(std::filesystem::exists(data_dir.root() / "fehlt.db"));
    EXPECT_TRUE(customer_lines().empty());
}

// Covers names taken from the id and the recognition of rows imported before. The fifth row has a
// NULL name and the sixth an empty one; both take the id as their name, the sixth from the number
// 777.
TEST_F(LegacyTest, ARowWithoutANameIsNamedAfterItsIdAndASecondTakeoverAddsNothing) {
    const auto file = legacy_db(std::string(LEGACY_TABLE) +
                                "INSERT INTO customers (name, remote_id, connection_type) VALUES "
                                "('A', '1', NULL), ('B', '2', 'RDP'), ('C', '3', NULL), "
                                "('D', '4', NULL), (NULL, '555 666', NULL), ('', 777, 'RDP'), "
                                "('G', '8', NULL), ('G', '8', NULL);");
    const Lines taken_over = {
        "A||||||0",       "  anydesk|1|||",       "B||||||0",   "  rdp|2|||",
        "C||||||0",       "  anydesk|3|||",       "D||||||0",   "  anydesk|4|||",
        "555 666||||||0", "  anydesk|555 666|||", "777||||||0", "  rdp|777|||",
        "G||||||0",       "  anydesk|8|||",       "G||||||0",   "  anydesk|8|||",
    };
    const db::LegacyTakeover first = db::import_legacy(file);
    // The two equal G rows are counted separately: the match is against customers from earlier
    // takeovers, not against rows of the same file. The next import in turn finds both, which
    // gives 8 already there instead of 7.
    EXPECT_EQ(first.created, 8) << "equal rows of one file stay two customers";
    EXPECT_EQ(first.already_there, 0);
    EXPECT_EQ(first.named_by_id, (std::vector<std::string>{"555 666", "777"}));
    EXPECT_EQ(db::takeover_notes(first),
              "Ohne Namen, nach der Fernwartungs-ID benannt: 555 666, 777.");
    EXPECT_EQ(customer_lines(), taken_over);

    // The same file again, then with one row more and one taken-over customer edited since.
    const db::LegacyTakeover second = db::import_legacy(file);
    EXPECT_EQ(second.created, 0);
    EXPECT_EQ(second.already_there, 8);
    EXPECT_EQ(customer_lines(), taken_over);
    // Adds the ninth row through a connection that is closed again before the third import reads
    // the file.
    SQLite::Database(platform::path_to_utf8(file), SQLite::OPEN_READWRITE)
        .exec("INSERT INTO customers (name, remote_id) VALUES ('Neu', '9')");
    // Changing the notes of A must not make its legacy row look new; the third import still counts
    // 8 rows as already there.
    db::open_connection().exec("UPDATE customers SET notes = 'bearbeitet' WHERE name = 'A'");
    const db::LegacyTakeover third = db::import_legacy(file);
    EXPECT_EQ(third.created, 1);
    EXPECT_EQ(third.already_there, 8);
    // The two customers named after their id are not mentioned again, because this run did not
    // create them.
    EXPECT_EQ(db::takeover_notes(third),
              "8 Kunden waren schon übernommen und wurden nicht noch einmal angelegt.");
    // One new customer adds two lines, its own and that of its connection.
    EXPECT_EQ(customer_lines().size(), taken_over.size() + 2);
    EXPECT_EQ(customer_lines().back(), "  anydesk|9|||");
}

// With twelve ids the text lists ten and counts the other two. An empty result gives an empty
// text, and a count of 1 takes the German singular where the test above has the plural for 8.
TEST_F(LegacyTest, TakeoverNotesNameAtMostTenIds) {
    db::LegacyTakeover takeover;
    EXPECT_EQ(db::takeover_notes(takeover), "");
    takeover.already_there = 1;
    takeover.named_by_id = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    EXPECT_EQ(db::takeover_notes(takeover),
              "1 Kunde war schon übernommen und wurde nicht noch einmal angelegt. Ohne Namen, "
              "nach der Fernwartungs-ID benannt: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 und 2 weitere.");
}

// Rows are saved one after the other and an error does not undo earlier ones. Both files have the
// bad row in the middle, so that the rows before it and after it can be told apart.
TEST_F(LegacyTest, ARowWithoutNameAndIdOrANullIdEndsTheTakeoverKeepingTheRowsBefore) {
    const auto no_name_no_id =
        legacy_db(std::string(LEGACY_TABLE) + "INSERT INTO customers (name, remote_id) VALUES "
                                              "('A', '1'), (NULL, NULL), ('C', '3');");
    // A is saved, the second row has nothing to take a name from and throws, and C is never
    // reached.
    EXPECT_THROW(db::import_legacy(no_name_no_id), SQLite::Exception);
    EXPECT_EQ(customer_lines(), (Lines{"A||||||0", "  anydesk|1|||"}));

    const auto null_remote_id =
        legacy_db(std::string(LEGACY_TABLE) + "INSERT INTO customers (name, remote_id) VALUES "
                                              "('D', '4'), ('E', NULL), ('F', '6');");
    // The result still holds A from the first file. E has a name, so its customer is saved before
    // the NULL id stops its connection; it stays without one, and F is not reached.
    EXPECT_THROW(db::import_legacy(null_remote_id), SQLite::Exception);
    EXPECT_EQ(customer_lines(),
              (Lines{"A||||||0", "  anydesk|1|||", "D||||||0", "  anydesk|4|||", "E||||||0"}));
}

// Both sources must be turned down before the first customer is saved. The view would produce rows
// without end, so it cannot be refused by counting to its last row. The table holds 100,001 rows,
// one more than the limit named in the message.
TEST_F(LegacyTest, AViewOrAnEndlessTableIsRefusedBeforeAnythingIsSaved) {
    const std::string recursive_view =
        "CREATE VIEW customers AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
        "SELECT 'Kunde' AS name, i AS remote_id, NULL AS connection_type, NULL AS notes FROM n;";
    const std::string too_many_rows =
        std::string(LEGACY_TABLE) +
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100001) "
        "INSERT INTO customers (name, remote_id) SELECT 'Kunde', i FROM n;";
    for (const auto& [statements, told] : {std::pair{recursive_view, "„customers“ keine Tabelle"},
                                           std::pair{too_many_rows, "mehr als 100.000 Zeilen"}}) {
        try {
            db::import_legacy(legacy_db(statements));
            // FAIL() leaves the test function at once. SQLite::Exception is also a
            // std::runtime_error and would be caught below, so the check of the text tells the
            // intended refusal from an ordinary database error.
            FAIL() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(told), std::string::npos) << error.what();
        }
    }
    EXPECT_TRUE(customer_lines().empty());
}

// Each database is refused before a customer is saved, even where the first row is harmless, as in
// the third case with its short notes. The second case spells the column Name and uses the short
// form AS ... STORED, so the check must ignore case and know both kinds of generated column; the
// message keeps the table's spelling.
TEST_F(LegacyTest, AComputedColumnOrAnOverlongRowIsRefusedBeforeItIsReadWhole) {
    const std::string rows = "INSERT INTO customers (name, remote_id) VALUES ('A', '1'), ('B', "
                             "'2'), ('C', '3');";
    const struct {
        std::string statements;
        const char* told;
    } refused[] = {
        // A file of a few kilobytes that reads as 200 MB a row.
        {"CREATE TABLE customers (name TEXT, remote_id, connection_type TEXT, notes TEXT "
         "GENERATED ALWAYS AS (printf('%.*c', 200000000, 'x')) VIRTUAL);" +
             rows,
         "wird die Spalte „notes“ berechnet"},
        {"CREATE TABLE customers (n TEXT, remote_id, connection_type TEXT, notes TEXT, Name "
         "TEXT AS (upper(n)) STORED);" +
             std::string("INSERT INTO customers (n, remote_id) VALUES ('a', '1');"),
         "wird die Spalte „Name“ berechnet"},
        {std::string(LEGACY_TABLE) +
             "INSERT INTO customers (name, remote_id, notes) VALUES ('A', '1', 'kurz'), "
             "('B', '2', printf('%.*c', 1000001, 'x'));",
         "ist eine Zeile der Tabelle „customers“ länger als 1 MB"},
    };
    for (const auto& [statements, told] : refused) {
        const auto file = legacy_db(statements);
        // Keeps the test honest about size: the 200 MB of the first case exist only when the
        // column is computed, and the third case stores just over 1,000,000 bytes. The file size
        // alone would therefore not reveal the first case.
        EXPECT_LT(std::filesystem::file_size(file), 1'100'000u);
        try {
            db::import_legacy(file);
            // Unlike FAIL(), this records the failure and goes on with the remaining cases.
            ADD_FAILURE() << "no error: " << statements;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(told), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("Es wurde nichts übernommen."),
                      std::string::npos);
        }
    }
    EXPECT_TRUE(customer_lines().empty());

    // Long notes within the limit are taken over whole.
    const auto long_notes =
        legacy_db(std::string(LEGACY_TABLE) + "INSERT INTO customers (name, remote_id, notes) "
                                              "VALUES ('A', '1', printf('%.*c', 900000, 'x'));");
    EXPECT_EQ(db::import_legacy(long_notes).created, 1);
    EXPECT_EQ(db::list_customers().front().notes, std::string(900000, 'x'));
}

// The import has to see the state before the unfinished transaction without repairing the file in
// place. Opening the copy directly for writing would let SQLite roll the journal back into it and
// delete the journal.
TEST_F(LegacyTest, AFileTheOldProgramLeftMidWriteIsReadAsCommittedAndLeftUntouched) {
    const auto file = legacy_db(std::string(LEGACY_TABLE) +
                                "INSERT INTO customers (name, remote_id) VALUES ('Hans', '1');");
    // The old program crashed inside a transaction whose changes had reached the file: the
    // file holds them and a hot journal beside it holds the committed pages.
    const auto crashed = data_dir.root() / "abgestuerzt" / "fernliste.db";
    std::filesystem::create_directories(crashed.parent_path());
    {
        SQLite::Database old_program(platform::path_to_utf8(file), SQLite::OPEN_READWRITE);
        // With room for a single page, SQLite must write changed pages to the file before the
        // commit. The 2000 rows with 200 random bytes each are far more than the cache holds.
        old_program.exec("PRAGMA cache_size = 1");
        old_program.exec("BEGIN");
        old_program.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
                         "< 2000) INSERT INTO customers (name, remote_id, notes) SELECT "
                         "'Halb', i, randomblob(200) FROM n");
        ASSERT_TRUE(std::filesystem::exists(platform::path_to_utf8(file) + "-journal"));
        // Both copies are made while the transaction is open. When old_program is destroyed at the
        // end of the block, SQLite rolls back and removes the journal, and the crashed state would
        // be lost.
        std::filesystem::copy_file(file, crashed);
        std::filesystem::copy_file(platform::path_to_utf8(file) + "-journal",
                                   platform::path_to_utf8(crashed) + "-journal");
    }
    const std::string file_bytes = read_file(crashed);
    const std::string journal_bytes = read_file(platform::path_to_utf8(crashed) + "-journal");

    // Only Hans was committed. A count of 2001 would mean that the half-written rows were read as
    // valid.
    EXPECT_EQ(db::import_legacy(crashed).created, 1);
    EXPECT_EQ(customer_lines(), (Lines{"Hans||||||0", "  anydesk|1|||"}));
    EXPECT_EQ(read_file(crashed), file_bytes);
    EXPECT_EQ(read_file(platform::path_to_utf8(crashed) + "-journal"), journal_bytes);
}

class LegacySearchTest : public ::testing::Test {
protected:
    // Creates the missing parent folders first, so a test can name a nested path in one call. The
    // file is empty, which is enough because the search goes by name and place and does not open a
    // database.
    void touch(const std::filesystem::path& relative) const {
        const auto file = root() / relative;
        std::filesystem::create_directories(file.parent_path());
        write_file(file, "");
    }
    std::filesystem::path root() const { return folder.root(); }

    testing_support::TempDataDir folder;
};

TEST_F(LegacySearchTest, FindsTheCandidatesInSearchOrderWithoutRegardToCase) {
    const std::filesystem::path program = "Programm";
    const std::filesystem::path home = "home";
    // The OneDrive desktop and the dist pattern are made first, the program's file last:
    // the order found is the search order, not the order made.
    touch(home / "OneDrive - Firma" / "Desktop" / "Projekt" / "fernliste.db");
    touch(home / "Desktop" / "Neu" / "dist" / "fernliste.db");
    // The file is found despite its mixed case, and the result must carry the spelling used on
    // disk.
    touch(home / "Desktop" / "Alt" / "FernListe.DB");
    touch(program / "fernliste.db");
    // Not candidates: on the desktop itself, too deep, a folder of that name, no OneDrive.
    touch(home / "Desktop" / "fernliste.db");
    touch(home / "Desktop" / "Tief" / "a" / "fernliste.db");
    touch(home / "Desktop" / "Tief" / "a" / "dist" / "fernliste.db");
    // A directory with the right name must be skipped, so matching the name is not enough.
    std::filesystem::create_directories(root() / home / "Desktop" / "Ordner" / "fernliste.db");
    touch(home / "Dokumente" / "Desktop" / "x" / "fernliste.db");
    touch(home / "OneDrive - Firma" / "fernliste.db");

    EXPECT_EQ(legacy_search::find_legacy_dbs(root() / program, root() / home),
              (std::vector<std::filesystem::path>{
                  root() / program / "fernliste.db",
                  root() / home / "Desktop" / "Alt" / "FernListe.DB",
                  root() / home / "Desktop" / "Neu" / "dist" / "fernliste.db",
                  root() / home / "OneDrive - Firma" / "Desktop" / "Projekt" / "fernliste.db",
              }));
}

// Neither the missing program folder nor the missing plain desktop stops the search from reaching
// the OneDrive desktop. The lower-case folder names must match as well, and OneDrive counts
// without a company suffix.
TEST_F(LegacySearchTest, MissingFoldersContributeNothing) {
    EXPECT_TRUE(legacy_search::find_legacy_dbs(root() / "fehlt", root() / "auch").empty());
    touch("home/onedrive/desktop/a/dist/fernliste.db");
    EXPECT_EQ(legacy_search::find_legacy_dbs(root() / "fehlt", root() / "home"),
              (std::vector<std::filesystem::path>{root() / "home/onedrive/desktop/a/dist/"
                                                           "fernliste.db"}));
}

} // namespace
