/*
 * Follows a customer list from its bytes to the database and back. read_table splits the bytes
 * into records, propose_mapping gives each header cell a target, read_rows builds a form of
 * customers and skipped items, and write_import makes a backup and then saves the form. What
 * reading skipped travels on into the outcome, so the final report covers both steps. The full
 * export has to return through this same chain, while run_command sends files with the program's
 * own column names to the simpler import.
 */
#include "core/db/backup.h"
#include "core/db/credentials.h"
#include "core/db/csv.h"
#include "core/db/customers.h"
#include "core/db/full_export.h"
#include "core/db/import_store.h"
#include "core/importing/column_mapping.h"
#include "core/importing/command_line.h"
#include "core/importing/csv_table.h"
#include "core/importing/import_report.h"
#include "core/logfile.h"
#include "core/paths.h"
#include "platform/platform.h"
#include "support/db_data.h"
#include "support/db_lines.h"
#include "support/temp_data_dir.h"

#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace {

using importing::Field;
using importing::Target;
using Lines = std::vector<std::string>;
using testing_support::customer_lines;
using testing_support::read_file;

// Applies the proposed mapping unchanged. The first record is taken as the header, so the bytes
// must hold at least one record. read_rows receives the header too, which lets it name an unmapped
// column in its messages.
importing::Form form_of(const std::string& bytes) {
    const importing::Table table = importing::read_table(bytes);
    return importing::read_rows(table.records,
                                importing::propose_mapping(table.records.front().cells));
}

// Renders each item as its origin, a colon and the reason, the same form the report uses, so tests
// can compare whole lists of text.
std::vector<std::string> skipped_lines(const std::vector<importing::Skipped>& skipped) {
    std::vector<std::string> lines;
    for (const importing::Skipped& item : skipped) {
        lines.push_back(importing::skipped_line(item));
    }
    return lines;
}

// Gives each test an initialised database of its own, in a data folder that data_dir sets up
// before SetUp runs.
class CustomerImportTest : public ::testing::Test {
protected:
    void SetUp() override { db::init(); }

    // Starts over with an empty database inside one test, which the export test needs in order to
    // read its own file back.
    static void empty_database() {
        std::filesystem::remove(paths::db_path());
        db::init();
    }

    // Runs the whole chain from bytes to saved rows. By default a customer already in the database
    // is completed; AlwaysNew creates it again instead.
    static db::ImportOutcome
    write(const std::string& bytes,
          db::ExistingCustomers existing = db::ExistingCustomers::Complete) {
        return db::write_import(form_of(bytes), existing, paths::backup_dir());
    }

    testing_support::TempDataDir data_dir;
};

TEST(ColumnMappingTest, ProposesFieldsFromGermanAndEnglishHeaders) {
    // The second part of a target is the connection kind and stays empty for fields of the
    // customer itself. Headers match regardless of case and outer spaces, and two columns may
    // share a target: "Mail" and "e_mail" are both the email, "IP" and "Host" both an rdp address.
    // An address column that names no kind is left out unless a kind column tells what it belongs
    // to.
    const struct {
        std::vector<std::string> header;
        importing::Mapping mapping;
    } cases[] = {
        {{"Name", "Firma", "E-Mail", "Telefon", "Tags", "Notizen", "Favorit", "Stundensatz",
          "Strasse", "PLZ", "Ort", "Land"},
         {{Field::Name, ""},
          {Field::Company, ""},
          {Field::Email, ""},
          {Field::Phone, ""},
          {Field::Tags, ""},
          {Field::Notes, ""},
          {Field::Favorite, ""},
          {Field::HourlyRate, ""},
          {Field::Street, ""},
          {Field::PostalCode, ""},
          {Field::Town, ""},
          {Field::Country, ""}}},
        {{" KUNDE ", "Company", "Mail", "Tel", "Schlagworte", "Notes", "e_mail", "Unbekannt"},
         {{Field::Name, ""},
          {Field::Company, ""},
          {Field::Email, ""},
          {Field::Phone, ""},
          {Field::Tags, ""},
          {Field::Notes, ""},
          {Field::Email, ""},
          {Field::Ignore, ""}}},
        {{"AnyDesk-ID", "TeamViewer", "TeamViewer Benutzer", "rustdesk id", "IP", "Host", "SSH",
          "SSH-Login", "VNC", "URL", "Web", "AnyDesk Bezeichnung"},
         {{Field::Address, "anydesk"},
          {Field::Address, "teamviewer"},
          {Field::Username, "teamviewer"},
          {Field::Address, "rustdesk"},
          {Field::Address, "rdp"},
          {Field::Address, "rdp"},
          {Field::Address, "ssh"},
          {Field::Username, "ssh"},
          {Field::Address, "vnc"},
          {Field::Address, "web"},
          {Field::Address, "web"},
          {Field::Label, "anydesk"}}},
        // Address, label and user name without a kind only beside a kind column.
        {{"Name", "Adresse", "Bezeichnung", "Benutzer"}, {{Field::Name, ""}, {}, {}, {}}},
        {{"Name", "Typ", "Adresse", "Bezeichnung", "Benutzer"},
         {{Field::Name, ""},
          {Field::Kind, ""},
          {Field::Address, ""},
          {Field::Label, ""},
          {Field::Username, ""}}},
    };
    for (const auto& [header, mapping] : cases) {
        SCOPED_TRACE(header.front() + "…" + header.back());
        const importing::Mapping proposed = importing::propose_mapping(header);
        // Must stop the test when it fails, because the loop below indexes both lists by the size
        // of the expected one.
        ASSERT_EQ(proposed.size(), mapping.size());
        for (std::size_t column = 0; column < mapping.size(); ++column) {
            // Compares the labels of the targets, so a failure shows readable text next to the
            // header cell it concerns.
            EXPECT_EQ(importing::target_label(proposed[column]),
                      importing::target_label(mapping[column]))
                << header[column];
        }
    }
}

TEST(ColumnMappingTest, KindCellsNameKindsByKeyLabelOrUsualName) {
    // An empty cell means anydesk, as in the other import. A name that is not known, here Telnet,
    // is not refused but passed on in lower case.
    const std::pair<const char*, const char*> cases[] = {
        {"AnyDesk", "anydesk"}, {"", "anydesk"},   {"Remote Desktop", "rdp"},
        {" RDP ", "rdp"},       {"Web-UI", "web"}, {"TeamViewer", "teamviewer"},
        {"Telnet", "telnet"},
    };
    for (const auto& [cell, kind] : cases) {
        EXPECT_EQ(importing::kind_of_cell(cell), kind) << cell;
    }
}

TEST(ColumnMappingTest, RowsBecomeCustomersWithSeveralConnectionsAndNameWhatIsSkipped) {
    const importing::Form form = form_of(
        "Name;Firma;AnyDesk-ID;AnyDesk Bezeichnung;TeamViewer;TeamViewer Benutzer;IP;Favorit;"
        "Stundensatz;Geburtstag\r\n"
        "Meier;AG;123 456 789;Empfang;1 234 567;admin;10.0.0.5;Ja;120,50;\r\n"
        " meier ;ag;;;;;srv02;;;\r\n"                  // the same customer, one more connection
        ";Ohne GmbH;111;;;;;;;\r\n"                    // no name
        ";;;;;;;;;\r\n"                                // nothing at all: not counted
        "Huber;;;Kasse;;;;x;viel;1.1.1970;zu viel\r\n" // label without address, bad rate
        ";;;;;;;;;\r\n"
        ";;;Nur Text;;;;;;\r\n"
        ";;;;;;;1;;\r\n"
        ";;;;;;;;;x\r\n");
    ASSERT_EQ(form.customers.size(), 2u);
    const importing::Customer& meier = form.customers[0];
    EXPECT_EQ(*meier.data.name, "Meier");
    EXPECT_EQ(meier.data.company, "AG");
    EXPECT_EQ(meier.data.favorite, 1);
    // Rates are whole numbers of hundredths: "120,50" with its decimal comma becomes 12050.
    EXPECT_EQ(meier.hourly_rate, 12050);
    EXPECT_EQ(meier.origin, "Zeile 2");
    std::vector<std::string> connections;
    for (const db::ConnectionData& connection : meier.connections) {
        connections.push_back(connection.type + "|" + *connection.address + "|" + connection.label +
                              "|" + connection.username);
    }
    EXPECT_EQ(connections, (Lines{"anydesk|123 456 789|Empfang|", "teamviewer|1 234 567||admin",
                                  "rdp|10.0.0.5||", "rdp|srv02||"}));
    const importing::Customer& huber = form.customers[1];
    EXPECT_EQ(huber.data.favorite, 1);
    // A rate that cannot be read stays unset instead of becoming 0, and the customer is imported
    // all the same.
    EXPECT_EQ(huber.hourly_rate, std::nullopt);
    // A label alone makes no connection; it takes an address.
    EXPECT_TRUE(huber.connections.empty());

    EXPECT_EQ(skipped_lines(form.skipped),
              (Lines{"Zeile 4: kein Name", "Zeile 6: Zellen ohne Spaltenkopf nicht übernommen",
                     "Zeile 6: Stundensatz „viel“ ist kein Betrag, nicht übernommen",
                     "Zeile 6: AnyDesk: Bezeichnung „Kasse“ ohne Adresse nicht übernommen",
                     "Zeile 8: kein Name", "Zeile 9: kein Name", "Zeile 10: kein Name",
                     "Spalte „Geburtstag“: keinem Feld zugeordnet, nicht übernommen"}));
    EXPECT_EQ(importing::summary_line(form),
              "2 Kunden, 4 Verbindungen; 4 Zeilen ohne Namen werden übersprungen; 4 weitere "
              "Angaben werden nicht übernommen");
}

TEST_F(CustomerImportTest, ExistingCustomersGainNewConnectionsOrAreCreatedAgainWhenChosen) {
    db::CustomerData meier = testing_support::customer_named("Meier");
    meier.company = "AG";
    meier.phone = "044 1";
    const db::Id meier_id = db::save_customer(meier);
    db::save_connection(meier_id, testing_support::connection_to("anydesk", "123 456 789"));
    const std::string file = "Name;Firma;Telefon;AnyDesk;TeamViewer\r\n"
                             " MEIER ;ag;099 9;123456789;555 666\r\n"
                             "Neu;;;777;\r\n";

    // " MEIER " and "ag" find the saved customer, since case and outer spaces do not count. The
    // phone already saved wins over the one in the file.
    const db::ImportOutcome completed = write(file);
    EXPECT_EQ(completed.created, 1);
    EXPECT_EQ(completed.completed, 1);
    // The two new ones are 555 666 and 777. The address 123456789 equals the saved 123 456 789
    // once spaces are ignored, so it is reported and not added.
    EXPECT_EQ(completed.connections, 2);
    EXPECT_EQ(skipped_lines(completed.skipped),
              (Lines{"Zeile 2: Verbindung „123456789“ gibt es bei „MEIER“ schon"}));
    const Lines merged = {"Meier|AG|044 1||||0", "  anydesk|123 456 789|||",
                          "  teamviewer|555 666|||", "Neu||||||0", "  anydesk|777|||"};
    EXPECT_EQ(customer_lines(), merged);

    // Once more: everything is there already.
    const db::ImportOutcome again = write(file);
    // The number completed counts customers that were matched, even if nothing was added to them:
    // Meier and Neu are both found, and their three connections are the three skipped items.
    EXPECT_EQ(again.completed, 2);
    EXPECT_EQ(again.connections, 0);
    EXPECT_EQ(again.skipped.size(), 3u);
    EXPECT_EQ(customer_lines(), merged);

    // Without matching, both rows create customers and all three addresses are saved, including
    // those the earlier customers already have.
    const db::ImportOutcome created = write(file, db::ExistingCustomers::AlwaysNew);
    EXPECT_EQ(created.created, 2);
    EXPECT_EQ(created.completed, 0);
    EXPECT_EQ(created.connections, 3);
    EXPECT_EQ(db::count_customers(), 4);
}

TEST_F(CustomerImportTest, ABackupIsMadeBeforeAndNamedInTheResult) {
    db::save_customer(testing_support::customer_named("Vorher"));
    const db::ImportOutcome outcome = write("Name;Firma\r\nNachher;X\r\n;ohne\r\n");
    const std::string name = platform::path_to_utf8(outcome.backup.filename());
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(vor_import_\d{4}-\d\d-\d\d_\d{6}\.db)")))
        << name;
    // The outcome holds the full path, which the test hands to examine_backup and restore below;
    // the report text shows just the file name.
    EXPECT_EQ(outcome.backup.parent_path(), paths::backup_dir());
    EXPECT_EQ(db::count_customers(), 2);
    EXPECT_EQ(importing::report_text(outcome),
              "1 Kunde neu angelegt, 0 vorhandene ergänzt, 0 Verbindungen übernommen. "
              "Rückgängig: Backup „" +
                  name + "“ wiederherstellen.\n\nNicht übernommen:\nZeile 3: kein Name");

    // A second import at once keeps the first one's copy.
    const db::ImportOutcome second = write("Name;Firma\r\nZweiter;X\r\n");
    EXPECT_NE(second.backup, outcome.backup);
    // Two customers, Vorher and Nachher: this copy was made after the first import and before the
    // second.
    EXPECT_EQ(db::examine_backup(second.backup).customers, 2);

    // The backup holds the state before the import, and restoring it undoes the import.
    EXPECT_EQ(db::examine_backup(outcome.backup).customers, 1);
    db::restore(outcome.backup);
    EXPECT_EQ(customer_lines(), (Lines{"Vorher||||||0"}));
}

// Here the whole form is one unit, unlike the import of the own layout, which keeps the records
// before a failure. Customer A comes before the refused connection and still must not remain.
TEST_F(CustomerImportTest, AFailingWriteSavesNothingOfTheForm) {
    db::save_customer(testing_support::customer_named("Bestand"));
    db::open_connection().exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON connections WHEN NEW.address = 'kaputt' "
        "BEGIN SELECT RAISE(ABORT, 'Verbindung abgelehnt'); END");
    EXPECT_THROW(write("Name;AnyDesk\r\nA;1\r\nB;kaputt\r\nC;3\r\n"), SQLite::Exception);
    EXPECT_EQ(customer_lines(), (Lines{"Bestand||||||0"}));
}

// One column outside the own names, such as hourly_rate, is enough to send a file the other way,
// and so is text that is not UTF-8, which the own import would refuse. An empty file and a header
// without a delimiter stay with the own import, so that its error message is the one shown.
TEST_F(CustomerImportTest, OnlyFilesOfTheOwnColumnNamesInUtf8GoTheOwnImportsWay) {
    const std::filesystem::path fixtures = platform::path_from_utf8(WARTORIUM_FIXTURES);
    const std::pair<std::string, bool> cases[] = {
        {read_file(fixtures / "calc_semikolon.csv"), true},
        {read_file(fixtures / "excel_utf8_semikolon.csv"), true},
        {"name;company\r\n", true},
        {"name\r\nMeier\r\n", true}, // no delimiter: the own import says so
        {"", true},
        {read_file(fixtures / "excel_ansi_semikolon.csv"), false},
        {read_file(fixtures / "excel_unicode_text.txt"), false},
        {"Name;Firma\r\n", false},
        {"name;company;hourly_rate\r\n", false},
    };
    for (const auto& [bytes, own] : cases) {
        // The message shows just the first 40 bytes, since a whole fixture would bury it.
        EXPECT_EQ(db::is_own_layout(bytes), own) << bytes.substr(0, 40);
    }
}

TEST_F(CustomerImportTest, FullExportReadsBackToTheSameCustomersAndConnections) {
    // The values are picked to strain the format: a delimiter in the company, quotes and a line
    // break in the notes, and a phone number starting with "+", which is written with a protective
    // apostrophe.
    db::CustomerData kuhn = testing_support::customer_named("Bäckerei Kuhn", "Privat, Wartung", 1);
    kuhn.company = "Kuhn; Söhne";
    kuhn.phone = "+41 44 123 45 67";
    kuhn.email = "info@kuhn.ch";
    kuhn.notes = "Tür \"hinten\"\nSchlüssel im Briefkasten";
    const db::Id kuhn_id = db::save_customer(kuhn);
    db::set_hourly_rate(kuhn_id, 12550);
    db::set_address(kuhn_id, {"Seestrasse 12", "8800", "Thalwil", "CH"});
    db::ConnectionData server = testing_support::connection_to("rdp", "10.0.0.2:3389", "Server");
    server.username = "KUHN\\admin";
    // The test later searches the file for this text and for the entry's password below; neither
    // may appear in it.
    server.password_enc = "c2BgzbY8DWHiYXziCK==";
    db::CredentialData admin;
    admin.customer_id = kuhn_id;
    admin.name = "Admin Kuhn";
    admin.password_enc = "ZW26norkr0XmcOIv";
    server.credential_id = db::save_credential(admin);
    db::save_connection(kuhn_id, server);
    db::save_connection(kuhn_id, testing_support::connection_to("anydesk", "123 456 789"));
    // A customer without connections still needs a row of its own, or the export would lose it.
    db::save_customer(testing_support::customer_named("Anna Alt"));
    const db::Id zb = db::save_customer(testing_support::customer_named("Zürich Bank"));
    // The address starts with "=", so it has to come back without the apostrophe the writer puts
    // in front, and the label contains the delimiter.
    db::save_connection(zb, testing_support::connection_to("web", "=https://zb.example", "; x"));

    const std::filesystem::path file = data_dir.root() / "alles.csv";
    // Counts rows, one per connection and one for a customer that has none: two for Kuhn, one for
    // Anna Alt and one for Zürich Bank.
    EXPECT_EQ(db::export_all(file), 4);
    const std::string exported = read_file(file);
    EXPECT_TRUE(exported.starts_with("\xEF\xBB\xBFname;company;phone;email;tags;notes;favorite;"
                                     "hourly_rate;street;postal_code;town;country;type;address;"
                                     "label;username;credential\r\n"));
    EXPECT_EQ(exported.find(server.password_enc), std::string::npos);
    // The entry by its name in the last column, without its password.
    EXPECT_NE(exported.find(";rdp;10.0.0.2:3389;Server;KUHN\\admin;Admin Kuhn\r\n"),
              std::string::npos)
        << exported;
    // A connection without label, user name and entry ends in three empty cells.
    EXPECT_NE(exported.find(";anydesk;123 456 789;;;\r\n"), std::string::npos) << exported;
    EXPECT_EQ(exported.find(admin.password_enc), std::string::npos);
    // The columns beyond the own layout, such as hourly_rate, make the file go through the mapping
    // when it is imported again.
    EXPECT_FALSE(db::is_own_layout(exported));

    // What the file is to bring back: everything but the password.
    db::open_connection().exec("UPDATE connections SET password_enc = ''");
    // Adds the hourly rate and the postal address to the lines of customer_lines. A missing rate
    // shows as -1, so it cannot pass for a rate of 0.
    const auto state = [] {
        Lines lines = customer_lines();
        for (const db::Customer& customer : db::list_customers()) {
            lines.push_back(customer.name + " " +
                            std::to_string(customer.hourly_rate.value_or(-1)) + " " +
                            customer.street + "|" + customer.postal_code + "|" + customer.town +
                            "|" + customer.country);
        }
        return lines;
    };
    // Has to be taken before the next line deletes the database; the exported text is already in
    // memory by then.
    const Lines before = state();
    empty_database();
    // The entry, here for every customer, links again by its name.
    admin.customer_id.reset();
    const db::Id admin_here = db::save_credential(admin);
    const db::ImportOutcome outcome = write(exported);
    // An empty list means that every column of the export found a target and that the entry's name
    // was found.
    EXPECT_TRUE(outcome.skipped.empty()) << importing::report_text(outcome);
    std::vector<std::optional<db::Id>> linked;
    for (const db::Customer& customer : db::list_customers()) {
        for (const db::Connection& connection : db::list_connections(customer.id)) {
            linked.push_back(connection.credential_id);
        }
    }
    // The first is Kuhn's rdp connection, the second Kuhn's anydesk one and the third belongs to
    // Zürich Bank. Anna Alt has no connection and adds nothing.
    EXPECT_EQ(linked, (std::vector<std::optional<db::Id>>{admin_here, std::nullopt, std::nullopt}));
    Lines after = state();
    // Read back in the export's order, by name.
    std::sort(after.begin(), after.end());
    Lines sorted_before = before;
    std::sort(sorted_before.begin(), sorted_before.end());
    EXPECT_EQ(after, sorted_before);
}

// A name in the credential column is looked up among the customer's own entries first and then
// among those for every customer. An entry that belongs to another customer does not count.
TEST_F(CustomerImportTest, AnImportLinksTheNamedEntryOfTheCustomerOrForEveryCustomer) {
    const db::Id kuhn = db::save_customer(testing_support::customer_named("Kuhn"));
    const db::Id other = db::save_customer(testing_support::customer_named("Andere"));
    // std::nullopt as the customer makes an entry for every customer, which allows two entries
    // called "Admin" with different ids.
    const auto add = [](std::optional<db::Id> customer, const char* name) {
        db::CredentialData data;
        data.customer_id = customer;
        data.name = name;
        return db::save_credential(data);
    };
    const db::Id global_admin = add(std::nullopt, "Admin");
    const db::Id own_admin = add(kuhn, "Admin");
    const db::Id global_only = add(std::nullopt, "Techniker");
    add(other, "Fremd");

    const db::ImportOutcome outcome =
        write("name;type;address;credential\r\nKuhn;rdp;eins;Admin\r\nKuhn;rdp;zwei;Techniker\r\n"
              "Kuhn;rdp;drei;Fremd\r\nKuhn;rdp;vier;\r\nAndere;rdp;fuenf;Admin\r\n");

    std::vector<std::optional<db::Id>> linked;
    // Goes through the customers in a fixed order, because the expected list below depends on it:
    // four connections of Kuhn, then one of Andere.
    for (const db::Id customer : {kuhn, other}) {
        for (const db::Connection& connection : db::list_connections(customer)) {
            linked.push_back(connection.credential_id);
        }
    }
    // "eins" gets Kuhn's own Admin although a general one exists, and "fuenf" gets the general one
    // because Andere has none. "Fremd" belongs to Andere, so "drei" stays without an entry, as
    // does "vier", whose cell is empty.
    EXPECT_EQ(linked, (std::vector<std::optional<db::Id>>{own_admin, global_only, std::nullopt,
                                                          std::nullopt, global_admin}));
    // The empty cell of "vier" is no reason for a note; just the name that was not found is
    // reported.
    ASSERT_EQ(outcome.skipped.size(), 1u) << importing::report_text(outcome);
    EXPECT_EQ(outcome.skipped[0].origin, "Zeile 2");
    EXPECT_EQ(outcome.skipped[0].reason, "Zugangsdaten „Fremd“ zu „drei“ gibt es nicht; die "
                                         "Verbindung ist ohne sie übernommen");
    // The connection whose entry was not found is counted too, since it is saved without the link.
    EXPECT_EQ(outcome.connections, 5);
}

TEST_F(CustomerImportTest, CommandLineImportsReportsAndRefusesWhileTheProgramRuns) {
    // The log has to be set up before the command runs, because its report is looked for there at
    // the end.
    logfile::setup(paths::log_path());
    const std::filesystem::path file = data_dir.root() / "liste.csv";
    testing_support::write_file(file,
                                "Name;Firma;TeamViewer-ID\r\nM\xFCller;AG;1 234\r\n;leer;5\r\n");

    {
        // Holds the lock a running program would hold. It is released at the end of this block,
        // and the same command must then succeed.
        const std::unique_ptr<platform::LockedFile> running =
            platform::try_lock_file(paths::lock_path());
        ASSERT_TRUE(running);
        std::ostringstream out;
        // The refusal is an exit code of 1 and a message, not an exception, and the database stays
        // untouched.
        EXPECT_EQ(importing::run_command(file, out), 1);
        EXPECT_EQ(out.str(), "Wartorium läuft bereits mit diesem Datenordner. Bitte das Programm "
                             "beenden und den Import dann wiederholen.\n");
        EXPECT_EQ(db::count_customers(), 0);
    }

    std::ostringstream out;
    // The file is not UTF-8: its ü is the single byte FC of Windows-1252. It therefore takes the
    // mapping way and is converted, which the correctly spelled Müller below confirms.
    EXPECT_EQ(importing::run_command(file, out), 0);
    EXPECT_EQ(customer_lines(), (Lines{"Müller|AG|||||0", "  teamviewer|1 234|||"}));
    const std::string told = out.str();
    // The output opens with the summary of the form and goes on with the report on what was
    // written. Just its beginning and end are compared, because the backup's name in between
    // differs from run to run.
    EXPECT_TRUE(told.starts_with("1 Kunde, 1 Verbindung; 1 Zeile ohne Namen wird übersprungen\n"
                                 "1 Kunde neu angelegt, 0 vorhandene ergänzt, 1 Verbindung "
                                 "übernommen. Rückgängig: Backup „vor_import_"))
        << told;
    EXPECT_TRUE(told.ends_with("\n\nNicht übernommen:\nZeile 3: kein Name\n")) << told;
    const std::string log = read_file(paths::log_path());
    EXPECT_NE(log.find("1 Verbindung übernommen. Rückgängig: Backup"), std::string::npos) << log;
    // In the log each skipped item carries its own prefix, so it can be understood apart from the
    // report.
    EXPECT_NE(log.find("Import: nicht übernommen: Zeile 3: kein Name"), std::string::npos) << log;

    // A file in the own layout is imported as always; a file that cannot be read fails.
    const std::filesystem::path own = data_dir.root() / "eigen.csv";
    testing_support::write_file(own, "name;company\r\nOtto;O\r\n");
    std::ostringstream own_out;
    // The header holds own column names only, so db::import_csv does the work and the output is
    // its plain count, with no backup named.
    EXPECT_EQ(importing::run_command(own, own_out), 0);
    EXPECT_EQ(own_out.str(), "1 Kunden importiert.\n");
    std::ostringstream missing_out;
    // A file that cannot be opened also ends in exit code 1, with the reason written to the output
    // stream.
    EXPECT_EQ(importing::run_command(data_dir.root() / "fehlt.csv", missing_out), 1);
    EXPECT_TRUE(missing_out.str().starts_with("Import fehlgeschlagen: Datei kann nicht geöffnet "
                                              "werden"))
        << missing_out.str();
}

} // namespace
