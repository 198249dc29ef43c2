/*
 * Runs db::import_csv against a real database in a temporary data folder and compares what was
 * saved, as rendered by customer_lines. The number returned counts the customers created, not the
 * records read. Text that cannot be read or split is refused before anything is saved, whereas an
 * error at a single record leaves the earlier records in place, unless SQLite itself has rolled
 * the transaction back.
 */
#include "core/db/csv.h"
#include "core/db/csv_format.h"
#include "core/db/customers.h"
#include "core/paths.h"
#include "platform/platform.h"
#include "support/db_data.h"
#include "support/db_lines.h"
#include "support/temp_data_dir.h"

#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using testing_support::customer_lines;

// Gives the path and not the content, because import_csv opens the file itself.
std::filesystem::path fixture(const char* name) {
    return platform::path_from_utf8(WARTORIUM_FIXTURES) / name;
}

class CsvImportTest : public ::testing::Test {
protected:
    void SetUp() override { db::init(); }

    // For tests that run several cases: import_csv does not match customers saved by an earlier
    // run, so leftovers would add up from case to case.
    static void empty_database() {
        std::filesystem::remove(paths::db_path());
        db::init();
    }

    // Imports the bytes from a file of their own.
    int import(const std::string& bytes) {
        const auto file = data_dir.root() / "in.csv";
        testing_support::write_file(file, bytes);
        return db::import_csv(file);
    }

    // Constructed together with the test object, and so before SetUp calls db::init.
    testing_support::TempDataDir data_dir;
};

// The customers of the spreadsheet fixtures: both Müller rows make one customer, the row
// without a name is skipped, the type is lower-cased or "anydesk" when empty.
const Lines SPREADSHEET_CUSTOMERS = {
    "Hans Müller|Müller AG|044 123 45 67|hans@mueller.ch|Privat, Wartungsvertrag|Server im "
    "Keller; Schlüssel beim Hauswart, Tür links|1",
    "  anydesk|123 456 789|Empfang||",
    "  rdp|srv01.mueller.local:3389|Server \"Keller\"||",
    "Anna Beispiel|||||Zeile eins\nZeile zwei, mit Komma|1",
    "  anydesk|987654321|||",
    "Café Zürich||||||0",
    "  remote desktop|10.0.0.5|Kasse\tTab||",
};

TEST_F(CsvImportTest, FilesSavedBySpreadsheetProgramsImportTheSameCustomers) {
    for (const char* name : {"calc_semikolon.csv", "calc_semikolon_minimal.csv", "calc_komma.csv",
                             "calc_tab.csv", "excel_utf8_semikolon.csv"}) {
        SCOPED_TRACE(name);
        empty_database();
        // Three customers from more rows than that, since the repeated Müller row adds a
        // connection and no customer.
        EXPECT_EQ(db::import_csv(fixture(name)), 3);
        // A customer line holds name, company, phone, email, tags, notes and the favourite flag.
        // The connections follow, indented by two spaces and starting with type, address and
        // label.
        EXPECT_EQ(customer_lines(), SPREADSHEET_CUSTOMERS);
    }
}

TEST_F(CsvImportTest, HeaderNamesAreTrimmedAndLowerCasedButNotTranslated) {
    EXPECT_EQ(import("\xEF\xBB\xBF NAME ;Firma;Adresse;  Phone\nMeier;Meier AG;123;0441\n"), 1);
    // "NAME" and "Phone" are recognised once trimmed and lower-cased. "Firma" and "Adresse" are
    // unknown to this import, so the company stays empty and 123 makes no connection.
    EXPECT_EQ(customer_lines(), (Lines{"Meier||0441||||0"}));
}

TEST_F(CsvImportTest, OnlyTheFourMarksMakeAFavourite) {
    import("name,favorite\n"
           "a,1\nb,ja\nc,true\nd,x\n"
           "e,Ja\nf,TRUE\ng,X\nh,0\ni,yes\nj,\n");
    std::string favourites;
    // The last argument limits the list to favourites. The marks 1, ja, true and x count in lower
    // case only; the rows with Ja, TRUE and X are still imported, as the count of ten shows.
    for (const db::Customer& customer : db::list_customers({}, {}, true)) {
        favourites += customer.name;
    }
    EXPECT_EQ(favourites, "abcd");
    EXPECT_EQ(db::count_customers(), 10);
}

TEST_F(CsvImportTest, MergesByNameAndCompanyWithinOneImportOnly) {
    const std::string file = "name\tcompany\taddress\ttype\n"
                             "Meier\tAG\t1\tSSH\n"
                             "MEIER\tag\t2\t\n"  // same customer, second connection
                             "Meier\t\t3\tvnc\n" // another company: another customer
                             "Meier\tAG\t\t\n";  // no address: nothing new
    EXPECT_EQ(import(file), 2);
    // Name and company match regardless of case, and the first spelling is the one kept. The
    // second record has no type, so its connection becomes an anydesk one.
    const Lines once = {"Meier|AG|||||0", "  ssh|1|||", "  anydesk|2|||", "Meier||||||0",
                        "  vnc|3|||"};
    EXPECT_EQ(customer_lines(), once);
    // Records are merged only with those of the same run, so a second run creates both customers
    // again and the total goes from 2 to 4.
    EXPECT_EQ(import(file), 2) << "the customers already saved are not matched";
    EXPECT_EQ(db::count_customers(), 4);
}

TEST_F(CsvImportTest, BlankLinesAndShortRecordsAndAHeaderAlone) {
    EXPECT_EQ(import("name;company;address\r\n"), 0);
    // "Kurz" stops after its first cell, and the missing ones count as empty. The record ";;99"
    // has an address but no name, so it is skipped and not counted.
    EXPECT_EQ(import("name;company;address\r\n\r\nKurz\r\n\r\n;;99\r\n"), 1);
    EXPECT_EQ(customer_lines(), (Lines{"Kurz||||||0"}));
}

TEST_F(CsvImportTest, RecordWithMoreCellsThanTheHeaderStopsTheImportThere) {
    for (const char* surplus : {"B;Y;zu viel", "B;Y;"}) { // a trailing delimiter counts too
        SCOPED_TRACE(surplus);
        empty_database();
        try {
            import(std::string("name;company\nA;X\n;ohne Namen\n") + surplus + "\nC;Z\n");
            FAIL() << "no error";
        } catch (const csv_format::FormatError& error) {
            EXPECT_STREQ(error.what(), "Zeile 4 hat 3 Zellen, die Kopfzeile nur 2. Der Import "
                                       "endet hier; die Kunden der Zeilen davor sind gespeichert.");
        }
        EXPECT_EQ(customer_lines(), (Lines{"A|X|||||0"}));
    }
}

// The trigger is stored in the database file, so it fires for the import no matter which
// connection that uses. Customer B is already inserted when its connection is refused, so B has to
// be undone on its own while A keeps the connections from both its records.
TEST_F(CsvImportTest, FailingSaveKeepsTheEarlierRecordsAndNothingOfTheFailingOne) {
    // The database refuses one connection, after its record's customer was inserted.
    db::open_connection().exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON connections WHEN NEW.address = 'kaputt' "
        "BEGIN SELECT RAISE(ABORT, 'Verbindung abgelehnt'); END");
    try {
        import("name;address\nA;1\nA;2\nB;kaputt\nC;3\n");
        FAIL() << "no error";
    } catch (const SQLite::Exception& error) {
        EXPECT_STREQ(error.what(), "Verbindung abgelehnt");
    }
    EXPECT_EQ(customer_lines(), (Lines{"A||||||0", "  anydesk|1|||", "  anydesk|2|||"}));
}

// After the rollback no transaction is open any more. Clean-up that tried to roll back or release
// once more would raise an error of its own, and that must not replace the message of the refused
// record. A is gone as well, because the rollback covers the records before the failing one.
TEST_F(CsvImportTest, TransactionEndedBySqliteItselfReportsTheRecordsOwnError) {
    // RAISE(ROLLBACK) undoes the whole transaction, as SQLite does after a full disk.
    db::open_connection().exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON connections WHEN NEW.address = 'kaputt' "
        "BEGIN SELECT RAISE(ROLLBACK, 'Verbindung abgelehnt'); END");
    try {
        import("name;address\nA;1\nB;kaputt\nC;3\n");
        FAIL() << "no error";
    } catch (const SQLite::Exception& error) {
        EXPECT_STREQ(error.what(), "Verbindung abgelehnt");
    }
    EXPECT_EQ(customer_lines(), Lines{});
}

TEST_F(CsvImportTest, UnreadableFilesFailClearlyAndChangeNothing) {
    db::save_customer(testing_support::customer_named("Bestand"));
    const Lines before = customer_lines();
    const struct {
        std::filesystem::path file;
        std::string message_part;
    } cases[] = {
        {fixture("excel_ansi_semikolon.csv"), "Windows-1252"},
        {fixture("excel_unicode_text.txt"), "UTF-16"},
        {data_dir.root() / "fehlt.csv", "Datei kann nicht geöffnet werden"},
    };
    for (const auto& [file, message_part] : cases) {
        try {
            db::import_csv(file);
            ADD_FAILURE() << "no error for " << file;
        } catch (const std::runtime_error& error) {
            // Only part of the message is compared. The catch takes std::runtime_error because it
            // has to cover a file that cannot be opened as well as text in the wrong encoding.
            EXPECT_NE(std::string(error.what()).find(message_part), std::string::npos)
                << error.what();
        }
    }
    // A byte-order mark with nothing behind it counts as an empty file. In the last text the quote
    // opens in the record of A, so there is no complete customer before the error.
    const struct {
        std::string bytes;
        std::string message_part;
    } texts[] = {
        {"name\nMüller, Hans\nMeier; Anna\n", "Kein Trennzeichen erkennbar"},
        {"", "leer"},
        {"\xEF\xBB\xBF", "leer"},
        {"name;notes\nA;\"offen\nB;x\n", "Zeile 2: ein Anführungszeichen"},
    };
    for (const auto& [bytes, message_part] : texts) {
        try {
            import(bytes);
            ADD_FAILURE() << "no error for " << bytes;
        } catch (const csv_format::FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(message_part), std::string::npos)
                << error.what();
        }
    }
    // Checked once after both loops, so it covers every refused import above.
    EXPECT_EQ(customer_lines(), before);
}

} // namespace
