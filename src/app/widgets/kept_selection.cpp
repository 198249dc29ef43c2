#include "app/widgets/kept_selection.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

KeptSelection::KeptSelection(const QAbstractItemView& view, const Key& key) {
    const QItemSelectionModel* selection = view.selectionModel();
    for (const QModelIndex& index : selection->selectedIndexes()) {
        selected_.insert(key(index.row()));
    }
    if (const QModelIndex current = selection->currentIndex(); current.isValid()) {
        current_ = key(current.row());
        current_column_ = current.column();
    }
}

void KeptSelection::restore(QAbstractItemView& view, const Key& key) const {
    if (selected_.empty() && !current_) {
        return;
    }
    const QAbstractItemModel* model = view.model();
    QItemSelection rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const qint64 row_key = key(row);
        if (selected_.count(row_key) > 0) {
            rows.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
        }
        if (row_key == current_) {
            view.selectionModel()->setCurrentIndex(model->index(row, current_column_),
                                                   QItemSelectionModel::NoUpdate);
        }
    }
    view.selectionModel()->select(rows, QItemSelectionModel::Select);
}
