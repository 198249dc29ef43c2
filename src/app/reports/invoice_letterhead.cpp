#include "app/reports/invoice_letterhead.h"

#include "app/common/qt_text.h"

#include <QFont>
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace app {

namespace {

constexpr qreal SHEET_WIDTH_MM = 210;
// The sender block and the logo keep the page margin from the sheet's edges.
constexpr qreal EDGE_MM = 15;
constexpr qreal RIGHT_COLUMN_MM = 118;
constexpr qreal LEFT_COLUMN_MM = 22;
constexpr qreal ADDRESS_TOP_MM = 50;
constexpr qreal ADDRESS_WIDTH_MM = 77;
constexpr qreal ADDRESS_HEIGHT_MM = 40;
constexpr qreal LOGO_WIDTH_MM = 60;
constexpr qreal LOGO_HEIGHT_MM = 25;
constexpr qreal SENDER_WIDTH_MM = 90;

// The countries an address names most often from here, by their German names; any other by
// its code.
QString country_name(const std::string& code) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> NAMES{{
        {"CH", "Schweiz"},
        {"LI", "Liechtenstein"},
        {"DE", "Deutschland"},
        {"AT", "Österreich"},
        {"FR", "Frankreich"},
        {"IT", "Italien"},
    }};
    const auto known = std::find_if(NAMES.begin(), NAMES.end(),
                                    [&code](const auto& name) { return name.first == code; });
    return known == NAMES.end() ? to_qstring(code) : to_qstring(known->second);
}

void add_line(QStringList& lines, const QString& line) {
    if (!line.simplified().isEmpty()) {
        lines << line.simplified();
    }
}

QString place_line(const std::string& postal_code, const std::string& town) {
    return (to_qstring(postal_code) + QLatin1Char(' ') + to_qstring(town)).simplified();
}

// The lines from the top of `area` down, each wrapped within its width; the first in bold when
// asked.
void draw_lines(QPainter& painter, const QRectF& area, const QStringList& lines, bool bold_first) {
    qreal y = area.top();
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QFont font;
        font.setBold(bold_first && index == 0);
        painter.setFont(font);
        QRectF used;
        painter.drawText(QRectF(area.left(), y, area.width(), area.bottom() - y),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, lines[index], &used);
        y += used.height();
    }
}

} // namespace

QRectF address_field_mm(billing::AddressWindow window) {
    const qreal left = window == billing::AddressWindow::right ? RIGHT_COLUMN_MM : LEFT_COLUMN_MM;
    return {left, ADDRESS_TOP_MM, ADDRESS_WIDTH_MM, ADDRESS_HEIGHT_MM};
}

QStringList sender_lines(const billing::Sender& sender) {
    QStringList lines;
    add_line(lines, to_qstring(sender.firm));
    add_line(lines, to_qstring(sender.name));
    add_line(lines, to_qstring(sender.street));
    add_line(lines, place_line(sender.postal_code, sender.town));
    if (!sender.country.empty() && sender.country != "CH") {
        add_line(lines, country_name(sender.country));
    }
    add_line(lines, to_qstring(sender.email));
    add_line(lines, to_qstring(sender.phone));
    add_line(lines, to_qstring(sender.vat_number));
    return lines;
}

QStringList recipient_lines(const billing::InvoiceRecipient& recipient,
                            const std::string& sender_country) {
    QStringList lines;
    add_line(lines, to_qstring(recipient.company));
    add_line(lines, to_qstring(recipient.name));
    add_line(lines, to_qstring(recipient.street));
    add_line(lines, place_line(recipient.postal_code, recipient.town));
    if (!recipient.country.empty() && recipient.country != sender_country) {
        add_line(lines, country_name(recipient.country));
    }
    return lines;
}

void draw_letterhead(QPainter& painter, const QRectF& sheet, const InvoiceSheet& invoice,
                     const QImage& logo) {
    const qreal mm = sheet.width() / SHEET_WIDTH_MM;
    const auto on_sheet = [&](const QRectF& in_mm) {
        return QRectF(sheet.left() + in_mm.left() * mm, sheet.top() + in_mm.top() * mm,
                      in_mm.width() * mm, in_mm.height() * mm);
    };
    // The sender and the logo share the top above the address: the sender on the side
    // without the window, the logo on the other.
    const bool window_right = invoice.sender.address_window == billing::AddressWindow::right;
    const qreal sender_left = window_right ? EDGE_MM : RIGHT_COLUMN_MM;
    const QRectF address = address_field_mm(invoice.sender.address_window);
    painter.setPen(Qt::black);
    draw_lines(painter,
               on_sheet(QRectF(sender_left, EDGE_MM,
                               std::min(SENDER_WIDTH_MM, SHEET_WIDTH_MM - EDGE_MM - sender_left),
                               LETTERHEAD_HEIGHT_MM - EDGE_MM)),
               sender_lines(invoice.sender), true);
    draw_lines(painter, on_sheet(address),
               recipient_lines(invoice.recipient, invoice.sender.country), false);
    if (!logo.isNull()) {
        const QSizeF size =
            QSizeF(logo.size()).scaled(QSizeF(LOGO_WIDTH_MM, LOGO_HEIGHT_MM), Qt::KeepAspectRatio);
        const qreal left = window_right ? SHEET_WIDTH_MM - EDGE_MM - size.width() : EDGE_MM;
        painter.drawImage(on_sheet(QRectF(QPointF(left, EDGE_MM), size)), logo);
    }
}

} // namespace app
