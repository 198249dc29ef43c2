// The rows of the reports table: one session each, in the order given. The columns are listed
// once, each with its heading and how a session shows in it, so a column is added in one place.
#pragma once

#include "core/db/database.h"

#include <QAbstractTableModel>
#include <vector>

class SessionTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row at once.
    void set_rows(std::vector<db::Session> rows);
    const std::vector<db::Session>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<db::Session> rows_;
};
