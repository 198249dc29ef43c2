#include "core/db/csv.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "core/paths.h"
#include "core/reports/session_csv.h"
#include "platform/platform.h"
#include "support/db_data.h"
#include "support/db_lines.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

namespace {

using testing_support::connection_to;
using testing_support::read_file;

std::string fixture(const char* name) {
    return read_file(platform::path_from_utf8(WARTORIUM_FIXTURES) / name);
}

class CsvExportTest : public ::testing::Test {
protected:
    void SetUp() override { db::init(); }

    // Three customers whose cells need quotes, hold line breaks, or are NULL in the database.
    static void add_customers() {
        db::CustomerData kuhn;
        kuhn.name = "Bäckerei Kuhn";
        kuhn.company = "Kuhn; Söhne";
        kuhn.email = "info@kuhn.ch";
        kuhn.tags = "Privat";
        kuhn.notes = "Tür \"hinten\"\nSchlüssel im Briefkasten";
        kuhn.favorite = 1;
        const db::Id kuhn_id = db::save_customer(kuhn);
        db::save_connection(kuhn_id, connection_to("anydesk", "123 456 789", "Kasse"));
        db::save_connection(kuhn_id, connection_to("rdp", "10.0.0.2:3389"));

        db::CustomerData bank;
        bank.name = "Zürich Bank";
        bank.company = "ZB";
        bank.tags = "Bank, Wartung";
        bank.notes = "a,b";
        db::save_connection(db::save_customer(bank),
                            connection_to("web", "https://zb.example", "Web; Admin"));

        db::open_connection().exec(
            "INSERT INTO customers (name, company, phone, tags, created, updated) "
            "VALUES ('anna Alt', NULL, '071 222 33 44', NULL, '2024-01-01T00:00:00', "
            "'2024-01-01T00:00:00')");
    }

    std::filesystem::path file() const { return data_dir.root() / "out.csv"; }

    testing_support::TempDataDir data_dir;
};

TEST_F(CsvExportTest, CustomerCsvMatchesTheFixtureByteForByte) {
    add_customers();
    EXPECT_EQ(db::export_csv(file()), 4);
    EXPECT_EQ(read_file(file()), fixture("export_customers.csv"));
}

TEST_F(CsvExportTest, TheBillingAddressStaysOutOfTheCustomerCsv) {
    add_customers();
    for (const db::Customer& customer : db::list_customers()) {
        db::set_address(customer.id, {"Bahnhofstrasse 1", "8001", "Zürich", "CH"});
    }
    db::export_csv(file());
    EXPECT_EQ(read_file(file()), fixture("export_customers.csv"));
}

TEST_F(CsvExportTest, EmptyDatabaseWritesTheHeaderAloneAndReplacesAnOldFile) {
    testing_support::write_file(file(), "old content that is longer than the header line");
    EXPECT_EQ(db::export_csv(file()), 0);
    EXPECT_EQ(read_file(file()),
              "\xEF\xBB\xBFname;company;phone;email;tags;notes;favorite;type;address;label\r\n");
}

TEST_F(CsvExportTest, ExportedFileImportsAsTheSameCustomers) {
    add_customers();
    db::export_csv(file());
    std::filesystem::remove(paths::db_path());
    db::init();
    EXPECT_EQ(db::import_csv(file()), 3);
    // In the export's order; the NULLs of anna Alt come back as empty text.
    EXPECT_EQ(testing_support::customer_lines(),
              (std::vector<std::string>{
                  "anna Alt||071 222 33 44||||0",
                  "Bäckerei Kuhn|Kuhn; Söhne||info@kuhn.ch|Privat|Tür \"hinten\"\nSchlüssel im "
                  "Briefkasten|1",
                  "  anydesk|123 456 789|Kasse||",
                  "  rdp|10.0.0.2:3389|||",
                  "Zürich Bank|ZB|||Bank, Wartung|a,b|0",
                  "  web|https://zb.example|Web; Admin||",
              }));
}

TEST_F(CsvExportTest, SessionReportMatchesTheFixtureByteForByte) {
    db::Session overnight;
    overnight.customer_id = 1;
    overnight.started = "2024-03-05T23:50:10";
    overnight.ended = "2024-03-06T00:20:40";
    overnight.minutes = 30;
    overnight.customer = "Bäckerei Kuhn";
    overnight.company = "Kuhn; Söhne";
    overnight.conn_type = "anydesk";
    overnight.note = "Kasse neu gestartet;\n\"Drucker\" geprüft";
    db::Session running;
    running.customer_id = 2;
    running.started = "2024-03-07T08:05:00";
    running.customer = "anna Alt";
    running.conn_type = "rdp";

    reports::export_sessions_csv(reports::Report({overnight, running}), file());
    EXPECT_EQ(read_file(file()), fixture("export_sessions.csv"));

    reports::export_sessions_csv(reports::Report(), file());
    EXPECT_EQ(read_file(file()), "\xEF\xBB\xBF"
                                 "Datum;Start;Ende;Minuten;Kunde;Firma;Verbindung;Notiz\r\n");
}

TEST_F(CsvExportTest, ASessionWithoutCustomerIsReportedAsOhneKunde) {
    const db::Id quick = db::start_quick_session("teamviewer", "1 234 567 890");
    db::end_session(quick, "Anruf");
    const std::string today = db::now_text().substr(0, 10);

    reports::export_sessions_csv(reports::Report(db::list_sessions(today, today)), file());

    const std::string written = read_file(file());
    EXPECT_NE(written.find(";Ohne Kunde;;teamviewer;Anruf\r\n"), std::string::npos) << written;
}

TEST_F(CsvExportTest, InvoiceListMatchesTheFixtureByteForByte) {
    db::Session overnight;
    overnight.customer_id = 1;
    overnight.started = "2024-03-05T23:50:10";
    overnight.ended = "2024-03-06T00:20:40";
    overnight.minutes = 30;
    overnight.seconds = 1830;
    overnight.hourly_rate = 120'00;
    overnight.customer = "Bäckerei Kuhn";
    overnight.company = "Kuhn; Söhne";
    overnight.conn_type = "anydesk";
    overnight.note = "Kasse neu gestartet;\n\"Drucker\" geprüft";
    db::Session without_rate;
    without_rate.customer_id = 2;
    without_rate.started = "2024-03-06T10:00:00";
    without_rate.ended = "2024-03-06T10:07:00";
    without_rate.minutes = 7;
    without_rate.seconds = 420;
    without_rate.customer = "anna Alt";
    without_rate.conn_type = "rdp";
    db::Session running;
    running.customer_id = 2;
    running.started = "2024-03-07T08:05:00";
    running.hourly_rate = 120'00;
    running.customer = "anna Alt";
    running.conn_type = "rdp";
    billing::Settings quarter_hours;
    quarter_hours.rules.step_minutes = 15;

    reports::export_invoice_csv(reports::Report({overnight, without_rate, running}, quarter_hours),
                                file());
    EXPECT_EQ(read_file(file()), fixture("export_invoice.csv"));
}

TEST_F(CsvExportTest, FormulaLikeCellsAreWrittenAsTextInEveryExportAndImportUnchanged) {
    const std::string hyperlink = "=HYPERLINK(\"http://evil.example/?x=\"&A1;\"Rechnung\")";
    const std::string hyperlink_cell =
        "\"'=HYPERLINK(\"\"http://evil.example/?x=\"\"&A1;\"\"Rechnung\"\")\"";
    db::CustomerData taken_over;
    taken_over.name = hyperlink;
    taken_over.company = "@Firma";
    taken_over.phone = "+41 44 123 45 67";
    taken_over.notes = "=1+1";
    taken_over.tags = "-Rabatt";
    db::save_connection(db::save_customer(taken_over), connection_to("web", "=A1", "+Admin"));

    EXPECT_EQ(db::export_csv(file()), 1);
    EXPECT_EQ(read_file(file()), "\xEF\xBB\xBFname;company;phone;email;tags;notes;favorite;type;"
                                 "address;label\r\n" +
                                     hyperlink_cell +
                                     ";\"'@Firma\";\"'+41 44 123 45 67\";;\"'-Rabatt\";\"'=1+1\";0;"
                                     "web;\"'=A1\";\"'+Admin\"\r\n");
    const std::vector<std::string> customers = testing_support::customer_lines();
    std::filesystem::remove(paths::db_path());
    db::init();
    EXPECT_EQ(db::import_csv(file()), 1);
    EXPECT_EQ(testing_support::customer_lines(), customers);

    db::Session session;
    session.customer_id = 1;
    session.started = "2024-03-05T10:00:00";
    session.ended = "2024-03-05T10:30:00";
    session.minutes = 30;
    session.seconds = 1800;
    session.customer = hyperlink;
    session.company = "-";
    session.conn_type = "anydesk";
    session.note = "=1+1";
    const std::string cells = ";" + hyperlink_cell + ";\"'-\";anydesk;\"'=1+1\"";
    const auto record = [&] {
        const std::string written = read_file(file());
        return written.substr(written.find("\r\n") + 2);
    };
    reports::export_sessions_csv(reports::Report({session}), file());
    EXPECT_EQ(record(), "05.03.2024;10:00;10:30;30" + cells + "\r\n");
    reports::export_invoice_csv(reports::Report({session}), file());
    // The hours between minutes and customer are the billing's; the cells around them count.
    EXPECT_TRUE(record().starts_with("05.03.2024;10:00;10:30;30;30;")) << record();
    EXPECT_TRUE(record().ends_with(cells + ";;;;1\r\n")) << record();
}

TEST_F(CsvExportTest, FailuresNameTheFileOrTheBadValue) {
    const auto missing_folder = data_dir.root() / "fehlt" / "out.csv";
    try {
        db::export_csv(missing_folder);
        FAIL() << "no error";
    } catch (const platform::OsError& error) {
        EXPECT_TRUE(error.is_file_not_found()) << error.what();
        EXPECT_TRUE(std::string(error.what())
                        .ends_with(": '" + platform::path_to_utf8(missing_folder) + "'"))
            << error.what();
    }
}

TEST_F(CsvExportTest, UnreadableTimesAreMarkedInsteadOfCountedAndReadableVariantsAreCounted) {
    // As list_sessions reads them: an end it cannot read leaves the session without minutes.
    db::Session broken_start;
    broken_start.customer_id = 1;
    broken_start.started = "05.03.2024 23:50";
    broken_start.ended = "2024-03-06T00:20:00";
    broken_start.time_unreadable = true;
    broken_start.hourly_rate = 120'00;
    db::Session broken_end;
    broken_end.customer_id = 1;
    broken_end.started = "2024-03-06 10:00:00.5";
    broken_end.ended = "später";
    broken_end.time_unreadable = true;
    broken_end.hourly_rate = 120'00;
    db::Session short_form;
    short_form.customer_id = 1;
    short_form.started = "2024-03-07T08:05";
    short_form.ended = "2024-03-07T08:35";
    short_form.minutes = 30;
    short_form.seconds = 1800;
    short_form.hourly_rate = 120'00;

    reports::export_sessions_csv(reports::Report({broken_start, broken_end, short_form}), file());
    EXPECT_EQ(read_file(file()), "\xEF\xBB\xBF"
                                 "Datum;Start;Ende;Minuten;Kunde;Firma;Verbindung;Notiz\r\n"
                                 "05.03.2024 23:50;;00:20;unlesbar;;;;\r\n"
                                 "06.03.2024;10:00;später;unlesbar;;;;\r\n"
                                 "07.03.2024;08:05;08:35;30;;;;\r\n");
    reports::export_invoice_csv(reports::Report({broken_start, broken_end, short_form}), file());
    EXPECT_EQ(read_file(file()),
              "\xEF\xBB\xBF"
              "Datum;Start;Ende;Minuten;Verrechenbar;Stunden;Kunde;Firma;Verbindung;Notiz;"
              "Stundensatz;Betrag;Währung;Sitzungen\r\n"
              "05.03.2024 23:50;;00:20;unlesbar;unlesbar;;;;;;120.00;0.00;CHF;1\r\n"
              "06.03.2024;10:00;später;unlesbar;unlesbar;;;;;;120.00;0.00;CHF;1\r\n"
              "07.03.2024;08:05;08:35;30;30;0.50;;;;;120.00;60.00;CHF;1\r\n");
}

} // namespace
