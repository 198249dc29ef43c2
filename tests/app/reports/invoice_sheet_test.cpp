// The invoice PDF read back: its blocks and sums, the address where the envelope window is, the
// cancel mark, headings and page numbers on every page of a long invoice, the bottom of the
// last page left to the payment part, the logo, and nothing written for a bill that cannot be
// paid.
#include "app/reports/invoice_letterhead.h"
#include "app/reports/invoice_sheet.h"
#include "core/invoice_amounts.h"
#include "core/logfile.h"
#include "core/paths.h"
#include "reports/pdf_reading.h"
#include "support/temp_data_dir.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <stdexcept>

using namespace pdf_reading;

namespace {

constexpr qreal POINTS_PER_MM = 72 / 25.4;
constexpr qreal SHEET_HEIGHT_MM = 297;
constexpr qreal QR_BILL_HEIGHT_MM = 105;

billing::InvoiceLine line(int day, const std::string& note, billing::Cents amount) {
    billing::InvoiceLine line;
    line.date = QDate(2026, 12, day).toString("dd.MM.yyyy").toStdString();
    line.time = "09:00–10:15";
    line.minutes = 75;
    line.billable_minutes = 90;
    line.note = note;
    line.connection = "AnyDesk, RDP";
    line.amount = amount;
    return line;
}

// An invoice of three lines, one from a prepaid block, for 1'234.57 net.
app::InvoiceSheet sample_sheet(std::optional<int> vat_rate = std::nullopt,
                               bool swiss_rounding = false) {
    app::InvoiceSheet sheet;
    sheet.sender.firm = "Korvanel Informatik GmbH";
    sheet.sender.name = "Lea Brunner";
    sheet.sender.street = "Seestrasse 12";
    sheet.sender.postal_code = "8800";
    sheet.sender.town = "Thalwil";
    sheet.sender.email = "lea@korvanel.ch";
    sheet.sender.phone = "+41 44 123 45 67";
    sheet.sender.vat_number = "CHE-123.456.789 MWST";
    sheet.sender.closing_text = "Vielen Dank für deinen Auftrag.\nFreundliche Grüsse";
    sheet.recipient = {"Marco Huber", "Huber Treuhand AG", "Bahnhofstrasse 5", "3011", "Bern",
                       "CH"};
    sheet.number = "2026-0007";
    sheet.created = "2026-12-21";
    sheet.due = "2027-01-20";
    sheet.range_from = "2026-12-01";
    sheet.range_to = "2026-12-31";
    sheet.currency = "CHF";
    sheet.hourly_rate = 120'00;
    sheet.lines = {line(3, "Neustart", 1'000'00), line(9, "<b>fett</b> & %1", 234'57),
                   line(17, "Drucker", 180'00)};
    sheet.lines[2].from_block = true;
    sheet.lines[2].amount = 0;
    const billing::InvoiceAmounts amounts =
        billing::invoice_amounts(1'234'57, vat_rate, swiss_rounding);
    sheet.net = amounts.net;
    sheet.vat_rate = vat_rate;
    sheet.vat = amounts.vat;
    sheet.rounding = amounts.rounding;
    sheet.total = amounts.total;
    return sheet;
}

payment::QrBill qr_bill() {
    payment::QrBill bill;
    bill.account = "CH93 0076 2011 6238 5295 7";
    bill.creditor = {"Korvanel Informatik GmbH", "Seestrasse", "12", "8800", "Thalwil", "CH"};
    bill.amount = 1'234'57;
    return bill;
}

std::vector<billing::InvoiceLine> numbered_lines(int count) {
    std::vector<billing::InvoiceLine> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back(line(1 + i % 28, "Eintrag " + std::to_string(i), 180'00));
    }
    return lines;
}

QString text_of(const QString& pdf, int page = 0) {
    return pdf_text(pdf, page).simplified();
}

// The words of a page whose text is one of `texts`.
QList<Word> words_among(const QList<Word>& words, const QStringList& texts) {
    QList<Word> found;
    for (const Word& word : words) {
        if (texts.contains(word.text)) {
            found.append(word);
        }
    }
    return found;
}

QRectF in_points(const QRectF& millimetres) {
    return {millimetres.topLeft() * POINTS_PER_MM, millimetres.size() * POINTS_PER_MM};
}

// The page as a grey picture at `dpi`, drawn by poppler.
QImage rendered_page(const QString& pdf, int page, int dpi) {
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {"-png", "-gray", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                   QString::number(page), pdf});
    process.waitForFinished(30000);
    return QImage::fromData(process.readAllStandardOutput(), "PNG");
}

} // namespace

class InvoiceSheetTest : public QObject {
    Q_OBJECT

    testing_support::TempDataDir folder;

    QString file(const char* name) const {
        return QString::fromStdString((folder.root() / name).string());
    }

    // Writes the sheet and checks that a whole A4 PDF came out; skips reading it back where
    // poppler cannot run.
    QString written(const app::InvoiceSheet& sheet, const char* name) {
        const QString pdf = file(name);
        app::write_invoice_sheet(pdf, sheet);
        if (a4_pages_in_file(pdf) < 1) {
            qWarning() << "no whole A4 PDF:" << pdf;
            return {};
        }
        return pdf;
    }

private slots:
    void initTestCase() {
        std::filesystem::create_directories(paths::log_path().parent_path());
        logfile::setup(paths::log_path());
    }

    void shows_the_blocks_and_sums_data() {
        QTest::addColumn<int>("vat_rate");
        QTest::addColumn<bool>("swiss_rounding");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<int>("payment_days");
        QTest::addColumn<QStringList>("sums");
        // Patterns of what the text must not hold.
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("net only") << -1 << false << QStringLiteral("CHF") << 30
                                  << QStringList{"Total netto 1'234.57", "Total CHF 1'234.57",
                                                 "Zahlbar innert 30 Tagen"}
                                  << QStringList{"MWST \\d", "Rundung"};
        QTest::newRow("VAT and rounding")
            << 810 << true << QStringLiteral("CHF") << 1
            << QStringList{"Total netto 1'234.57", "MWST 8.1 % 100.00", "Rundung -0.02",
                           "Total CHF 1'334.55", "Zahlbar innert 1 Tag"}
            << QStringList{};
        QTest::newRow("VAT in euros") << 770 << false << QStringLiteral("EUR") << 0
                                      << QStringList{"Total netto 1'234.57", "MWST 7.7 % 95.06",
                                                     "Total EUR 1'329.63", "Zahlbar sofort"}
                                      << QStringList{"Rundung", "CHF"};
    }

    void shows_the_blocks_and_sums() {
        QFETCH(int, vat_rate);
        QFETCH(bool, swiss_rounding);
        QFETCH(QString, currency);
        QFETCH(int, payment_days);
        QFETCH(QStringList, sums);
        QFETCH(QStringList, absent);
        app::InvoiceSheet sheet = sample_sheet(
            vat_rate < 0 ? std::nullopt : std::optional<int>(vat_rate), swiss_rounding);
        sheet.currency = currency.toStdString();
        sheet.payment_days = payment_days;
        const QString pdf = written(sheet, "blocks.pdf");
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(a4_pages_in_file(pdf), 1);
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const QString text = text_of(pdf);
        QVERIFY2(in_order(text, {"Korvanel Informatik GmbH", "Lea Brunner", "Seestrasse 12",
                                 "8800 Thalwil", "lea@korvanel.ch", "+41 44 123 45 67",
                                 "CHE-123.456.789 MWST"}),
                 qPrintable(text));
        QVERIFY2(
            in_order(text, {"Huber Treuhand AG", "Marco Huber", "Bahnhofstrasse 5", "3011 Bern"}),
            qPrintable(text));
        QVERIFY2(!text.contains("Schweiz"), qPrintable(text));
        QVERIFY2(in_order(text, {"Rechnung 2026-0007",
                                 "Rechnungsdatum: 21.12.2026",
                                 "Fällig am: 20.01.2027",
                                 "Leistungszeitraum: 01.12.2026 – 31.12.2026",
                                 "Stundenansatz: " + currency + " 120.00",
                                 "Datum",
                                 "Zeit",
                                 "Dauer",
                                 "Verrechnet",
                                 "Tätigkeit",
                                 "Verbindung",
                                 "Betrag " + currency,
                                 "03.12.2026",
                                 "09:00–10:15",
                                 "1 h 15 min",
                                 "1 h 30 min",
                                 "Neustart",
                                 "AnyDesk, RDP",
                                 "1'000.00",
                                 "09.12.2026",
                                 "<b>fett</b> & %1",
                                 "234.57",
                                 "17.12.2026",
                                 "Drucker",
                                 "aus Kontingent 0.00"}),
                 qPrintable(text));
        QVERIFY2(in_order(text, sums + QStringList{"Vielen Dank für deinen Auftrag.",
                                                   "Freundliche Grüsse", "Seite 1 von 1"}),
                 qPrintable(text));
        for (const QString& missing : absent) {
            QVERIFY2(!text.contains(QRegularExpression(missing)),
                     qPrintable(missing + " in " + text));
        }
    }

    // A team's invoice names who worked on each line; a local one has no such column.
    void a_teams_lines_name_their_technicians() {
        app::InvoiceSheet sheet = sample_sheet();
        sheet.lines[0].technician = "Anna, Bruno";
        const QString team = written(sheet, "team.pdf");
        const QString local = written(sample_sheet(), "local.pdf");
        QVERIFY(!team.isEmpty() && !local.isEmpty());
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const QString text = text_of(team);
        // The narrow column wraps the names.
        QVERIFY2(in_order(text, {"Tätigkeit", "Verbindung", "Techniker", "Betrag CHF", "Neustart",
                                 "Anna,", "1'000.00", "Bruno", "Drucker"}),
                 qPrintable(text));
        QVERIFY(!text_of(local).contains("Techniker"));
    }

    void letterhead_lines_data() {
        QTest::addColumn<QString>("sender_country");
        QTest::addColumn<QString>("recipient_country");
        QTest::addColumn<QString>("sender_last");
        QTest::addColumn<int>("sender_count");
        QTest::addColumn<QString>("recipient_last");
        QTest::addColumn<int>("recipient_count");
        const auto row = [](const char* name, const char* sender_country,
                            const char* recipient_country, const char* sender_last,
                            int sender_count, const char* recipient_last, int recipient_count) {
            QTest::newRow(name) << QString(sender_country) << QString(recipient_country)
                                << QString(sender_last) << sender_count << QString(recipient_last)
                                << recipient_count;
        };
        row("both in Switzerland", "CH", "CH", "8800 Thalwil", 4, "3011 Bern", 4);
        row("recipient abroad", "CH", "DE", "8800 Thalwil", 4, "Deutschland", 5);
        row("sender abroad, recipient at home", "AT", "AT", "Österreich", 5, "3011 Bern", 4);
        row("a country by its code", "CH", "ES", "8800 Thalwil", 4, "ES", 5);
        row("no country given", "CH", "", "8800 Thalwil", 4, "3011 Bern", 4);
    }

    void letterhead_lines() {
        QFETCH(QString, sender_country);
        QFETCH(QString, recipient_country);
        QFETCH(QString, sender_last);
        QFETCH(int, sender_count);
        QFETCH(QString, recipient_last);
        QFETCH(int, recipient_count);
        app::InvoiceSheet sheet = sample_sheet();
        sheet.sender.country = sender_country.toStdString();
        sheet.sender.email.clear();
        sheet.sender.phone = "  ";
        sheet.sender.vat_number.clear();
        sheet.recipient.country = recipient_country.toStdString();
        // Empty and blank fields give no line.
        const QStringList sender = app::sender_lines(sheet.sender);
        QCOMPARE(sender.last(), sender_last);
        QCOMPARE(sender.size(), sender_count);
        const QStringList recipient = app::recipient_lines(sheet.recipient, sheet.sender.country);
        QCOMPARE(recipient.last(), recipient_last);
        QCOMPARE(recipient.size(), recipient_count);
    }

    void address_stands_in_the_envelope_window_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<qreal>("left_mm");
        QTest::newRow("right window") << int(billing::AddressWindow::right) << 118.0;
        QTest::newRow("left window") << int(billing::AddressWindow::left) << 20.0;
    }

    void address_stands_in_the_envelope_window() {
        QFETCH(int, window);
        QFETCH(qreal, left_mm);
        app::InvoiceSheet sheet = sample_sheet();
        sheet.sender.address_window = billing::AddressWindow(window);
        sheet.recipient.country = "DE";
        const QRectF field = app::address_field_mm(sheet.sender.address_window);
        // Where the windows of C5 envelopes for A4 folded twice are.
        QVERIFY2(qAbs(field.left() - left_mm) <= 5, qPrintable(QString::number(field.left())));
        QVERIFY(field.top() >= 45 && field.top() <= 60 && field.bottom() <= 95);
        const QString pdf = written(sheet, "window.pdf");
        QVERIFY(!pdf.isEmpty());
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const QList<Word> words = page_words(pdf).value(0);
        const QStringList address =
            app::recipient_lines(sheet.recipient, "CH").join(' ').split(' ');
        const QList<Word> placed = words_among(words, address);
        QCOMPARE(placed.size(), address.size());
        const QRectF window_points = in_points(field);
        for (const Word& word : placed) {
            QVERIFY2(window_points.contains(word.box),
                     qPrintable(word.text + " outside the window"));
        }
        for (const Word& word : words) {
            if (!address.contains(word.text)) {
                QVERIFY2(!window_points.intersects(word.box),
                         qPrintable(word.text + " inside the window"));
            }
        }
    }

    void cancelled_invoice_is_marked_on_every_page() {
        app::InvoiceSheet sheet = sample_sheet();
        sheet.lines = numbered_lines(70);
        const QString open = written(sheet, "offen.pdf");
        sheet.cancelled = true;
        const QString cancelled = written(sheet, "storniert.pdf");
        QVERIFY(!open.isEmpty() && !cancelled.isEmpty());
        QVERIFY(a4_pages_in_file(cancelled) >= 2);
        QCOMPARE(a4_pages_in_file(cancelled), a4_pages_in_file(open));
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        QVERIFY(!text_of(open).contains("STORNIERT"));
        for (int page = 1; page <= page_count(cancelled); ++page) {
            QCOMPARE(text_of(cancelled, page).count("STORNIERT"), 1);
        }
    }

    void long_invoice_repeats_its_headings_and_numbers_its_pages() {
        app::InvoiceSheet sheet = sample_sheet();
        sheet.lines = numbered_lines(120);
        sheet.lines[77].from_block = true;
        const QString pdf = written(sheet, "lang.pdf");
        QVERIFY(!pdf.isEmpty());
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const int pages = page_count(pdf);
        QVERIFY(pages >= 3);
        QCOMPARE(a4_pages_in_file(pdf), pages);
        QString all;
        for (int page = 1; page <= pages; ++page) {
            const QString text = text_of(pdf, page);
            QVERIFY2(in_order(text, {"Rechnung 2026-0007", "Datum", "Zeit", "Dauer", "Verrechnet",
                                     "Tätigkeit", "Verbindung", "Betrag CHF",
                                     QStringLiteral("Seite %1 von %2").arg(page).arg(pages)}),
                     qPrintable(text));
            QCOMPARE(text.contains("Total netto"), page == pages);
            QCOMPARE(text.contains("Korvanel Informatik GmbH"), page == 1);
            all += text + ' ';
        }
        QStringList notes;
        for (const billing::InvoiceLine& line : sheet.lines) {
            notes << QString::fromStdString(line.note) + ' ';
        }
        QVERIFY(in_order(all, notes));
        for (const QString& note : notes) {
            QCOMPARE(all.count(note), 1);
        }
        QCOMPARE(all.count("aus Kontingent 0.00"), 1);
        QVERIFY(in_order(all, {"Eintrag 77", "aus Kontingent 0.00", "Eintrag 78"}));
    }

    void payment_part_has_the_bottom_of_the_last_page_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("page_added");
        QTest::newRow("room left above it") << 1 << false;
        QTest::newRow("content reaching into it") << 12 << true;
        QTest::newRow("several pages") << 60 << false;
    }

    void payment_part_has_the_bottom_of_the_last_page() {
        QFETCH(int, lines);
        QFETCH(bool, page_added);
        app::InvoiceSheet sheet = sample_sheet();
        sheet.lines = numbered_lines(lines);
        sheet.cancelled = true;
        const QString without = written(sheet, "ohne.pdf");
        sheet.qr_bill = qr_bill();
        const QString with = written(sheet, "mit.pdf");
        QVERIFY(!without.isEmpty() && !with.isEmpty());
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        const int pages = page_count(with);
        QCOMPARE(pages, page_count(without) + (page_added ? 1 : 0));
        const qreal part_top = (SHEET_HEIGHT_MM - QR_BILL_HEIGHT_MM) * POINTS_PER_MM;
        // Words of the invoice that the payment part itself never shows.
        const QStringList content{"Eintrag", "Total", "netto", "innert", "Vielen", "Grüsse"};
        // The case is what it says: without the part, the content goes on below its top.
        const QList<Word> unmoved =
            words_among(page_words(without).value(page_count(without) - 1), content);
        QCOMPARE(std::any_of(unmoved.begin(), unmoved.end(),
                             [&](const Word& word) { return word.box.bottom() > part_top; }),
                 page_added);
        const QList<Word> last =
            words_among(page_words(with).value(pages - 1),
                        content + QStringList{"Seite", "STORNIERT", "Rechnung"});
        QVERIFY(last.size() >= 3);
        // The sums and the terms stand above the part.
        QVERIFY(in_order(text_of(with, pages), {"Total netto", "Total CHF", "Zahlbar innert"}));
        for (const Word& word : last) {
            QVERIFY2(word.box.bottom() <= part_top, qPrintable(word.text + " over the part"));
        }
        // The part's top edge is drawn across the sheet.
        constexpr int DPI = 50;
        const QImage page = rendered_page(with, pages, DPI);
        QVERIFY(!page.isNull());
        const int edge = qRound((SHEET_HEIGHT_MM - QR_BILL_HEIGHT_MM) / 25.4 * DPI);
        int dark = 0;
        for (int x = 0; x < page.width(); ++x) {
            for (int y = edge - 1; y <= edge + 1; ++y) {
                dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        QVERIFY2(dark > page.width() / 2, qPrintable(QString::number(dark)));
    }

    void logo_is_drawn_and_one_that_cannot_be_read_is_left_out_with_a_warning_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("drawn");
        QImage picture(300, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QByteArray png;
        QBuffer buffer(&png);
        picture.save(&buffer, "PNG");
        QTest::newRow("a picture") << png << true;
        QTest::newRow("no picture") << QByteArray("kein Bild") << false;
        QTest::newRow("no file") << QByteArray() << false;
    }

    void logo_is_drawn_and_one_that_cannot_be_read_is_left_out_with_a_warning() {
        QFETCH(QByteArray, contents);
        QFETCH(bool, drawn);
        const std::filesystem::path logo = folder.root() / "logo.png";
        std::filesystem::remove(logo);
        if (!contents.isEmpty()) {
            testing_support::write_file(logo, contents.toStdString());
        }
        app::InvoiceSheet sheet = sample_sheet();
        sheet.sender.logo_file = logo.string();
        const std::string log_before = testing_support::read_file(paths::log_path());
        const QString pdf = written(sheet, "logo.pdf");
        QVERIFY(!pdf.isEmpty());
        const std::string logged =
            testing_support::read_file(paths::log_path()).substr(log_before.size());
        QCOMPARE(logged.find("Logo der Rechnung weggelassen, " + logo.string()) !=
                     std::string::npos,
                 !drawn);
        if (poppler_missing()) {
            QSKIP(NO_POPPLER);
        }
        // The logo's blue in the top right corner, above the address.
        constexpr int DPI = 50;
        const QImage page = rendered_page(pdf, 1, DPI);
        QVERIFY(!page.isNull());
        const QPoint corner(qRound(190 / 25.4 * DPI), qRound(20 / 25.4 * DPI));
        QCOMPARE(qGray(page.pixel(corner)) < 128, drawn);
    }

    void a_bill_without_a_payload_writes_nothing() {
        const QString pdf = file("bleibt.pdf");
        testing_support::write_file(folder.root() / "bleibt.pdf", "alt");
        app::InvoiceSheet sheet = sample_sheet();
        sheet.qr_bill = qr_bill();
        sheet.qr_bill->account = "CH93 0076 2011 6238 5295 8";
        try {
            app::write_invoice_sheet(pdf, sheet);
            QFAIL("written");
        } catch (const std::invalid_argument& refused) {
            QVERIFY2(QString::fromUtf8(refused.what()).contains("IBAN"), refused.what());
        }
        QCOMPARE(testing_support::read_file(folder.root() / "bleibt.pdf"), std::string("alt"));
    }
};

QTEST_MAIN(InvoiceSheetTest)
#include "invoice_sheet_test.moc"
