// A view's selected rows and its current row, taken before its model is filled anew and put
// back after, the rows found again by a key of theirs (a session's id): a reload does not
// change what the user chose.
#pragma once

#include <QModelIndex>
#include <functional>
#include <optional>
#include <set>

class QAbstractItemView;

class KeptSelection {
public:
    // The key of the model's row.
    using Key = std::function<qint64(int row)>;

    KeptSelection(const QAbstractItemView& view, const Key& key);
    // Selects the rows of the kept keys in the view's model as it is now, and makes the kept
    // current row current again.
    void restore(QAbstractItemView& view, const Key& key) const;

private:
    std::set<qint64> selected_;
    std::optional<qint64> current_;
    int current_column_ = 0;
};
