// The rows of the reports table: one session each, in the order given. The columns are listed
// once, each with its heading and how a session shows in it, so a column is added in one place.
// The billing columns show only while a rate is set, with the number of each row's call while
// sessions are joined into calls; a call's billing shows on its first row. Invoiced rows are
// dimmed and marked, and name their invoice while one of the rows is billed by one. A name or note
// cut short in its column is whole in the cell's tooltip.
#pragma once

#include "core/billing_settings.h"
#include "core/db/records.h"
#include "core/reports/report.h"

#include <QAbstractTableModel>
#include <vector>

class SessionTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row at once, billed under the given settings; a team's rows show their
    // technician in a column of its own.
    void set_rows(std::vector<db::Session> rows, const billing::Settings& settings = {},
                  bool technician_column = false);
    const std::vector<db::Session>& rows() const { return report_.sessions(); }
    const reports::Report& report() const { return report_; }
    // Whether the billable minutes and amounts are shown (a rate is set).
    bool shows_billing() const { return report_.any_rate(); }
    // Where the customer's name is shown; the note is the last column.
    int customer_column() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    reports::Report report_;
    QString currency_;
    // Indexes into the list of all columns, in the order shown.
    std::vector<std::size_t> columns_;
};
