#include "app/widgets/shape_sized_delegate.h"

#include <QAbstractItemModel>

ShapeSizedDelegate::ShapeSizedDelegate(int shape_role, QAbstractItemModel* model, QObject* parent)
    : QStyledItemDelegate(parent), shape_role_(shape_role) {
    connect(model, &QAbstractItemModel::modelReset, this, [this] { sizes_.clear(); });
}

QSize ShapeSizedDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const int shape = index.data(shape_role_).toInt();
    if (const auto known = sizes_.constFind(shape); known != sizes_.cend()) {
        return *known;
    }
    return sizes_.insert(shape, QStyledItemDelegate::sizeHint(option, index)).value();
}
