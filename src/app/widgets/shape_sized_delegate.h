// Paints list items in the style's way and measures only the first item of each shape (the
// model's shape role): items of one shape are as high as each other, and measuring the text of
// every item of a long list costs more than reading it from the database.
#pragma once

#include <QHash>
#include <QSize>
#include <QStyledItemDelegate>

class ShapeSizedDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The sizes are measured anew after every reset of the model.
    ShapeSizedDelegate(int shape_role, QAbstractItemModel* model, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int shape_role_;
    mutable QHash<int, QSize> sizes_;
};
