#include "app/customers/customer_list_model.h"

#include "app/common/qt_text.h"
#include "core/constants.h"

#include <QStringList>

namespace {
constexpr int SUMMARY_MAX_CHARS = 80;

// The first characters of a text, counted in code points so that no surrogate pair is cut.
QString first_chars(const QString& text, int count) {
    qsizetype end = 0;
    for (int taken = 0; taken < count && end < text.size(); ++taken) {
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    }
    return text.left(end);
}

// Whether the connection summary has a line: every "type:address" piece makes one.
bool has_summary(const std::optional<std::string>& conn_summary) {
    return conn_summary && conn_summary->find(':') != std::string::npos;
}

// "AnyDesk 123 456 789 · SSH srv01:22" from "anydesk:123 456 789|ssh:srv01:22", cut at 80.
QString connection_summary(const std::optional<std::string>& conn_summary) {
    QStringList pieces;
    for (const QString& piece : to_qstring(conn_summary.value_or(std::string())).split('|')) {
        const qsizetype colon = piece.indexOf(':');
        if (colon < 0) {
            continue;
        }
        pieces << to_qstring(constants::type_label(to_utf8(piece.left(colon)))) + ' ' +
                      piece.mid(colon + 1);
    }
    return first_chars(pieces.join(QStringLiteral(" · ")), SUMMARY_MAX_CHARS);
}

QString customer_line(const db::Customer& customer) {
    QString line = customer.favorite ? QStringLiteral("★ ") : QString();
    line += to_qstring(customer.name);
    if (!customer.company.empty()) {
        line += QStringLiteral("  –  ") + to_qstring(customer.company);
    }
    if (has_summary(customer.conn_summary)) {
        line += '\n' + connection_summary(customer.conn_summary);
    }
    return line;
}
} // namespace

void CustomerListModel::set_customers(std::vector<db::Customer> customers) {
    beginResetModel();
    customers_ = std::move(customers);
    endResetModel();
}

std::optional<int> CustomerListModel::row_of(db::Id cid) const {
    for (std::size_t row = 0; row < customers_.size(); ++row) {
        if (customers_[row].id == cid) {
            return static_cast<int>(row);
        }
    }
    return std::nullopt;
}

int CustomerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(customers_.size());
}

QVariant CustomerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const db::Customer& customer = customers_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return customer_line(customer);
    case Qt::UserRole:
        return QVariant::fromValue<qint64>(customer.id);
    case SHAPE_ROLE:
        return (has_summary(customer.conn_summary) ? 2 : 0) | (customer.favorite ? 1 : 0);
    default:
        return {};
    }
}
