#include "app/reports/invoice_sheet.h"

#include "app/common/qt_text.h"
#include "app/common/time_stamps.h"
#include "app/reports/invoice_letterhead.h"
#include "app/reports/paged_table.h"
#include "app/reports/qr_bill_part.h"
#include "app/reports/report_pdf.h"
#include "core/logfile.h"
#include "core/reports/report.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QImageReader>
#include <algorithm>
#include <stdexcept>

namespace app {

namespace {

constexpr qreal SHEET_WIDTH_MM = 210;
constexpr qreal SHEET_HEIGHT_MM = 297;
constexpr qreal QR_BILL_HEIGHT_MM = 105;
constexpr qreal PX_PER_MM = PDF_DPI / 25.4;
// Between the last page's number and the payment part.
constexpr qreal PAYMENT_PART_GAP_MM = 5;
const QColor CANCELLED_COLOUR(0xc0, 0x00, 0x00, 0x60);
constexpr int CANCELLED_PIXELS = 96;

QString amount_text(billing::Cents cents) {
    return to_qstring(billing::format_amount(cents));
}

// A day stored as YYYY-MM-DD as DD.MM.YYYY; anything else as it is.
QString day_text(const std::string& day) {
    const QDate date = QDate::fromString(to_qstring(day), Qt::ISODate);
    return date.isValid() ? date.toString(date_format()) : to_qstring(day);
}

// Basis points as a percentage without trailing zeros: 810 → "8.1", 800 → "8".
QString percent_text(int basis_points) {
    QString text = QString::number(basis_points / 100);
    if (const int hundredths = basis_points % 100; hundredths != 0) {
        text += QLatin1Char('.') + QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0'));
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
    }
    return text;
}

QString details_text(const InvoiceSheet& sheet) {
    QStringList lines{QStringLiteral("Rechnungsdatum: ") + day_text(sheet.created),
                      QStringLiteral("Fällig am: ") + day_text(sheet.due),
                      QStringLiteral("Leistungszeitraum: ") + day_text(sheet.range_from) +
                          QStringLiteral(" – ") + day_text(sheet.range_to)};
    if (sheet.hourly_rate) {
        lines << QStringLiteral("Stundenansatz: ") + to_qstring(sheet.currency) + QLatin1Char(' ') +
                     amount_text(*sheet.hourly_rate);
    }
    return lines.join(QLatin1Char('\n'));
}

// Where the technician goes in a team's invoice: after the connection.
constexpr qsizetype TECHNICIAN_COLUMN = 6;

// A team's invoice names who worked; a local one has no technicians.
bool names_technicians(const std::vector<billing::InvoiceLine>& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [](const billing::InvoiceLine& line) { return !line.technician.empty(); });
}

std::vector<TableColumn> line_columns(const std::string& currency, bool technicians) {
    std::vector<TableColumn> columns{
        {QStringLiteral("Datum")},
        {QStringLiteral("Zeit")},
        {QStringLiteral("Dauer"), true},
        {QStringLiteral("Verrechnet"), true},
        {QStringLiteral("Tätigkeit"), false, true},
        {QStringLiteral("Verbindung"), false, true},
        {(QStringLiteral("Betrag ") + to_qstring(currency)).trimmed(), true}};
    if (technicians) {
        columns.insert(columns.begin() + TECHNICIAN_COLUMN,
                       TableColumn{QStringLiteral("Techniker"), false, true});
    }
    return columns;
}

QStringList line_cells(const billing::InvoiceLine& line, bool technicians) {
    QStringList cells{to_qstring(line.date),
                      to_qstring(line.time),
                      to_qstring(reports::duration_text(line.minutes)),
                      to_qstring(reports::duration_text(line.billable_minutes)),
                      to_qstring(line.note),
                      to_qstring(line.connection),
                      line.from_block ? QStringLiteral("aus Kontingent ") + amount_text(0)
                                      : amount_text(line.amount)};
    if (technicians) {
        cells.insert(TECHNICIAN_COLUMN, to_qstring(line.technician));
    }
    return cells;
}

std::vector<Figure> sums(const InvoiceSheet& sheet) {
    std::vector<Figure> figures{{QStringLiteral("Total netto"), amount_text(sheet.net)}};
    if (sheet.vat_rate) {
        figures.push_back({QStringLiteral("MWST %1 %").arg(percent_text(*sheet.vat_rate)),
                           amount_text(sheet.vat)});
    }
    if (sheet.rounding != 0) {
        figures.push_back({QStringLiteral("Rundung"), amount_text(sheet.rounding)});
    }
    figures.push_back({(QStringLiteral("Total ") + to_qstring(sheet.currency)).trimmed(),
                       amount_text(sheet.total), TextStyle::Total});
    return figures;
}

QString payment_terms(int days) {
    if (days <= 0) {
        return QStringLiteral("Zahlbar sofort");
    }
    return days == 1 ? QStringLiteral("Zahlbar innert 1 Tag")
                     : QStringLiteral("Zahlbar innert %1 Tagen").arg(days);
}

// The logo of the first page; a file that cannot be read is left out and told in the log.
QImage read_logo(const std::string& file) {
    if (file.empty()) {
        return {};
    }
    QImageReader reader(to_qstring(file));
    QImage logo = reader.read();
    if (logo.isNull()) {
        logfile::warning("Logo der Rechnung weggelassen, " + file + ": " +
                         to_utf8(reader.errorString()));
    }
    return logo;
}

// "STORNIERT" framed across the middle of the page's content, in a colour the content shows
// through.
void draw_cancelled_mark(QPainter& painter, const QRectF& area) {
    QFont font;
    font.setPixelSize(CANCELLED_PIXELS);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(CANCELLED_COLOUR);
    QRectF used;
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("STORNIERT"), &used);
    const qreal frame = CANCELLED_PIXELS / 8.0;
    painter.drawRect(used.adjusted(-frame, 0, frame, 0));
}

} // namespace

void write_invoice_sheet(const QString& path, const InvoiceSheet& sheet) {
    if (sheet.qr_bill) {
        const payment::QrPayload payload = payment::qr_payload(*sheet.qr_bill);
        if (!payload.text) {
            throw std::invalid_argument(payload.problem);
        }
    }
    const QImage logo = read_logo(sheet.sender.logo_file);
    // The painter's origin is the corner of the page margins.
    const QRectF whole_sheet(-PAGE_MARGIN_MM * PX_PER_MM, -PAGE_MARGIN_MM * PX_PER_MM,
                             SHEET_WIDTH_MM * PX_PER_MM, SHEET_HEIGHT_MM * PX_PER_MM);
    const QRectF content =
        whole_sheet.adjusted(PAGE_MARGIN_MM * PX_PER_MM, PAGE_MARGIN_MM * PX_PER_MM,
                             -PAGE_MARGIN_MM * PX_PER_MM, -PAGE_MARGIN_MM * PX_PER_MM);
    const qreal qr_bill_top = whole_sheet.bottom() - QR_BILL_HEIGHT_MM * PX_PER_MM;

    const bool technicians = names_technicians(sheet.lines);
    PagedTable document((QStringLiteral("Rechnung ") + to_qstring(sheet.number)).trimmed(),
                        line_columns(sheet.currency, technicians));
    document.keep_first_page_top((LETTERHEAD_HEIGHT_MM - PAGE_MARGIN_MM) * PX_PER_MM);
    document.add_text(details_text(sheet));
    document.add_table(sheet.lines.size(), [&sheet, technicians](std::size_t row) {
        return line_cells(sheet.lines[row], technicians);
    });
    document.add_figures(sums(sheet));
    document.add_text(payment_terms(sheet.payment_days));
    if (!to_qstring(sheet.sender.closing_text).trimmed().isEmpty()) {
        document.add_text(to_qstring(sheet.sender.closing_text));
    }
    if (sheet.qr_bill) {
        document.keep_last_page_bottom(content.bottom() - qr_bill_top +
                                       PAYMENT_PART_GAP_MM * PX_PER_MM);
    }
    document.set_page_drawing([&](QPainter& painter, int page, int pages) {
        const bool with_bill = sheet.qr_bill && page == pages;
        if (page == 1) {
            draw_letterhead(painter, whole_sheet, sheet, logo);
        }
        if (with_bill) {
            draw_qr_bill_part(painter, whole_sheet, *sheet.qr_bill);
        }
        if (sheet.cancelled) {
            QRectF area = content;
            if (with_bill) {
                area.setBottom(qr_bill_top);
            }
            draw_cancelled_mark(painter, area);
        }
    });
    write_pdf(document, path);
}

} // namespace app
