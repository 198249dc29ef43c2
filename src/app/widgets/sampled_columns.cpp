#include "app/widgets/sampled_columns.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace sampled_columns {

void fit(QTableView& table, int column, int rows) {
    const QAbstractItemModel* model = table.model();
    QHeaderView* header = table.horizontalHeader();
    if (!model || column < 0 || column >= model->columnCount(table.rootIndex())) {
        return;
    }
    table.ensurePolished();
    const int sampled = std::min(rows, model->rowCount(table.rootIndex()));
    // As QTableView sizes a column to its contents: the cell's hint and the grid line.
    const int grid = table.showGrid() ? 1 : 0;
    int width = header->isHidden() ? 0 : header->sectionSizeHint(column);
    for (int row = 0; row < sampled; ++row) {
        const QModelIndex index = model->index(row, column, table.rootIndex());
        width = std::max(width, table.sizeHintForIndex(index).width() + grid);
    }
    header->resizeSection(column, width);
}

void fit_all(QTableView& table, int rows) {
    const QAbstractItemModel* model = table.model();
    const int columns = model ? model->columnCount(table.rootIndex()) : 0;
    for (int column = 0; column < columns; ++column) {
        fit(table, column, rows);
    }
}

} // namespace sampled_columns
