#include "app/session_table_model.h"

#include "app/qt_text.h"
#include "app/report_rows.h"
#include "core/constants.h"

#include <array>

namespace {
struct Column {
    const char16_t* heading;
    QString (*text)(const db::Session& session);
};

const std::array<Column, 6> COLUMNS = {{
    {u"Datum", app::start_date},
    {u"Start", app::start_time},
    {u"Minuten",
     [](const db::Session& session) {
         return session.ended ? QString::number(session.minutes) : QStringLiteral("läuft");
     }},
    {u"Kunde", [](const db::Session& session) { return to_qstring(session.customer); }},
    {u"Verbindung",
     [](const db::Session& session) {
         return to_qstring(constants::type_label(session.conn_type));
     }},
    {u"Notiz (Doppelklick)", [](const db::Session& session) { return to_qstring(session.note); }},
}};
} // namespace

void SessionTableModel::set_rows(std::vector<db::Session> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int SessionTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SessionTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(COLUMNS.size());
}

QVariant SessionTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    const auto column = static_cast<std::size_t>(index.column());
    return COLUMNS.at(column).text(rows_.at(static_cast<std::size_t>(index.row())));
}

QVariant SessionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(COLUMNS.size())) {
        return {};
    }
    return QString::fromUtf16(COLUMNS.at(static_cast<std::size_t>(section)).heading);
}
