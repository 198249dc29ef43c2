#include "app/reports/qr_bill_part.h"

#include "app/common/qt_text.h"
#include "core/payment/code_text.h"
#include "core/payment/iban.h"
#include "core/payment/qr_matrix.h"
#include "core/payment/reference.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPen>
#include <QStringList>
#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace app {
namespace {

// Millimetres of the Swiss Implementation Guidelines for the QR-bill and its style guide.
constexpr double A4_WIDTH = 210;
constexpr double SLIP_HEIGHT = 105;
constexpr double RECEIPT_WIDTH = 62;
constexpr double MARGIN = 5;
constexpr double TITLE_HEIGHT = 7;
constexpr double CODE_SIZE = 46;
constexpr double CROSS_SIZE = 7;
// Below the title and the code's quiet zone; the amount sections share this top.
constexpr double CODE_TOP = MARGIN + TITLE_HEIGHT + MARGIN;
constexpr double AMOUNT_TOP = CODE_TOP + CODE_SIZE + MARGIN;
constexpr double RECEIPT_AMOUNT_HEIGHT = 14;
constexpr double PAYMENT_AMOUNT_HEIGHT = 22;
// The payment part's left column (title, code, amount) and its information to the right.
constexpr double PAYMENT_COLUMN = 51;
constexpr double LINE_WIDTH = 0.2;
constexpr double CORNER_LINE = 0.75 * 25.4 / 72; // 0.75 pt
constexpr double CORNER_ARM = 3;
constexpr double TITLE_POINTS = 11;

struct FieldSize {
    double width;
    double height;
};
constexpr FieldSize RECEIPT_AMOUNT_FIELD{30, 10};
constexpr FieldSize PAYMENT_AMOUNT_FIELD{40, 15};
constexpr FieldSize RECEIPT_DEBTOR_FIELD{52, 20};
constexpr FieldSize PAYMENT_DEBTOR_FIELD{65, 25};

// Type sizes in points: headings, values and the distance of their lines.
struct Type {
    double heading;
    double value;
    double line;
};
constexpr Type RECEIPT_TYPE{6, 8, 9};
constexpr Type PAYMENT_TYPE{8, 10, 11};

double points_to_mm(double points) {
    return points * 25.4 / 72;
}

// The slip in millimetres from its top left, drawn in the painter's device units.
class Slip {
public:
    Slip(QPainter& painter, const QRectF& page)
        : painter_(painter), unit_(page.width() / A4_WIDTH),
          top_left_(page.left(), page.bottom() - SLIP_HEIGHT * unit_) {}

    QPainter& painter() const { return painter_; }

    QPointF point(double x, double y) const { return top_left_ + QPointF(x, y) * unit_; }

    QRectF rect(double x, double y, double width, double height) const {
        return {point(x, y), QSizeF(width, height) * unit_};
    }

    // Arial or the closest sans serif there is, at this size on the page whatever the
    // device's resolution.
    QFont font(double points, bool bold) const {
        QFont font;
        font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Helvetica"),
                          QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(points_to_mm(points) * unit_ * 72 / painter_.device()->logicalDpiY());
        font.setBold(bold);
        return font;
    }

    // The width of the text in millimetres.
    double width(const QString& text, const QFont& font) const {
        return QFontMetricsF(font, painter_.device()).horizontalAdvance(text) / unit_;
    }

    void text(double x, double y, double height, const QString& text, const QFont& font,
              Qt::Alignment horizontal = Qt::AlignLeft, double width = 0) const {
        painter_.setFont(font);
        const QRectF box = rect(x, y, width, height);
        painter_.drawText(width > 0 ? box : QRectF(box.topLeft(), QSizeF(1e6, box.height())),
                          horizontal | Qt::AlignVCenter | Qt::TextDontClip, text);
    }

    void line(double x1, double y1, double x2, double y2, double width) const {
        painter_.setPen(QPen(Qt::black, width * unit_, Qt::SolidLine, Qt::FlatCap));
        painter_.drawLine(point(x1, y1), point(x2, y2));
    }

    void fill(const QRectF& mm, const QColor& colour) const {
        painter_.fillRect(rect(mm.x(), mm.y(), mm.width(), mm.height()), colour);
    }

    // The corner marks of a field left for the payer to fill in.
    void corner_marks(double x, double y, FieldSize size) const {
        const double right = x + size.width;
        const double bottom = y + size.height;
        for (const auto& [cx, cy, dx, dy] :
             {std::tuple{x, y, 1, 1}, std::tuple{right, y, -1, 1}, std::tuple{x, bottom, 1, -1},
              std::tuple{right, bottom, -1, -1}}) {
            QPainterPath arms;
            arms.moveTo(point(cx + dx * CORNER_ARM, cy));
            arms.lineTo(point(cx, cy));
            arms.lineTo(point(cx, cy + dy * CORNER_ARM));
            painter_.setPen(
                QPen(Qt::black, CORNER_LINE * unit_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            painter_.setBrush(Qt::NoBrush);
            painter_.drawPath(arms);
        }
    }

private:
    QPainter& painter_;
    double unit_;
    QPointF top_left_;
};

// Headings and values flowing down a column of one part.
class Column {
public:
    Column(const Slip& slip, double x, double y, double width, Type type)
        : slip_(slip), x_(x), y_(y), width_(width), type_(type),
          heading_font_(slip.font(type.heading, true)), value_font_(slip.font(type.value, false)) {}

    double y() const { return y_; }

    void heading(const QString& text) {
        slip_.text(x_, y_, line(), text, heading_font_);
        y_ += line();
    }

    // Each value on lines of its own, broken between words where it is wider than the column.
    void values(const QStringList& texts) {
        for (const QString& text : texts) {
            for (const QString& row : _rows(text)) {
                slip_.text(x_, y_, line(), row, value_font_);
                y_ += line();
            }
        }
    }

    // The empty line between two blocks.
    void gap() { y_ += line(); }

    void skip(double height) { y_ += height; }

private:
    double line() const { return points_to_mm(type_.line); }

    QStringList _rows(const QString& text) const {
        QStringList rows;
        QString row;
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = row.isEmpty() ? word : row + QLatin1Char(' ') + word;
            if (!row.isEmpty() && slip_.width(longer, value_font_) > width_) {
                rows << row;
                row = word;
            } else {
                row = longer;
            }
        }
        if (!row.isEmpty()) {
            rows << row;
        }
        return rows;
    }

    const Slip& slip_;
    double x_;
    double y_;
    double width_;
    Type type_;
    QFont heading_font_;
    QFont value_font_;
};

QStringList address_lines(const payment::Address& address) {
    QStringList lines{to_qstring(address.name)};
    const QString street =
        (to_qstring(address.street) + QLatin1Char(' ') + to_qstring(address.building_number))
            .trimmed();
    if (!street.isEmpty()) {
        lines << street;
    }
    // Outside Switzerland the town is read with its country: "DE-10115 Berlin".
    const QString country = to_qstring(payment::compact(address.country));
    const QString prefix = country == QLatin1String("CH") ? QString() : country + QLatin1Char('-');
    lines << (prefix + to_qstring(address.postal_code) + QLatin1Char(' ') +
              to_qstring(address.town))
                 .trimmed();
    return lines;
}

// "1 234.50": the thousands set apart by blanks.
QString amount_text(billing::Cents cents) {
    QString text = to_qstring(billing::format_cents(cents));
    for (qsizetype at = text.indexOf(QLatin1Char('.')) - 3; at > 0; at -= 3) {
        text.insert(at, QLatin1Char(' '));
    }
    return text;
}

QString reference_text(const payment::QrBill& bill) {
    const std::string reference = payment::compact(bill.reference);
    return to_qstring(bill.reference_type == payment::ReferenceType::qrr
                          ? payment::formatted_qr_reference(reference)
                          : payment::formatted_creditor_reference(reference));
}

QStringList additional_information(const payment::QrBill& bill) {
    QStringList lines;
    for (const std::string& text : {bill.message, bill.billing_information}) {
        const QString line = to_qstring(text).trimmed();
        if (!line.isEmpty()) {
            lines << line;
        }
    }
    return lines;
}

// The blocks both parts show: account and creditor, reference, and (in the payment part)
// the additional information; then the debtor or the field for the payer's address.
void information(Column& column, const payment::QrBill& bill, bool payment_part) {
    column.heading(QStringLiteral("Konto / Zahlbar an"));
    column.values(
        QStringList{to_qstring(payment::formatted_iban(payment::normalised_iban(bill.account)))}
        << address_lines(bill.creditor));
    column.gap();
    if (bill.reference_type != payment::ReferenceType::non) {
        column.heading(QStringLiteral("Referenz"));
        column.values({reference_text(bill)});
        column.gap();
    }
    if (const QStringList additional = additional_information(bill);
        payment_part && !additional.isEmpty()) {
        column.heading(QStringLiteral("Zusätzliche Informationen"));
        column.values(additional);
        column.gap();
    }
    if (bill.debtor) {
        column.heading(QStringLiteral("Zahlbar durch"));
        column.values(address_lines(*bill.debtor));
    } else {
        column.heading(QStringLiteral("Zahlbar durch (Name/Adresse)"));
    }
}

// Currency and amount side by side; the field for the amount when the payer fills it in.
void amount(const Slip& slip, double x, double width, double height, Type type, FieldSize field,
            const payment::QrBill& bill) {
    const QFont heading = slip.font(type.heading, true);
    const QFont value = slip.font(type.value, false);
    const double line = points_to_mm(type.line);
    const double amount_x = x + slip.width(QStringLiteral("Währung"), heading) + 3;
    slip.text(x, AMOUNT_TOP, line, QStringLiteral("Währung"), heading);
    slip.text(amount_x, AMOUNT_TOP, line, QStringLiteral("Betrag"), heading);
    slip.text(x, AMOUNT_TOP + line, line,
              bill.currency == payment::Currency::chf ? QStringLiteral("CHF")
                                                      : QStringLiteral("EUR"),
              value);
    if (bill.amount) {
        slip.text(amount_x, AMOUNT_TOP + line, line, amount_text(*bill.amount), value);
    } else {
        const double top = AMOUNT_TOP + line + 1;
        slip.corner_marks(x + width - field.width,
                          std::min(top, AMOUNT_TOP + height - field.height), field);
    }
}

void receipt(const Slip& slip, const payment::QrBill& bill) {
    const double width = RECEIPT_WIDTH - 2 * MARGIN;
    slip.text(MARGIN, MARGIN, TITLE_HEIGHT, QStringLiteral("Empfangsschein"),
              slip.font(TITLE_POINTS, true));
    Column column(slip, MARGIN, MARGIN + TITLE_HEIGHT, width, RECEIPT_TYPE);
    information(column, bill, false);
    if (!bill.debtor) {
        slip.corner_marks(MARGIN, column.y() + 1, RECEIPT_DEBTOR_FIELD);
    }
    amount(slip, MARGIN, width, RECEIPT_AMOUNT_HEIGHT, RECEIPT_TYPE, RECEIPT_AMOUNT_FIELD, bill);
    slip.text(MARGIN, AMOUNT_TOP + RECEIPT_AMOUNT_HEIGHT, points_to_mm(RECEIPT_TYPE.line),
              QStringLiteral("Annahmestelle"), slip.font(RECEIPT_TYPE.heading, true),
              Qt::AlignRight, width);
}

// The code's modules across 46 × 46 mm and the Swiss cross over its middle: a black square
// in a white border, the white cross in the proportions of the flag (arms a sixth longer than
// wide, 20 of 32 parts across).
void code(const Slip& slip, double x, double y, const std::string& payload) {
    const payment::QrMatrix matrix = payment::qr_matrix(payload);
    const double module = CODE_SIZE / static_cast<double>(matrix.size());
    QPainter& painter = slip.painter();
    QPainterPath dark;
    dark.setFillRule(Qt::WindingFill);
    for (std::size_t row = 0; row < matrix.size(); ++row) {
        for (std::size_t column = 0; column < matrix.size(); ++column) {
            if (matrix.dark(column, row)) {
                dark.addRect(slip.rect(x + static_cast<double>(column) * module,
                                       y + static_cast<double>(row) * module, module, module));
            }
        }
    }
    painter.fillPath(dark, Qt::black);

    const double cross_x = x + (CODE_SIZE - CROSS_SIZE) / 2;
    const double cross_y = y + (CODE_SIZE - CROSS_SIZE) / 2;
    constexpr double BORDER = 0.5;
    const double square = CROSS_SIZE - 2 * BORDER;
    const double arm_length = square * 20 / 32;
    const double arm_width = square * 6 / 32;
    const double centre_x = cross_x + CROSS_SIZE / 2;
    const double centre_y = cross_y + CROSS_SIZE / 2;
    slip.fill({cross_x, cross_y, CROSS_SIZE, CROSS_SIZE}, Qt::white);
    slip.fill({cross_x + BORDER, cross_y + BORDER, square, square}, Qt::black);
    slip.fill({centre_x - arm_length / 2, centre_y - arm_width / 2, arm_length, arm_width},
              Qt::white);
    slip.fill({centre_x - arm_width / 2, centre_y - arm_length / 2, arm_width, arm_length},
              Qt::white);
}

void payment_part(const Slip& slip, const payment::QrBill& bill, const std::string& payload) {
    const double left = RECEIPT_WIDTH + MARGIN;
    slip.text(left, MARGIN, TITLE_HEIGHT, QStringLiteral("Zahlteil"),
              slip.font(TITLE_POINTS, true));
    code(slip, left, CODE_TOP, payload);
    amount(slip, left, PAYMENT_COLUMN, PAYMENT_AMOUNT_HEIGHT, PAYMENT_TYPE, PAYMENT_AMOUNT_FIELD,
           bill);

    const double information_left = left + PAYMENT_COLUMN;
    const double information_width = A4_WIDTH - MARGIN - information_left;
    Column column(slip, information_left, MARGIN, information_width, PAYMENT_TYPE);
    information(column, bill, true);
    if (!bill.debtor) {
        slip.corner_marks(information_left, column.y() + 1, PAYMENT_DEBTOR_FIELD);
    }
}

// The lines along which the slip is cut off the invoice and the receipt off the payment part,
// with the request to do so above them (in place of the scissors symbol).
void separating_lines(const Slip& slip) {
    slip.line(0, 0, A4_WIDTH, 0, LINE_WIDTH);
    slip.line(RECEIPT_WIDTH, 0, RECEIPT_WIDTH, SLIP_HEIGHT, LINE_WIDTH);
    const double above = points_to_mm(RECEIPT_TYPE.line);
    slip.text(0, -above - 0.5, above, QStringLiteral("Vor der Einzahlung abzutrennen"),
              slip.font(RECEIPT_TYPE.heading + 1, false), Qt::AlignHCenter, A4_WIDTH);
}

} // namespace

void draw_qr_bill_part(QPainter& painter, const QRectF& page, const payment::QrBill& bill) {
    const payment::QrPayload payload = payment::qr_payload(bill);
    if (!payload.text) {
        throw std::invalid_argument(payload.problem);
    }
    painter.save();
    const Slip slip(painter, page);
    slip.fill({0, 0, A4_WIDTH, SLIP_HEIGHT}, Qt::white);
    painter.setPen(Qt::black);
    separating_lines(slip);
    receipt(slip, bill);
    payment_part(slip, bill, *payload.text);
    painter.restore();
}

} // namespace app
