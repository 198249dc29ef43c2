// The PDF report read back as a document (poppler's pdftotext and pdfinfo): its pieces, their
// order, user text as plain text, page size and page breaks, the title line, column headings and
// page number on every page, no text over other text or off the page; and the export from the
// reports page. Where poppler's tools cannot run, what the file itself tells: a
// whole PDF and its A4 pages.
#include "app/common/qt_text.h"
#include "app/main_window.h"
#include "app/reports/invoice_files.h"
#include "app/reports/invoice_pdf.h"
#include "app/reports/report_pdf.h"
#include "app/reports/reports_page.h"
#include "app/sessions/session_timer_bar.h"
#include "core/billing_settings.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "core/reports/invoice.h"
#include "core/reports/report.h"
#include "recorder/recording.h"
#include "reports/pdf_reading.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <numeric>
#include <string>

using testing_support::Record;
using testing_support::Recorders;

using prompts::Kind;
using namespace pdf_reading;

namespace {
db::Session session(const std::string& started, std::optional<int> minutes,
                    const std::string& customer, const std::string& note) {
    db::Session row;
    // A customer's session: the invoice leaves out those without one.
    row.customer_id = 1;
    row.started = started;
    row.ended = minutes ? std::optional<std::string>(started) : std::nullopt;
    row.minutes = minutes.value_or(0);
    row.customer = customer;
    row.note = note;
    return row;
}

QString file_in(const testing_support::TempDataDir& folder, const char* name) {
    return QString::fromStdString((folder.root() / name).string());
}

void write_report(const std::vector<db::Session>& rows, QDate from, QDate to,
                  const std::optional<QString>& customer, const QString& pdf) {
    const reports::Report report(rows);
    app::write_pdf(app::report_document(report, from, to, customer), pdf);
}

void write_invoice(const std::vector<db::Session>& rows, const billing::Settings& rules, QDate from,
                   QDate to, const QString& pdf) {
    const reports::Invoice invoice = reports::invoice(rows, rules);
    app::write_pdf(app::invoice_document(invoice, from, to, std::nullopt), pdf);
}

std::vector<db::Session> hourly_sessions(int count, const std::function<std::string(int)>& note) {
    std::vector<db::Session> rows;
    for (int i = 0; i < count; ++i) {
        const QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(-i * 3600);
        rows.push_back(
            session(start.toString(Qt::ISODate).toStdString(), i % 90, "Meier", note(i)));
    }
    return rows;
}

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// "Eintrag {i}", with up to `lines` more lines every thirteenth row and far more than a page every
// 120th when `lines` is not 0.
std::function<std::string(int)> numbered_note(int lines) {
    return [lines](int i) {
        std::string note = "Eintrag " + std::to_string(i);
        if (lines > 0 && i % 120 == 0) {
            return note + " " + repeated("Wort ", 1200);
        }
        if (lines > 0 && i % 13 == 0) {
            note += " " + repeated("Drucker im Büro neu eingerichtet, ", 1 + i % lines);
        }
        return note;
    };
}
// The documents of several pages that the page tests read, by name.
void write_long_document(const QString& name, const QString& pdf) {
    const QDate from(2023, 12, 1);
    const QDate to(2024, 1, 1);
    if (name == "one line per row") {
        write_report(hourly_sessions(150, numbered_note(0)), from, to, std::nullopt, pdf);
    } else if (name == "rows of several lines") {
        write_report(hourly_sessions(260, numbered_note(20)), from, to,
                     QStringLiteral("Müller & Söhne"), pdf);
    } else if (name == "invoice of two customers") {
        billing::Settings rules;
        rules.hourly_rate = 120'00;
        std::vector<db::Session> two_customers = hourly_sessions(150, numbered_note(3));
        for (std::size_t i = 0; i < two_customers.size(); i += 2) {
            // Long names and connections: the columns that wrap share what the others leave.
            two_customers[i].customer = "Bern Ingenieurbüro für Tragwerksplanung AG";
            two_customers[i].customer_id = 2;
            two_customers[i].conn_type = "teamviewer";
        }
        write_invoice(two_customers, rules, from, to, pdf);
    } else if (name == "no sessions") {
        write_report({}, from, to, std::nullopt, pdf);
    } else {
        app::PagedTable document(QStringLiteral("Kein Rapport"), {});
        document.add_text(QString::fromStdString(repeated("Wort ", 3000)));
        app::write_pdf(document, pdf);
    }
}
} // namespace

class ReportPdfTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;
    QString answer_save;
    QString answer_question = QStringLiteral("no");

    // Two customers, one with its own rate and one at the default, with sessions of today.
    struct InvoiceData {
        db::Id bern = 0;
        db::Id mueller = 0;
    };
    static InvoiceData add_invoice_data() {
        settings::set(billing::HOURLY_RATE, 150'00);
        settings::set(billing::CURRENCY, "CHF");
        settings::set(billing::STEP, 15);
        settings::set(billing::MINIMUM, 0);
        InvoiceData data;
        data.bern = db::save_customer(testing_support::customer_named("Bern AG"));
        data.mueller = db::save_customer(testing_support::customer_named("Müller & Söhne"));
        db::set_hourly_rate(data.bern, 120'00);
        add_session(data.mueller, QDateTime(QDate::currentDate(), QTime(0, 1)), 10, "Drucker");
        add_session(data.bern, QDateTime(QDate::currentDate(), QTime(0, 2)), 20, "Server");
        add_session(data.bern, QDateTime(QDate::currentDate(), QTime(0, 3)), 61, "Backup");
        add_session(data.bern, QDateTime(QDate::currentDate(), QTime(0, 4)), std::nullopt, "läuft");
        return data;
    }

    // A session of that many minutes from `start`, or running; returns its id.
    static db::Id add_session(db::Id cid, const QDateTime& start, std::optional<int> minutes,
                              const std::string& note) {
        SQLite::Database database = db::open_connection();
        SQLite::Statement insert(database,
                                 "INSERT INTO sessions (customer_id, conn_type, started, ended, "
                                 "note) VALUES (?, 'rdp', ?, ?, ?)");
        insert.bind(1, cid);
        insert.bind(2, start.toString(Qt::ISODate).toStdString());
        if (minutes) {
            insert.bind(3, start.addSecs(*minutes * 60).toString(Qt::ISODate).toStdString());
        }
        insert.bind(4, note);
        insert.exec();
        return database.getLastInsertRowid();
    }

    // The reports page of a shown main window, listing today and yesterday.
    static ReportsPage* show_reports(MainWindow& window) {
        window.show();
        window.nav->button(1)->click();
        ReportsPage* page = window.reports();
        page->date_from->setDate(QDate::currentDate().addDays(-1));
        return page;
    }

    // The data lines of a CSV file, without the byte-order mark and the header.
    static std::vector<std::string> csv_records(const std::filesystem::path& file) {
        std::vector<std::string> lines;
        std::string text = testing_support::read_file(file);
        for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos;
             at = end + 2) {
            lines.push_back(text.substr(at, end - at));
        }
        if (!lines.empty()) {
            lines.erase(lines.begin());
        }
        return lines;
    }

    static std::map<std::string, bool> invoiced_notes() {
        std::map<std::string, bool> marks;
        for (const db::Session& row : db::list_sessions("2000-01-01", "9999-12-31")) {
            marks[row.note] = row.invoiced_at.has_value();
        }
        return marks;
    }

private slots:
    void init() {
        env.reset();
        // The billing settings as a fresh installation has them, but with every session billed
        // on its own; the tests of calls join them.
        settings::set(billing::HOURLY_RATE, settings::Value());
        settings::set(billing::CURRENCY, "CHF");
        settings::set(billing::STEP, 1);
        settings::set(billing::MINIMUM, 0);
        settings::set(billing::CALL_GAP, 0);
        answer_save.clear();
        answer_question = QStringLiteral("no");
        prompts::set_responder([this](const prompts::Request& request) {
            env.requests.append(request);
            if (request.kind == Kind::Question) {
                return answer_question;
            }
            return request.kind == Kind::SaveFile ? answer_save : QString();
        });
    }

    void holds_title_range_rows_oldest_first_and_total() {
        const std::vector<db::Session> rows = {
            // newest first, as the page lists them
            session("2024-03-28T16:45:00", std::nullopt, "Bern AG", "läuft noch"),
            session("2024-03-12T09:05:00", 20, "Müller & Söhne", "<b>fett</b> & \"Zitat\""),
            session("2024-03-01T08:00:00", 45, "Bern AG", ""),
        };
        const QString pdf = file_in(env.folder, "rapport.pdf");
        write_report(rows, QDate(2024, 3, 1), QDate(2024, 3, 31), std::nullopt, pdf);
        QCOMPARE(a4_pages_in_file(pdf), 1);
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const QString text = pdf_text(pdf);
        QVERIFY2(in_order(text, {"Rapport Fernwartung",
                                 "Zeitraum: 01.03.2024 – 31.03.2024",
                                 "Datum",
                                 "Start",
                                 "Min.",
                                 "Kunde",
                                 "Tätigkeit",
                                 "01.03.2024",
                                 "08:00",
                                 "45",
                                 "Bern AG",
                                 "12.03.2024",
                                 "09:05",
                                 "20",
                                 "Müller & Söhne",
                                 "<b>fett</b> & \"Zitat\"",
                                 "28.03.2024",
                                 "16:45",
                                 "0",
                                 "Bern AG",
                                 "läuft noch",
                                 "Total: 1 h 05 min (3 Sitzungen)"}),
                 qPrintable(text));
        QVERIFY(!text.contains("Kunde:"));
        QVERIFY(poppler("pdfinfo", {pdf}).contains("(A4)"));
        QCOMPARE(page_count(pdf), 1);
    }

    // A team's report names each session's technician before what was done.
    void a_teams_report_names_the_technicians() {
        std::vector<db::Session> rows = {
            session("2024-03-12T09:05:00", 20, "Müller & Söhne", "Drucker"),
            session("2024-03-01T08:00:00", 45, "Bern AG", "Mail"),
        };
        rows[0].technician = "Anna";
        rows[1].technician = "Bruno";
        const reports::Report report(rows);
        const QString pdf = file_in(env.folder, "team.pdf");
        app::write_pdf(app::report_document(report, QDate(2024, 3, 1), QDate(2024, 3, 31), {},
                                            /*technician_column=*/true),
                       pdf);
        QCOMPARE(a4_pages_in_file(pdf), 1);
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const QString text = pdf_text(pdf);
        QVERIFY2(in_order(text, {"Kunde", "Techniker", "Tätigkeit", "Bern AG", "Bruno", "Mail",
                                 "Müller & Söhne", "Anna", "Drucker"}),
                 qPrintable(text));
    }

    void unreadable_times_are_marked_instead_of_minutes() {
        db::Session broken = session("2024-03-12T09:05:00", 0, "Bern AG", "x");
        broken.ended = "später";
        broken.time_unreadable = true;
        broken.hourly_rate = 100'00;
        billing::Settings minimum;
        minimum.rules.minimum_minutes = 15;
        const QDate from(2024, 3, 1);
        const QDate to(2024, 3, 31);
        const QString report_pdf = file_in(env.folder, "unlesbar_rapport.pdf");
        write_report({broken}, from, to, std::nullopt, report_pdf);
        const QString invoice_pdf = file_in(env.folder, "unlesbar_abrechnung.pdf");
        write_invoice({broken}, minimum, from, to, invoice_pdf);
        QCOMPARE(a4_pages_in_file(report_pdf), 1);
        QCOMPARE(a4_pages_in_file(invoice_pdf), 1);
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const QString report = pdf_text(report_pdf);
        QVERIFY2(
            in_order(report, {"09:05", "unlesbar", "Bern AG", "Total: 0 h 00 min (1 Sitzungen)"}),
            qPrintable(report));
        const QString invoice = pdf_text(invoice_pdf);
        static const QRegularExpression both(
            QStringLiteral("09:05\\s+später\\s+unlesbar\\s+unlesbar\\s"));
        QVERIFY2(invoice.contains(both), qPrintable(invoice));
        QVERIFY2(!invoice.contains("0.25"), qPrintable(invoice));
    }

    void sessions_without_customer_are_named_as_left_out_of_the_invoice() {
        db::Session quick = session("2024-03-12T09:05:00", 20, "Ohne Kunde", "Anruf");
        quick.customer_id.reset();
        const std::vector<db::Session> rows = {session("2024-03-12T10:00:00", 30, "Bern AG", "x"),
                                               quick};
        billing::Settings settings;
        settings.hourly_rate = 120'00;
        const QString pdf = file_in(env.folder, "ohne_kunde_abrechnung.pdf");
        write_invoice(rows, settings, QDate(2024, 3, 1), QDate(2024, 3, 31), pdf);
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const QString invoice = pdf_text(pdf).simplified();
        QVERIFY2(invoice.contains("Nicht in dieser Abrechnung: 1 Sitzungen ohne Kunde; sie "
                                  "werden abgerechnet, sobald sie einem Kunden zugeordnet "
                                  "sind."),
                 qPrintable(invoice));
        QVERIFY2(!invoice.contains("Anruf"), qPrintable(invoice));
        QVERIFY2(invoice.contains("(1 Sitzungen)"), qPrintable(invoice));
    }

    void names_the_customer_only_when_one_is_chosen() {
        const std::vector<db::Session> rows = {session("2024-03-12T09:05:00", 65, "A&B <AG>", "x")};
        const QString pdf = file_in(env.folder, "kunde.pdf");
        write_report(rows, QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("A&B <AG>"), pdf);
        QCOMPARE(a4_pages_in_file(pdf), 1);
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const QString text = pdf_text(pdf);
        QVERIFY2(in_order(text, {"Zeitraum: 01.03.2024 – 31.03.2024", "Kunde: A&B <AG>", "Datum",
                                 "Total: 1 h 05 min (1 Sitzungen)"}),
                 qPrintable(text));
    }

    void a_long_range_continues_on_further_pages() {
        std::vector<db::Session> rows;
        for (int i = 0; i < 200; ++i) {
            const QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(-i * 3600);
            rows.push_back(session(start.toString(Qt::ISODate).toStdString(), 10, "Meier",
                                   "Eintrag " + std::to_string(i)));
        }
        const QString pdf = file_in(env.folder, "lang.pdf");
        write_report(rows, QDate(2023, 12, 1), QDate(2024, 1, 1), std::nullopt, pdf);
        const int pages = a4_pages_in_file(pdf);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        QCOMPARE(page_count(pdf), pages);
        QVERIFY(pdf_text(pdf, 1).contains("Eintrag 199")); // the oldest row opens the table
        QVERIFY(!pdf_text(pdf, 1).contains("Total:"));
        QVERIFY(pdf_text(pdf, pages).contains("Eintrag 0")); // the newest one closes it
        QVERIFY(pdf_text(pdf, pages).contains("Total: 33 h 20 min (200 Sitzungen)"));
    }

    void every_page_has_title_headings_and_its_number_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<int>("rows");
        const QStringList report_headings{"Datum", "Start", "Min.", "Kunde", "Tätigkeit"};
        QTest::newRow("one line per row") << "Rapport Fernwartung" << report_headings << 150;
        // Notes of up to about ten lines and some longer than a page, the last row among them.
        QTest::newRow("rows of several lines") << "Rapport Fernwartung" << report_headings << 260;
        QTest::newRow("invoice of two customers")
            << "Abrechnung Fernwartung"
            << QStringList{"Datum", "Start", "Min.", "Verr.", "Betrag", "Kunde", "Tätigkeit"}
            << 150;
        QTest::newRow("no table") << "Kein Rapport" << QStringList{} << 0;
    }

    void every_page_has_title_headings_and_its_number() {
        QFETCH(QString, title);
        QFETCH(QStringList, headings);
        QFETCH(int, rows);
        const QString pdf = file_in(env.folder, "seiten.pdf");
        write_long_document(QString::fromLatin1(QTest::currentDataTag()), pdf);
        const int pages = a4_pages_in_file(pdf);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        static const QRegularExpression entry(QStringLiteral("Eintrag (\\d+)\\b"));
        QList<int> entries;
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdf_text(pdf, page);
            const QString where = QStringLiteral("Seite %1:\n%2").arg(page).arg(text);
            QVERIFY2(text.trimmed().startsWith(title), qPrintable(where));
            QVERIFY2(
                text.trimmed().endsWith(QStringLiteral("Seite %1 von %2").arg(page).arg(pages)),
                qPrintable(where));
            const QRegularExpressionMatch first_row = entry.match(text);
            if (first_row.hasMatch()) {
                QVERIFY2(
                    in_order(text.left(first_row.capturedStart()), QStringList{title} + headings),
                    qPrintable(where));
            }
            for (const QRegularExpressionMatch& match : entry.globalMatch(text)) {
                entries << match.captured(1).toInt();
            }
        }
        // Every row once, none lost or doubled at a page break.
        std::sort(entries.begin(), entries.end());
        QList<int> expected(rows);
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(entries, expected);
    }

    // No word is drawn over another one or outside the page's margins: cells keep to their
    // columns and rows, and the pages end above the page number.
    void no_text_over_other_text_or_off_the_page_data() {
        QTest::addColumn<int>("unused");
        for (const char* name : {"one line per row", "rows of several lines",
                                 "invoice of two customers", "no sessions", "no table"}) {
            QTest::newRow(name) << 0;
        }
    }

    void no_text_over_other_text_or_off_the_page() {
        const QString pdf = file_in(env.folder, "seiten.pdf");
        write_long_document(QString::fromLatin1(QTest::currentDataTag()), pdf);
        QVERIFY(a4_pages_in_file(pdf) > 0);
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        // A4 in points less the 15 mm margins, and a little for the boxes' rounding.
        const QRectF inside = QRectF(0, 0, 595, 842).adjusted(42, 42, -42, -42);
        const QList<QList<Word>> pages = page_words(pdf);
        QVERIFY(!pages.isEmpty());
        for (qsizetype page = 0; page < pages.size(); ++page) {
            const QList<Word>& words = pages[page];
            QVERIFY(!words.isEmpty());
            for (qsizetype one = 0; one < words.size(); ++one) {
                const QString where = QStringLiteral("Seite %1: %2 bei %3,%4")
                                          .arg(page + 1)
                                          .arg(words[one].text)
                                          .arg(words[one].box.x())
                                          .arg(words[one].box.y());
                QVERIFY2(inside.contains(words[one].box), qPrintable(where));
                const QRectF core = words[one].box.adjusted(1, 1, -1, -1);
                for (qsizetype other = one + 1; other < words.size(); ++other) {
                    QVERIFY2(!core.intersects(words[other].box.adjusted(1, 1, -1, -1)),
                             qPrintable(where + QStringLiteral(" über ") + words[other].text));
                }
            }
        }
    }

    void a_file_that_cannot_be_written_fails_and_keeps_what_was_there() {
        const reports::Report report;
        const app::PagedTable document =
            app::report_document(report, QDate(2024, 3, 1), QDate(2024, 3, 31), {});
        const QString missing_folder = file_in(env.folder, "fehlt/rapport.pdf");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, app::write_pdf(document, missing_folder));
        QVERIFY(!QFile::exists(missing_folder));

        const std::filesystem::path folder = env.folder.root() / "ordner.pdf";
        std::filesystem::create_directory(folder);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 app::write_pdf(document, QString::fromStdString(folder.string())));
        QVERIFY(std::filesystem::is_directory(folder));
    }

    void page_export_saves_announces_and_opens_the_file() {
        const db::Id cid = db::save_customer(testing_support::customer_named("Huber"));
        db::save_customer(testing_support::customer_named("Anderer"));
        db::start_session(cid, std::nullopt, "anydesk"); // running: 0 minutes in the PDF
        MainWindow window;
        window.show();
        window.nav->button(1)->click();
        ReportsPage* page = window.reports();
        page->customer->setCurrentIndex(page->customer->findData(QVariant::fromValue(cid)));

        answer_save = file_in(env.folder, "Rapport.pdf");
        {
            Recorders recorders; // PATH holds only the opener while it lives
            recorders.install_opener();
            page->export_pdf();
            const std::vector<Record> opened{{testing_support::OPENER,
                                              {QDir::toNativeSeparators(answer_save).toStdString()},
                                              ""}};
            QCOMPARE(recorders.wait_for(1), opened);
        }

        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("PDF gespeichert"));
        QVERIFY(env.boxes(Kind::Critical).isEmpty());
        QCOMPARE(a4_pages_in_file(answer_save), 1);
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const QString text = pdf_text(answer_save);
        QVERIFY2(in_order(text, {"Kunde: Huber", "Huber", "Total: 0 h 00 min (1 Sitzungen)"}),
                 qPrintable(text));
    }

    void invoice_has_a_section_per_customer_and_marks_exactly_the_exported_sessions() {
        add_invoice_data();
        MainWindow window;
        window.show();
        window.nav->button(1)->click();
        ReportsPage* page = window.reports();
        answer_save = file_in(env.folder, "abrechnung_test.pdf");
        answer_question = QStringLiteral("yes");

        page->export_invoice();

        QVERIFY(env.boxes(Kind::Critical).isEmpty());
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Abrechnung gespeichert"));
        const QList<prompts::Request> questions = env.boxes(Kind::Question);
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].text.contains("Die 3 abgerechneten Sitzungen"),
                 qPrintable(questions[0].text));
        // The running session was exported with nothing to bill and is not marked.
        QCOMPARE(invoiced_notes(), (std::map<std::string, bool>{
                                       {"Backup", true},
                                       {"Drucker", true},
                                       {"Server", true},
                                       {"läuft", false},
                                   }));
        const std::string csv =
            testing_support::read_file(env.folder.root() / "abrechnung_test.csv");
        QVERIFY(csv.starts_with("\xEF\xBB\xBF"
                                "Datum;Start;Ende;Minuten;Verrechenbar;Stunden;Kunde;Firma;"
                                "Verbindung;Notiz;Stundensatz;Betrag;Währung;Sitzungen\r\n"));
        QVERIFY2(csv.find(";61;75;1.25;Bern AG;;rdp;Backup;120.00;150.00;CHF;1\r\n") !=
                     std::string::npos,
                 csv.c_str());
        QVERIFY2(csv.find("läuft") == std::string::npos, csv.c_str());
        QCOMPARE(a4_pages_in_file(answer_save), 1);
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const QString text = pdf_text(answer_save);
        // The running session is left out and named as left out.
        QVERIFY2(in_order(text, {"Abrechnung Fernwartung",
                                 "Bern AG",
                                 "Verr.",
                                 "Std.",
                                 "Betrag",
                                 "20",
                                 "30",
                                 "0.50",
                                 "CHF 60.00",
                                 "Server",
                                 "61",
                                 "75",
                                 "1.25",
                                 "CHF 150.00",
                                 "Backup",
                                 "Total Bern AG: 1.75 h verrechenbar · CHF 210.00 (2 Sitzungen)",
                                 "Müller & Söhne",
                                 "10",
                                 "15",
                                 "0.25",
                                 "CHF 37.50",
                                 "Drucker",
                                 "Total Müller & Söhne: 0.25 h verrechenbar · CHF 37.50 "
                                 "(1 Sitzungen)",
                                 "Total aller Kunden: 2.00 h verrechenbar · CHF 247.50 "
                                 "(3 Sitzungen)",
                                 "Nicht in dieser Abrechnung: 1 laufende Sitzungen."}),
                 qPrintable(text));
        QVERIFY(!text.contains("Kunde:"));
        QVERIFY(!text.contains("läuft"));
    }

    void invoice_of_one_customer_left_unmarked_when_declined() {
        const InvoiceData data = add_invoice_data();
        MainWindow window;
        window.show();
        window.nav->button(1)->click();
        ReportsPage* page = window.reports();
        page->customer->setCurrentIndex(page->customer->findData(QVariant::fromValue(data.bern)));
        answer_save = file_in(env.folder, "bern.pdf");

        page->export_invoice();

        QCOMPARE(env.boxes(Kind::Question).size(), 1);
        QCOMPARE(invoiced_notes(), (std::map<std::string, bool>{
                                       {"Backup", false},
                                       {"Drucker", false},
                                       {"Server", false},
                                       {"läuft", false},
                                   }));
        QVERIFY(std::filesystem::exists(env.folder.root() / "bern.csv"));
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const QString text = pdf_text(answer_save);
        QVERIFY2(in_order(text, {"Kunde: Bern AG", "Server", "Backup",
                                 "Total: 1.75 h verrechenbar · CHF 210.00 (2 Sitzungen)"}),
                 qPrintable(text));
        QVERIFY(!text.contains("Müller"));
    }

    void invoice_bills_only_sessions_not_yet_invoiced() {
        settings::set(billing::HOURLY_RATE, 120'00);
        const db::Id kuhn = db::save_customer(testing_support::customer_named("Kuhn"));
        const QDateTime today(QDate::currentDate(), QTime(0, 1));
        const db::Id earlier = add_session(kuhn, today, 60, "Schon verrechnet");
        add_session(kuhn, today.addSecs(3600), 30, "Neu");
        db::set_invoiced({earlier}, true);
        MainWindow window;
        ReportsPage* page = show_reports(window);
        QVERIFY(!page->open_only->isChecked());
        answer_save = file_in(env.folder, "kuhn.pdf");
        answer_question = QStringLiteral("yes");

        page->export_invoice();

        const QList<prompts::Request> questions = env.boxes(Kind::Question);
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].text.contains("Die 1 abgerechneten Sitzungen"),
                 qPrintable(questions[0].text));
        const std::vector<std::string> records = csv_records(env.folder.root() / "kuhn.csv");
        QCOMPARE(records.size(), std::size_t{1});
        QVERIFY2(records[0].find(";30;30;0.50;Kuhn;;rdp;Neu;120.00;60.00;CHF") != std::string::npos,
                 records[0].c_str());
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const QString text = pdf_text(answer_save);
        QVERIFY2(in_order(text, {"Neu", "Total Kuhn: 0.50 h verrechenbar · CHF 60.00 (1 Sitzungen)",
                                 "Total aller Kunden: 0.50 h verrechenbar · CHF 60.00 "
                                 "(1 Sitzungen)",
                                 "Nicht in dieser Abrechnung: 1 bereits verrechnete Sitzungen."}),
                 qPrintable(text));
        QVERIFY(!text.contains("Schon verrechnet"));
    }

    void session_ended_from_the_timer_bar_is_billed_by_the_next_invoice() {
        settings::set(billing::HOURLY_RATE, 120'00);
        const db::Id kuhn = db::save_customer(testing_support::customer_named("Kuhn"));
        // Ten seconds short of half an hour: 30 minutes however long the test takes.
        QDateTime start = QDateTime::currentDateTime().addSecs(-30 * 60 + 10);
        start.setTime(QTime(start.time().hour(), start.time().minute(), start.time().second()));
        const db::Id sid = add_session(kuhn, start, std::nullopt, "");
        MainWindow window;
        window.timer_bar->start(sid, QStringLiteral("Kuhn"));
        ReportsPage* page = show_reports(window);
        QCOMPARE(page->rows().size(), std::size_t{1});
        QVERIFY(!page->rows()[0].ended);
        window.findChild<QLineEdit*>("timerNote")->setText(QStringLiteral("Drucker"));
        ui_test::button(window.timer_bar, QStringLiteral("Sitzung beenden"))->click();
        QVERIFY(!window.timer_bar->running());

        answer_save = file_in(env.folder, "rapport.csv");
        page->export_csv();
        const std::vector<std::string> report = csv_records(env.folder.root() / "rapport.csv");
        QCOMPARE(report.size(), std::size_t{1});
        QVERIFY2(report[0].find(";30;Kuhn;;rdp;Drucker") != std::string::npos, report[0].c_str());

        answer_save = file_in(env.folder, "kuhn.pdf");
        answer_question = QStringLiteral("yes");
        page->export_invoice();
        QVERIFY(env.boxes(Kind::Critical).isEmpty());
        const std::vector<std::string> invoice = csv_records(env.folder.root() / "kuhn.csv");
        QCOMPARE(invoice.size(), std::size_t{1});
        QVERIFY2(invoice[0].find(";30;30;0.50;Kuhn;;rdp;Drucker;120.00;60.00;CHF") !=
                     std::string::npos,
                 invoice[0].c_str());
        QCOMPARE(invoiced_notes(), (std::map<std::string, bool>{{"Drucker", true}}));
    }

    void invoice_without_a_rate_says_what_is_missing_and_writes_nothing() {
        const db::Id meier = db::save_customer(testing_support::customer_named("Meier"));
        const db::Id kuhn = db::save_customer(testing_support::customer_named("Kuhn"));
        db::set_hourly_rate(kuhn, 100'00);
        const QDateTime today(QDate::currentDate(), QTime(0, 1));
        add_session(meier, today, 30, "eins");
        add_session(kuhn, today.addSecs(3600), 30, "zwei");
        MainWindow window;
        ReportsPage* page = show_reports(window);
        answer_save = file_in(env.folder, "abrechnung.pdf");
        answer_question = QStringLiteral("yes");

        page->export_invoice();

        const QList<prompts::Request> warnings = env.boxes(Kind::Warning);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].text.contains("Es fehlt ein Stundensatz für: Meier."),
                 qPrintable(warnings[0].text));
        QVERIFY(env.boxes(Kind::SaveFile).isEmpty());
        QVERIFY(env.boxes(Kind::Question).isEmpty());
        QVERIFY(!QFile::exists(answer_save));
        QCOMPARE(invoiced_notes(), (std::map<std::string, bool>{{"eins", false}, {"zwei", false}}));

        // With nothing open to bill, nothing is written either.
        db::set_hourly_rate(meier, 100'00);
        db::set_invoiced({1, 2}, true);
        page->export_invoice();
        QCOMPARE(env.boxes(Kind::Information).size(), 1);
        QVERIFY(env.boxes(Kind::SaveFile).isEmpty());
    }

    void invoice_pdf_and_csv_bill_the_calls_the_reports_page_totals() {
        settings::set(billing::HOURLY_RATE, 150'00);
        settings::set(billing::STEP, 15);
        settings::set(billing::MINIMUM, 15);
        settings::set(billing::CALL_GAP, 10);
        const db::Id bern = db::save_customer(testing_support::customer_named("Bern AG"));
        const db::Id mueller = db::save_customer(testing_support::customer_named("Müller"));
        db::set_hourly_rate(bern, 120'00);
        const QDateTime today(QDate::currentDate(), QTime(0, 1));
        const auto add = [&](db::Id cid, int minute, std::optional<int> minutes, const char* type,
                             const std::string& note) {
            const db::Id sid = add_session(cid, today.addSecs(minute * 60), minutes, note);
            db::with_database([&](SQLite::Database& database) {
                SQLite::Statement update(database,
                                         "UPDATE sessions SET conn_type = ? WHERE id = ?");
                update.bind(1, type);
                update.bind(2, sid);
                update.exec();
            });
        };
        // Bern: three tries within one call of 23 minutes; Müller: two calls two hours apart.
        add(bern, 0, 1, "anydesk", "AnyDesk versucht");
        add(bern, 2, 2, "teamviewer", "");
        add(mueller, 3, 10, "anydesk", "Drucker");
        add(bern, 9, 20, "rdp", "Server");
        add(mueller, 120, 1, "anydesk", "Kabel");
        add(bern, 180, std::nullopt, "rdp", "läuft");
        MainWindow window;
        ReportsPage* page = show_reports(window);
        QCOMPARE(page->billing_total->text(), QStringLiteral("Verrechenbar: 1.00 h · CHF 135.00"));
        answer_save = file_in(env.folder, "anrufe.pdf");
        answer_question = QStringLiteral("yes");

        page->export_invoice();

        const QList<prompts::Request> questions = env.boxes(Kind::Question);
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].text.contains("Die 5 abgerechneten Sitzungen"),
                 qPrintable(questions[0].text));
        QCOMPARE(invoiced_notes(), (std::map<std::string, bool>{{"", true},
                                                                {"AnyDesk versucht", true},
                                                                {"Drucker", true},
                                                                {"Kabel", true},
                                                                {"Server", true},
                                                                {"läuft", false}}));
        const std::vector<std::string> lines = csv_records(env.folder.root() / "anrufe.csv");
        QCOMPARE(lines.size(), std::size_t{3});
        billing::Cents amounts = 0;
        billing::HourHundredths hours = 0;
        for (const std::string& line : lines) {
            std::vector<std::string> cells;
            for (std::size_t at = 0, end = 0; end != std::string::npos; at = end + 1) {
                end = line.find(';', at);
                cells.push_back(line.substr(at, end == std::string::npos ? end : end - at));
            }
            // The notes may hold the separator; the amount is the third cell from the end.
            hours += *billing::parse_cents(cells.at(5));
            amounts += *billing::parse_cents(cells.at(cells.size() - 3));
        }
        QCOMPARE(billing::format_hours(hours), std::string("1.00"));
        QCOMPARE(billing::format_cents(amounts), std::string("135.00"));
        QVERIFY2(lines[1].find(";23;30;0.50;Bern AG;;anydesk, teamviewer, rdp;"
                               "\"AnyDesk versucht; Server\";120.00;60.00;CHF;3") !=
                     std::string::npos,
                 lines[1].c_str());
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const QString text = pdf_text(answer_save);
        QVERIFY2(text.contains("Total aller Kunden: 1.00 h verrechenbar · CHF 135.00 "
                               "(5 Sitzungen)"),
                 qPrintable(text));
        QVERIFY2(in_order(text,
                          {"Bern AG", "23", "30", "0.50", "CHF 60.00",
                           "Total Bern AG: 0.50 h verrechenbar · CHF 60.00 (3 Sitzungen)", "Müller",
                           "Total Müller: 0.50 h verrechenbar · CHF 75.00 "
                           "(2 Sitzungen)"}),
                 qPrintable(text));
        // Each word in order, wherever the columns wrap beside each other.
        const QString words = text.simplified();
        QVERIFY2(
            in_order(words, QStringLiteral("AnyDesk, TeamViewer, RDP (3 Sitzungen)").split(' ')),
            qPrintable(words));
        QVERIFY2(in_order(words, QStringLiteral("AnyDesk versucht; Server").split(' ')),
                 qPrintable(words));
    }

    void invoice_totals_add_up_the_lines_and_user_text_stays_text() {
        billing::Settings settings;
        settings.hourly_rate = 100'00;
        settings.rules.call_gap_minutes = 0;
        std::vector<db::Session> rows;
        for (int minute = 0; minute < 3; ++minute) {
            db::Session row = session(QDateTime(QDate(2024, 3, 5), QTime(10, minute * 5))
                                          .toString(Qt::ISODate)
                                          .toStdString(),
                                      1, "Firma %1 AG %4", "%2 <h1>erledigt</h1>");
            row.seconds = 60;
            row.customer_id = 7;
            rows.push_back(row);
        }
        const QString pdf = file_in(env.folder, "summen.pdf");
        write_invoice(rows, settings, QDate(2024, 3, 1), QDate(2024, 3, 31), pdf);
        QCOMPARE(a4_pages_in_file(pdf), 1);
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const QString text = pdf_text(pdf).simplified();
        QCOMPARE(text.count("0.02"), 3);
        // Without blanks: the note wraps where its column ends, even inside its tags.
        const auto compact = [](QString words) { return words.remove(QLatin1Char(' ')); };
        const QString money = QStringLiteral("CHF 5.01");
        QVERIFY2(
            in_order(
                compact(text),
                {compact("Firma %1 AG %4"), compact("%2 <h1>erledigt</h1>"),
                 compact("%2 <h1>erledigt</h1>"), compact("%2 <h1>erledigt</h1>"),
                 compact("Total Firma %1 AG %4: 0.06 h verrechenbar · " + money + " (3 Sitzungen)"),
                 compact("Total aller Kunden: 0.06 h verrechenbar · " + money + " (3 Sitzungen)")}),
            qPrintable(text));
        QCOMPARE(compact(text).count(compact("%2 <h1>erledigt</h1>")), 3);
    }

    void invoice_files_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("csv");
        QTest::newRow("pdf") << "/a/abrechnung.pdf"
                             << "/a/abrechnung.pdf"
                             << "/a/abrechnung.csv";
        QTest::newRow("capital PDF") << "/a/Kunden.PDF"
                                     << "/a/Kunden.PDF"
                                     << "/a/Kunden.csv";
        QTest::newRow("no suffix") << "/a/abrechnung"
                                   << "/a/abrechnung.pdf"
                                   << "/a/abrechnung.csv";
        QTest::newRow("csv") << "/a/abrechnung.csv"
                             << "/a/abrechnung.csv.pdf"
                             << "/a/abrechnung.csv.csv";
        QTest::newRow("dotted name") << "/a/Rechnung 2024.03"
                                     << "/a/Rechnung 2024.03.pdf"
                                     << "/a/Rechnung 2024.03.csv";
        QTest::newRow("just .pdf") << "/a/.pdf"
                                   << "/a/.pdf"
                                   << "/a/.csv";
    }

    void invoice_files() {
        QFETCH(QString, chosen);
        const app::InvoiceFiles files = app::invoice_files(chosen);
        QTEST(files.pdf, "pdf");
        QTEST(files.csv, "csv");
    }

    void invoice_replaces_a_csv_only_when_asked_and_marks_only_after_both_files() {
        add_invoice_data();
        MainWindow window;
        ReportsPage* page = show_reports(window);
        const std::filesystem::path customers = env.folder.root() / "Kunden.csv";
        testing_support::write_file(customers, "Kundenliste");
        QString replace_answer = QStringLiteral("no");
        prompts::set_responder([&](const prompts::Request& request) {
            env.requests.append(request);
            if (request.kind == Kind::Question) {
                return request.destructive ? replace_answer : QStringLiteral("yes");
            }
            return request.kind == Kind::SaveFile ? answer_save : QString();
        });

        // An existing CSV is named in a question; "Nein" writes nothing and marks nothing.
        answer_save = file_in(env.folder, "Kunden.pdf");
        page->export_invoice();
        QList<prompts::Request> questions = env.boxes(Kind::Question);
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions[0].destructive);
        QVERIFY2(questions[0].text.contains(
                     QDir::toNativeSeparators(QString::fromStdString(customers.string()))),
                 qPrintable(questions[0].text));
        QCOMPARE(testing_support::read_file(customers), std::string("Kundenliste"));
        QVERIFY(!QFile::exists(answer_save));
        QCOMPARE(window.statusBar()->currentMessage(), QString());

        // "Ja" replaces it, and the marking question names both files.
        replace_answer = QStringLiteral("yes");
        page->export_invoice();
        questions = env.boxes(Kind::Question);
        QCOMPARE(questions.size(), 3);
        QVERIFY(QFile::exists(answer_save));
        QVERIFY(testing_support::read_file(customers).starts_with("\xEF\xBB\xBF"
                                                                  "Datum;"));
        QVERIFY2(questions[2].text.contains(QDir::toNativeSeparators(answer_save)) &&
                     questions[2].text.contains(
                         QDir::toNativeSeparators(QString::fromStdString(customers.string()))),
                 qPrintable(questions[2].text));
        QCOMPARE(invoiced_notes().at("Server"), true);
        db::set_invoiced({1, 2, 3}, false);

        // A name ending in ".csv" keeps both files apart.
        env.requests.clear();
        answer_save = file_in(env.folder, "abrechnung.csv");
        page->export_invoice();
        QVERIFY(!QFile::exists(answer_save));
        QCOMPARE(a4_pages_in_file(answer_save + ".pdf"), 1);
        QCOMPARE(csv_records(env.folder.root() / "abrechnung.csv.csv").size(), std::size_t{3});
        QCOMPARE(invoiced_notes().at("Server"), true);
        db::set_invoiced({1, 2, 3}, false);

        // A folder in the way of the CSV: the PDF is there, the box says so, nothing is marked.
        env.requests.clear();
        std::filesystem::create_directory(env.folder.root() / "im_weg.csv");
        answer_save = file_in(env.folder, "im_weg.pdf");
        window.statusBar()->clearMessage();
        page->export_invoice();
        const QList<prompts::Request> errors = env.boxes(Kind::Critical);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.startsWith(QStringLiteral("Das PDF ist gespeichert:\n") +
                                           QDir::toNativeSeparators(answer_save)),
                 qPrintable(errors[0].text));
        QVERIFY2(errors[0].text.contains("Die Sitzungen sind nicht als verrechnet markiert"),
                 qPrintable(errors[0].text));
        QCOMPARE(a4_pages_in_file(answer_save), 1);
        QVERIFY(env.boxes(Kind::Question).isEmpty());
        QCOMPARE(window.statusBar()->currentMessage(), QString());
        QCOMPARE(invoiced_notes().at("Server"), false);
    }
};

QTEST_MAIN(ReportPdfTest)
#include "report_pdf_test.moc"
