// The anchor of the year on the reports page: plain Qt with the program's style sheet, a table
// view over the same session query (list_sessions of 2025) with a model of six text columns,
// ended after the table's first paint.
// Usage: APPDATA=FOLDER report_year_anchor
#include "core/db/sessions.h"
#include "first_paint_exit.h"
#include "program_style.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>
#include <vector>

namespace {
class SessionsModel : public QAbstractTableModel {
public:
    explicit SessionsModel(std::vector<db::Session> sessions) : sessions_(std::move(sessions)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(sessions_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 6;
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (role != Qt::DisplayRole) {
            return {};
        }
        const db::Session& session = sessions_.at(static_cast<std::size_t>(index.row()));
        switch (index.column()) {
        case 0:
            return QString::fromStdString(session.started.substr(0, 10));
        case 1:
            return QString::fromStdString(session.started.substr(11, 5));
        case 2:
            return session.minutes;
        case 3:
            return QString::fromStdString(session.customer);
        case 4:
            return QString::fromStdString(session.conn_type);
        default:
            return QString::fromStdString(session.note);
        }
    }

private:
    std::vector<db::Session> sessions_;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstPaintExit::install<QTableView>();
    load_program_style(app);
    SessionsModel model(db::list_sessions("2025-01-01", "2025-12-31"));
    QTableView table;
    table.setModel(&model);
    table.resize(1180, 740);
    table.show();
    return QApplication::exec();
}
