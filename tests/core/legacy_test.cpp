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

class LegacyTest : public ::testing::Test {
protected:
    void SetUp() override { db::init(); }

    // A legacy database made by running the statements on a new file.
    std::filesystem::path legacy_db(const std::string& statements) const {
        const auto file = data_dir.root() / "fernliste.db";
        std::filesystem::remove(file);
        SQLite::Database(platform::path_to_utf8(file), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
            .exec(statements);
        return file;
    }

    static constexpr const char* LEGACY_TABLE =
        "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, remote_id, "
        "connection_type TEXT, notes TEXT, phone TEXT);"
        "CREATE TABLE settings (key TEXT, value TEXT);";

    testing_support::TempDataDir data_dir;
};

TEST_F(LegacyTest, EveryRowBecomesACustomerWithOneConnection) {
    const auto file = legacy_db(std::string(LEGACY_TABLE) +
                                "INSERT INTO customers (name, remote_id, connection_type, notes, "
                                "phone) VALUES "
                                "('Hans', '123 456 789', 'TeamViewer', 'Notiz', '044'),"
                                "('Anna', 987654321, NULL, NULL, NULL),"
                                "('Bruno', 'srv', '', 'zwei\nZeilen', NULL),"
                                "('Carla', '10.0.0.1', 'RDP', NULL, NULL);");
    const std::string legacy_bytes = read_file(file);

    EXPECT_EQ(db::import_legacy(file), 4);
    const Lines taken_over = {
        "Hans|||||Notiz|0",       "  teamviewer|123 456 789|||", "Anna||||||0",
        "  anydesk|987654321|||", "Bruno|||||zwei\nZeilen|0",    "  anydesk|srv|||",
        "Carla||||||0",           "  rdp|10.0.0.1|||",
    };
    EXPECT_EQ(customer_lines(), taken_over);
    EXPECT_EQ(read_file(file), legacy_bytes) << "the legacy file is only read";

    EXPECT_EQ(db::import_legacy(file), 4) << "a second takeover creates every customer again";
    EXPECT_EQ(customer_lines().size(), 2 * taken_over.size());
}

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
    EXPECT_THROW(db::import_legacy(data_dir.root() / "fehlt.db"),
                 std::filesystem::filesystem_error);
    EXPECT_FALSE(std::filesystem::exists(data_dir.root() / "fehlt.db"));
    EXPECT_TRUE(customer_lines().empty());
}

TEST_F(LegacyTest, NullNameOrRemoteIdEndsTheTakeoverKeepingTheRowsBefore) {
    const auto null_name =
        legacy_db(std::string(LEGACY_TABLE) + "INSERT INTO customers (name, remote_id) VALUES "
                                              "('A', '1'), (NULL, '2'), ('C', '3');");
    EXPECT_THROW(db::import_legacy(null_name), SQLite::Exception);
    EXPECT_EQ(customer_lines(), (Lines{"A||||||0", "  anydesk|1|||"}));

    const auto null_remote_id =
        legacy_db(std::string(LEGACY_TABLE) + "INSERT INTO customers (name, remote_id) VALUES "
                                              "('D', '4'), ('E', NULL), ('F', '6');");
    EXPECT_THROW(db::import_legacy(null_remote_id), SQLite::Exception);
    EXPECT_EQ(customer_lines(),
              (Lines{"A||||||0", "  anydesk|1|||", "D||||||0", "  anydesk|4|||", "E||||||0"}));
}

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
            FAIL() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(told), std::string::npos) << error.what();
        }
    }
    EXPECT_TRUE(customer_lines().empty());
}

TEST_F(LegacyTest, AFileTheOldProgramLeftMidWriteIsReadAsCommittedAndLeftUntouched) {
    const auto file = legacy_db(std::string(LEGACY_TABLE) +
                                "INSERT INTO customers (name, remote_id) VALUES ('Hans', '1');");
    // The old program crashed inside a transaction whose changes had reached the file: the
    // file holds them and a hot journal beside it holds the committed pages.
    const auto crashed = data_dir.root() / "abgestuerzt" / "fernliste.db";
    std::filesystem::create_directories(crashed.parent_path());
    {
        SQLite::Database old_program(platform::path_to_utf8(file), SQLite::OPEN_READWRITE);
        old_program.exec("PRAGMA cache_size = 1");
        old_program.exec("BEGIN");
        old_program.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
                         "< 2000) INSERT INTO customers (name, remote_id, notes) SELECT "
                         "'Halb', i, randomblob(200) FROM n");
        ASSERT_TRUE(std::filesystem::exists(platform::path_to_utf8(file) + "-journal"));
        std::filesystem::copy_file(file, crashed);
        std::filesystem::copy_file(platform::path_to_utf8(file) + "-journal",
                                   platform::path_to_utf8(crashed) + "-journal");
    }
    const std::string file_bytes = read_file(crashed);
    const std::string journal_bytes = read_file(platform::path_to_utf8(crashed) + "-journal");

    EXPECT_EQ(db::import_legacy(crashed), 1);
    EXPECT_EQ(customer_lines(), (Lines{"Hans||||||0", "  anydesk|1|||"}));
    EXPECT_EQ(read_file(crashed), file_bytes);
    EXPECT_EQ(read_file(platform::path_to_utf8(crashed) + "-journal"), journal_bytes);
}

class LegacySearchTest : public ::testing::Test {
protected:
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
    touch(home / "Desktop" / "Alt" / "FernListe.DB");
    touch(program / "fernliste.db");
    // Not candidates: on the desktop itself, too deep, a folder of that name, no OneDrive.
    touch(home / "Desktop" / "fernliste.db");
    touch(home / "Desktop" / "Tief" / "a" / "fernliste.db");
    touch(home / "Desktop" / "Tief" / "a" / "dist" / "fernliste.db");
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

TEST_F(LegacySearchTest, MissingFoldersContributeNothing) {
    EXPECT_TRUE(legacy_search::find_legacy_dbs(root() / "fehlt", root() / "auch").empty());
    touch("home/onedrive/desktop/a/dist/fernliste.db");
    EXPECT_EQ(legacy_search::find_legacy_dbs(root() / "fehlt", root() / "home"),
              (std::vector<std::filesystem::path>{root() / "home/onedrive/desktop/a/dist/"
                                                           "fernliste.db"}));
}

} // namespace
