// The QR-bill's receipt and payment part on an A4 page: drawn into a PDF, rendered by poppler's
// pdftoppm and read back by zbarimg (the code's text) and pdftotext (the printed texts and
// where they stand), and measured in millimetres on the rendered page. Where poppler's tools
// cannot run (Windows), the page is drawn straight into an image and measured there.
#include "app/common/qt_text.h"
#include "app/reports/qr_bill_part.h"
#include "core/payment/qr_bill.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

using payment::Address;
using payment::QrBill;
using payment::ReferenceType;

constexpr int DPI = 300;
constexpr double PX_PER_MM = DPI / 25.4;
constexpr double A4_HEIGHT = 297;

Address creditor() {
    return {"Robert Schneider AG", "Rue du Lac", "1268", "2501", "Biel", "CH"};
}

Address debtor() {
    return {"Pia-Maria Rutschmann-Schnyder", "Grosse Marktgasse", "28", "9400", "Rorschach", "CH"};
}

QrBill qrr_with_amount_and_debtor() {
    QrBill bill;
    bill.account = "CH44 3199 9123 0008 8901 2";
    bill.creditor = creditor();
    bill.amount = 123450;
    bill.debtor = debtor();
    bill.reference_type = ReferenceType::qrr;
    bill.reference = "210000000003139471430009017";
    bill.message = "Rechnung Nr. 2026-0017, Zürich";
    return bill;
}

QrBill scor_without_amount() {
    QrBill bill;
    bill.account = "CH58 0079 1123 0008 8901 2";
    bill.creditor = creditor();
    bill.debtor = debtor();
    bill.reference_type = ReferenceType::scor;
    bill.reference = "RF18539007547034";
    return bill;
}

QrBill non_without_debtor() {
    QrBill bill;
    bill.account = "CH58 0079 1123 0008 8901 2";
    bill.creditor = creditor();
    bill.amount = 5000;
    return bill;
}

QrBill eur_abroad() {
    QrBill bill = scor_without_amount();
    bill.currency = payment::Currency::eur;
    bill.amount = 1'000'000'00;
    bill.debtor = Address{"Max Muster", "Hauptstrasse", "1", "10115", "Berlin", "DE"};
    return bill;
}

// poppler's and zbar's tools are Linux programs: a Windows program under Wine gets none of their
// output, so there the page is measured without them.
bool tool_runs(const QString& tool) {
    return QSysInfo::kernelType() != QLatin1String("winnt") &&
           !QStandardPaths::findExecutable(tool).isEmpty();
}

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning() << program << "failed:" << process.readAllStandardError();
        return {};
    }
    return process.readAllStandardOutput();
}

void draw(QPaintDevice& device, const QRectF& page, const QrBill& bill) {
    QPainter painter(&device);
    app::draw_qr_bill_part(painter, page, bill);
}

QString write_pdf(const QTemporaryDir& dir, const QrBill& bill) {
    const QString path = dir.filePath(QStringLiteral("bill.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(1200);
    draw(writer, QRectF(0, 0, writer.width(), writer.height()), bill);
    return path;
}

// The page at 300 dpi: the PDF as pdftoppm renders it, or else drawn straight into an image.
QImage page_image(const QTemporaryDir& dir, const QrBill& bill) {
    if (tool_runs(QStringLiteral("pdftoppm"))) {
        const QString pdf = write_pdf(dir, bill);
        const QString stem = dir.filePath(QStringLiteral("page"));
        run(QStringLiteral("pdftoppm"),
            {"-r", QString::number(DPI), "-gray", "-png", "-singlefile", pdf, stem});
        return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    }
    QImage image(qRound(210 * PX_PER_MM), qRound(A4_HEIGHT * PX_PER_MM), QImage::Format_Grayscale8);
    image.setDotsPerMeterX(qRound(PX_PER_MM * 1000));
    image.setDotsPerMeterY(qRound(PX_PER_MM * 1000));
    image.fill(Qt::white);
    draw(image, QRectF(image.rect()), bill);
    return image;
}

bool dark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

bool dark_at_mm(const QImage& image, double x, double y) {
    return dark(image, int(x * PX_PER_MM), int(y * PX_PER_MM));
}

// The bounding box in millimetres of the dark pixels within this box (in millimetres).
QRectF dark_box(const QImage& image, const QRectF& within) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = int(within.top() * PX_PER_MM); y < int(within.bottom() * PX_PER_MM); ++y) {
        for (int x = int(within.left() * PX_PER_MM); x < int(within.right() * PX_PER_MM); ++x) {
            if (dark(image, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    if (right < 0) {
        return {};
    }
    return {left / PX_PER_MM, top / PX_PER_MM, (right - left) / PX_PER_MM,
            (bottom - top) / PX_PER_MM};
}

// The code's modules: what is dark in the payment part between its title and amount, left
// of its information.
QRectF code_box(const QImage& image) {
    return dark_box(image, QRectF(63, A4_HEIGHT - 105 + 13, 54, 54));
}

// Rows (or columns) that are dark along most of this stretch, in millimetres.
QList<double> lines_across(const QImage& image, bool rows, double from, double to) {
    QList<double> lines;
    const int length = rows ? image.height() : image.width();
    const int start = int(from * PX_PER_MM);
    const int end = int(to * PX_PER_MM);
    for (int at = 0; at < length; ++at) {
        int count = 0;
        for (int along = start; along < end; ++along) {
            count += rows ? dark(image, along, at) : dark(image, at, along);
        }
        if (count > 0.95 * (end - start)) {
            lines << at / PX_PER_MM;
        }
    }
    return lines;
}

// Words with their boxes in millimetres, as pdftotext finds them.
struct Word {
    QString text;
    QRectF box;
};

QList<Word> words(const QString& pdf) {
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    const QString html = QString::fromUtf8(run(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"}));
    QList<Word> found;
    constexpr double MM_PER_POINT = 25.4 / 72;
    for (const QRegularExpressionMatch& m : word.globalMatch(html)) {
        const QPointF top_left(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottom_right(m.captured(3).toDouble(), m.captured(4).toDouble());
        found << Word{m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")),
                      QRectF(top_left * MM_PER_POINT, bottom_right * MM_PER_POINT)};
    }
    return found;
}

// The plain text of the words in reading order, one blank between them.
QString joined(const QList<Word>& found) {
    QStringList texts;
    for (const Word& w : found) {
        texts << w.text;
    }
    return texts.join(QLatin1Char(' '));
}

QList<Word> words_named(const QList<Word>& found, const QString& text) {
    QList<Word> named;
    std::copy_if(found.begin(), found.end(), std::back_inserter(named),
                 [&](const Word& w) { return w.text == text; });
    std::sort(named.begin(), named.end(),
              [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
    return named;
}

void add_bills() {
    QTest::addColumn<QrBill>("bill");
    QTest::newRow("QRR with amount and debtor") << qrr_with_amount_and_debtor();
    QTest::newRow("SCOR without amount") << scor_without_amount();
    QTest::newRow("NON without debtor") << non_without_debtor();
    QTest::newRow("EUR abroad") << eur_abroad();
}

} // namespace

Q_DECLARE_METATYPE(payment::QrBill)

class QrBillPartTest : public QObject {
    Q_OBJECT

private slots:
    void code_reads_back_as_the_payload_data() { add_bills(); }

    // Byte for byte, CR LF included (zbarimg's binary output adds no line end). zbar fails on
    // most codes that carry the Swiss cross (a known fault of its QR reader), so the cross is
    // whitened before reading: the modules under it are the error correction's to restore, as
    // for any reader.
    void code_reads_back_as_the_payload() {
        QFETCH(QrBill, bill);
        if (!tool_runs(QStringLiteral("zbarimg")) || !tool_runs(QStringLiteral("pdftoppm"))) {
            QSKIP("zbarimg and pdftoppm (Debian's zbar-tools and poppler-utils) are needed to read "
                  "the code back; under Wine they cannot hand their output over");
        }
        QTemporaryDir dir;
        QImage image = page_image(dir, bill);
        const QRectF code = code_box(image);
        QVERIFY(code.isValid());
        QPainter painter(&image);
        painter.fillRect(
            QRectF((code.center() - QPointF(3.6, 3.6)) * PX_PER_MM, QSizeF(7.2, 7.2) * PX_PER_MM),
            Qt::white);
        painter.end();
        const QString png = dir.filePath(QStringLiteral("code.png"));
        QVERIFY(image.save(png));
        const QByteArray decoded = run(QStringLiteral("zbarimg"), {"--raw", "-q", "-Sbinary", png});
        const std::optional<std::string> payload = payment::qr_payload(bill).text;
        QVERIFY(payload);
        QCOMPARE(decoded, QByteArray::fromStdString(*payload));
    }

    void lies_at_its_millimetres_data() { add_bills(); }

    // The lines 105 mm above the bottom and 62 mm from the left, the code 46 × 46 mm 5 mm
    // inside the payment part and 17 mm below its top, and the Swiss cross in its middle.
    void lies_at_its_millimetres() {
        QFETCH(QrBill, bill);
        QTemporaryDir dir;
        const QImage image = page_image(dir, bill);
        QVERIFY(!image.isNull());
        constexpr double TOP = A4_HEIGHT - 105;
        constexpr double PRECISION = 0.3;

        const QList<double> rows = lines_across(image, true, 0, 210);
        QCOMPARE(rows.size() > 0, true);
        QVERIFY2(std::all_of(rows.begin(), rows.end(),
                             [&](double y) { return std::abs(y - TOP) < PRECISION; }),
                 qPrintable(QStringLiteral("rows at %1 mm").arg(rows.first())));
        const QList<double> columns = lines_across(image, false, TOP + 1, A4_HEIGHT);
        QCOMPARE(columns.size() > 0, true);
        QVERIFY2(std::all_of(columns.begin(), columns.end(),
                             [](double x) { return std::abs(x - 62) < PRECISION; }),
                 qPrintable(QStringLiteral("columns at %1 mm").arg(columns.first())));

        const QRectF code = code_box(image);
        QVERIFY2(std::abs(code.left() - 67) < PRECISION, qPrintable(QString::number(code.left())));
        QVERIFY2(std::abs(code.top() - (TOP + 17)) < PRECISION,
                 qPrintable(QString::number(code.top() - TOP)));
        QVERIFY2(std::abs(code.width() - 46) < PRECISION,
                 qPrintable(QString::number(code.width())));
        QVERIFY2(std::abs(code.height() - 46) < PRECISION,
                 qPrintable(QString::number(code.height())));

        // 7 × 7 mm: a white border round a black square, a white cross in it.
        const QPointF centre = code.center();
        QVERIFY(!dark_at_mm(image, centre.x(), centre.y()));
        for (const auto& [dx, dy] : {std::pair{-2.5, -2.5}, {2.5, -2.5}, {-2.5, 2.5}, {2.5, 2.5}}) {
            QVERIFY(dark_at_mm(image, centre.x() + dx, centre.y() + dy));
        }
        const QRectF inside_border =
            dark_box(image, QRectF(centre - QPointF(3.3, 3.3), QSizeF(6.6, 6.6)));
        QVERIFY2(std::abs(inside_border.width() - 6) < PRECISION,
                 qPrintable(QString::number(inside_border.width())));
        for (double along = -3.4; along <= 3.4; along += 0.2) {
            QVERIFY(!dark_at_mm(image, centre.x() + along, centre.y() - 3.25));
            QVERIFY(!dark_at_mm(image, centre.x() - 3.25, centre.y() + along));
        }
    }

    // Headings and values as the payer reads them: the IBAN in blocks of four, a QR reference
    // in blocks of five from the right, a creditor reference in blocks of four, the amount with
    // blanks between the thousands; the payer's heading names what to fill in where no debtor
    // is known.
    void shows_the_texts() {
        if (!tool_runs(QStringLiteral("pdftotext"))) {
            QSKIP("pdftotext (Debian's poppler-utils) is needed to read the texts back");
        }
        struct Case {
            QrBill bill;
            QStringList shown;
            QStringList absent;
        };
        const QStringList headings{"Empfangsschein",
                                   "Zahlteil",
                                   "Konto / Zahlbar an",
                                   "Währung",
                                   "Betrag",
                                   "Annahmestelle",
                                   "Vor der Einzahlung abzutrennen"};
        const QList<Case> cases{
            {qrr_with_amount_and_debtor(),
             {"CH44 3199 9123 0008 8901 2", "21 00000 00003 13947 14300 09017", "1 234.50", "CHF",
              "Referenz", "Zusätzliche Informationen", "Rechnung Nr. 2026-0017, Zürich",
              "Zahlbar durch Pia-Maria", "Grosse Marktgasse 28", "9400 Rorschach",
              "Rue du Lac 1268", "2501 Biel"},
             {"Zahlbar durch (Name/Adresse)"}},
            {scor_without_amount(),
             {"CH58 0079 1123 0008 8901 2", "RF18 5390 0754 7034", "Zahlbar durch"},
             {"Zusätzliche Informationen", ".00"}},
            {non_without_debtor(), {"50.00", "Zahlbar durch (Name/Adresse)"}, {"Referenz"}},
            {eur_abroad(), {"EUR", "1 000 000.00", "DE-10115 Berlin"}, {"CHF"}},
        };
        for (const Case& c : cases) {
            QTemporaryDir dir;
            const QString text = joined(words(write_pdf(dir, c.bill)));
            for (const QString& shown : headings + c.shown) {
                QVERIFY2(text.contains(shown), qPrintable(shown + " missing in: " + text));
            }
            for (const QString& absent : c.absent) {
                QVERIFY2(!text.contains(absent), qPrintable(absent + " shown in: " + text));
            }
        }
    }

    // Type sizes as the guidelines name them: titles 11 pt, headings 6 pt in the receipt and
    // 8 pt in the payment part, values 8 and 10 pt; measured by the height of a capital word
    // against the title's, since pdftotext's boxes are the fonts' full line heights.
    void uses_the_type_sizes() {
        if (!tool_runs(QStringLiteral("pdftotext"))) {
            QSKIP("pdftotext (Debian's poppler-utils) is needed to read the texts back");
        }
        QTemporaryDir dir;
        const QList<Word> found = words(write_pdf(dir, qrr_with_amount_and_debtor()));
        const auto height = [&](const QString& text, bool payment_part) {
            for (const Word& w : words_named(found, text)) {
                if ((w.box.left() > 62) == payment_part) {
                    return w.box.height();
                }
            }
            return 0.0;
        };
        const double title = height("Zahlteil", true);
        QVERIFY(title > 0);
        QCOMPARE(qRound(height("Empfangsschein", false) / title * 11), 11);
        QCOMPARE(qRound(height("Konto", false) / title * 11), 6);
        QCOMPARE(qRound(height("Konto", true) / title * 11), 8);
        QCOMPARE(qRound(height("Robert", false) / title * 11), 8);
        QCOMPARE(qRound(height("Robert", true) / title * 11), 10);
    }

    // Corner marks round the fields the payer fills in: the amount (30 × 10 mm in the receipt,
    // 40 × 15 mm in the payment part) and, without a debtor, the name and address (52 × 20 mm
    // and 65 × 25 mm) below their heading.
    void leaves_fields_for_the_payer() {
        if (!tool_runs(QStringLiteral("pdftotext"))) {
            QSKIP("pdftotext (Debian's poppler-utils) is needed to find the headings");
        }
        constexpr double TOP = A4_HEIGHT - 105;
        constexpr double PRECISION = 0.4;
        const auto near = [&](const QRectF& box, double width, double height) {
            return std::abs(box.width() - width) < PRECISION &&
                   std::abs(box.height() - height) < PRECISION;
        };
        const auto size_text = [](const QRectF& box) {
            return QStringLiteral("%1 × %2 mm").arg(box.width()).arg(box.height());
        };
        {
            QTemporaryDir dir;
            const QImage image = page_image(dir, scor_without_amount());
            const QList<Word> found = words(dir.filePath(QStringLiteral("bill.pdf")));
            const QList<Word> currencies = words_named(found, "CHF");
            const QList<Word> acceptance = words_named(found, "Annahmestelle");
            QCOMPARE(currencies.size(), 2);
            QCOMPARE(acceptance.size(), 1);
            // Right of the currency, below the headings, within each part's amount section.
            const QRectF receipt_field = dark_box(
                image, QRectF(QPointF(currencies[0].box.right() + 0.5, currencies[0].box.top()),
                              QPointF(58, acceptance[0].box.top())));
            QVERIFY2(near(receipt_field, 30, 10), qPrintable(size_text(receipt_field)));
            const QRectF payment_field = dark_box(
                image, QRectF(QPointF(currencies[1].box.right() + 0.5, currencies[1].box.top()),
                              QPointF(118.5, TOP + 91)));
            QVERIFY2(near(payment_field, 40, 15), qPrintable(size_text(payment_field)));
        }
        {
            QTemporaryDir dir;
            const QImage image = page_image(dir, non_without_debtor());
            const QList<Word> headings =
                words_named(words(dir.filePath(QStringLiteral("bill.pdf"))), "(Name/Adresse)");
            QCOMPARE(headings.size(), 2);
            const QRectF receipt_field = dark_box(
                image, QRectF(QPointF(4, headings[0].box.bottom()), QPointF(58, TOP + 67.5)));
            QVERIFY2(near(receipt_field, 52, 20), qPrintable(size_text(receipt_field)));
            const QRectF payment_field = dark_box(
                image, QRectF(QPointF(117.5, headings[1].box.bottom()), QPointF(209, TOP + 100)));
            QVERIFY2(near(payment_field, 65, 25), qPrintable(size_text(payment_field)));
        }
    }

    // A bill that gives no payload draws nothing and says why.
    void refuses_a_bill_without_payload() {
        QrBill bill = non_without_debtor();
        bill.account = "CH58 0079 1123 0008 8901 3";
        QImage image(100, 100, QImage::Format_Grayscale8);
        image.fill(Qt::gray);
        try {
            draw(image, QRectF(image.rect()), bill);
            QFAIL("no exception");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString::fromUtf8(e.what()), to_qstring(payment::qr_payload(bill).problem));
            QVERIFY(!QString::fromUtf8(e.what()).isEmpty());
        }
        QCOMPARE(image.pixel(50, 50), QImage(image).pixel(0, 0));
        QCOMPARE(qGray(image.pixel(50, 50)), qGray(QColor(Qt::gray).rgb()));
    }
};

QTEST_MAIN(QrBillPartTest)
#include "qr_bill_part_test.moc"
