// The rows of the customer list: one line text per customer, in the order given, with the
// customer's id and the shape of its line, by which the list measures one line per shape. A
// line's text is made when it is asked for, so only the lines shown are ever made.
#pragma once

#include "core/db/records.h"

#include <QAbstractListModel>
#include <QString>
#include <optional>
#include <vector>

class CustomerListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The line's shape: whether it has a second line and whether it begins with the star.
    static constexpr int SHAPE_ROLE = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    // Replaces every row at once.
    void set_customers(std::vector<db::Customer> customers);
    // The row of the customer with this id, when it is listed.
    std::optional<int> row_of(db::Id cid) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The line as Qt::DisplayRole, the customer's id as Qt::UserRole, and SHAPE_ROLE.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<db::Customer> customers_;
};
