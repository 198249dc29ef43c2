// The quick ranges of the reports page: this month, last month, this year, the last seven days.
#pragma once

#include <QDate>
#include <QStringList>

namespace app {

struct DateRange {
    QDate from;
    QDate to;
};

// The entries of the quick-range combo box, in index order.
QStringList quick_range_names();

// The range of entry `index` (0 to 3) as seen on the day `today`; both ends belong to it.
DateRange quick_range(int index, QDate today);

} // namespace app
