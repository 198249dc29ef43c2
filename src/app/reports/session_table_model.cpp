#include "app/reports/session_table_model.h"

#include "app/common/qt_text.h"
#include "app/common/time_stamps.h"
#include "core/constants.h"

#include <QColor>
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace {
struct Cell {
    const reports::Row& row;
    const reports::Call& call;
    const QString& currency;

    const db::Session& session() const { return *row.session; }
};

enum class Shown {
    Always,
    WithBilling,
    // With billing while sessions are joined into calls.
    WithCalls,
    // While a listed session is billed by an invoice.
    WithInvoices,
    // In a team, which has technicians.
    WithTechnicians,
};

struct Column {
    const char16_t* heading;
    QString (*text)(const Cell& cell);
    Shown shown = Shown::Always;
    // Free text that a narrow column cuts short: the tooltip holds it whole.
    bool whole_in_tooltip = false;
};

constexpr std::u16string_view CUSTOMER_HEADING = u"Kunde";

// A call's billing shows on its first row only; its other rows stay empty there.
QString call_billing(const Cell& cell, const QString& text) {
    return cell.row.first_of_call ? text : QString();
}

const std::array<Column, 11> COLUMNS = {{
    {u"Datum",
     [](const Cell& cell) {
         const QString date = to_qstring(reports::date_text(cell.row));
         return cell.session().invoiced_at ? QStringLiteral("✓ ") + date : date;
     }},
    {u"Start", [](const Cell& cell) { return to_qstring(reports::start_text(cell.row)); }},
    {u"Minuten",
     [](const Cell& cell) {
         return cell.row.duration == reports::Duration::Running
                    ? QStringLiteral("läuft")
                    : to_qstring(reports::minutes_text(cell.row));
     }},
    {u"Anruf", [](const Cell& cell) { return QString::number(cell.row.call + 1); },
     Shown::WithCalls},
    {u"Verrechenbar",
     [](const Cell& cell) {
         return call_billing(cell, to_qstring(reports::billable_text(cell.call)));
     },
     Shown::WithBilling},
    {u"Betrag",
     [](const Cell& cell) {
         const std::optional<billing::Cents>& amount = cell.call.billed.amount;
         return call_billing(
             cell, amount ? QStringLiteral("%1 %2").arg(cell.currency,
                                                        to_qstring(billing::format_amount(*amount)))
                          : QStringLiteral("–"));
     },
     Shown::WithBilling},
    {u"Rechnung",
     [](const Cell& cell) { return to_qstring(cell.session().invoice_number.value_or("")); },
     Shown::WithInvoices},
    {CUSTOMER_HEADING.data(), [](const Cell& cell) { return to_qstring(cell.session().customer); },
     Shown::Always, true},
    // A quick connect names what was typed, so that it can be told whose it was.
    {u"Verbindung",
     [](const Cell& cell) {
         const db::Session& session = cell.session();
         const QString kind = to_qstring(constants::type_label(session.conn_type));
         return session.quick_address.empty()
                    ? kind
                    : QStringLiteral("%1 %2").arg(kind, to_qstring(session.quick_address));
     }},
    {u"Techniker", [](const Cell& cell) { return to_qstring(cell.session().technician); },
     Shown::WithTechnicians},
    {u"Notiz (Doppelklick)", [](const Cell& cell) { return to_qstring(cell.session().note); },
     Shown::Always, true},
}};

// Invoiced rows stand back behind the open ones.
const QColor INVOICED_TEXT(0x8d, 0x93, 0xa0);

QString invoiced_tip(const std::string& stamp) {
    const std::optional<QDateTime> when = app::read_stamp(stamp);
    return QStringLiteral("Verrechnet am %1")
        .arg(when ? when->toString(app::date_time_format()) : to_qstring(stamp));
}
} // namespace

void SessionTableModel::set_rows(std::vector<db::Session> rows, const billing::Settings& settings,
                                 bool technician_column) {
    beginResetModel();
    report_ = reports::Report(std::move(rows), settings);
    currency_ = to_qstring(settings.currency);
    columns_.clear();
    const bool calls = shows_billing() && settings.rules.call_gap_minutes > 0;
    const bool invoices =
        std::any_of(report_.sessions().begin(), report_.sessions().end(),
                    [](const db::Session& session) { return session.invoice_number.has_value(); });
    for (std::size_t column = 0; column < COLUMNS.size(); ++column) {
        const Shown shown = COLUMNS[column].shown;
        if (shown == Shown::Always || (shown == Shown::WithBilling && shows_billing()) ||
            (shown == Shown::WithCalls && calls) || (shown == Shown::WithInvoices && invoices) ||
            (shown == Shown::WithTechnicians && technician_column)) {
            columns_.push_back(column);
        }
    }
    endResetModel();
}

int SessionTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(report_.rows().size());
}

int SessionTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant SessionTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const reports::Row& row = report_.rows().at(static_cast<std::size_t>(index.row()));
    const Cell cell{row, report_.call_of(row), currency_};
    const db::Session& session = cell.session();
    const Column& column = COLUMNS.at(columns_.at(static_cast<std::size_t>(index.column())));
    switch (role) {
    case Qt::DisplayRole:
        return column.text(cell);
    case Qt::ForegroundRole:
        return session.invoiced_at ? QVariant(INVOICED_TEXT) : QVariant();
    case Qt::ToolTipRole: {
        QStringList tip;
        if (column.whole_in_tooltip) {
            tip << column.text(cell);
        }
        if (session.invoiced_at) {
            tip << invoiced_tip(*session.invoiced_at);
        }
        tip.removeAll(QString());
        return tip.isEmpty() ? QVariant() : QVariant(tip.join('\n'));
    }
    default:
        return {};
    }
}

int SessionTableModel::customer_column() const {
    const auto shown = std::find_if(columns_.begin(), columns_.end(), [](std::size_t column) {
        return std::u16string_view(COLUMNS.at(column).heading) == CUSTOMER_HEADING;
    });
    return static_cast<int>(shown - columns_.begin());
}

QVariant SessionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(columns_.size())) {
        return {};
    }
    return QString::fromUtf16(COLUMNS.at(columns_.at(static_cast<std::size_t>(section))).heading);
}
