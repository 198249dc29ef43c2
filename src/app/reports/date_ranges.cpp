/*
 * Turns an entry of the quick-range list into its first and last day, reckoned from the given day.
 */
#include "app/reports/date_ranges.h"

namespace app {

namespace {
// These values are positions in quick_range_names, so both must keep the same order.
constexpr int THIS_MONTH = 0;
constexpr int LAST_MONTH = 1;
constexpr int THIS_YEAR = 2;
constexpr int LAST_SEVEN_DAYS = 3;
} // namespace

QStringList quick_range_names() {
    return {QStringLiteral("Dieser Monat"), QStringLiteral("Letzter Monat"),
            QStringLiteral("Dieses Jahr"), QStringLiteral("Letzte 7 Tage")};
}

DateRange quick_range(int index, QDate today) {
    const QDate month_start(today.year(), today.month(), 1);
    switch (index) {
    case LAST_MONTH:
        // For 15 March 2024 this gives 1 to 29 February; stepping back from the month's first day
        // copes with any month length.
        return {month_start.addMonths(-1), month_start.addDays(-1)};
    case THIS_YEAR:
        return {QDate(today.year(), 1, 1), today};
    case LAST_SEVEN_DAYS:
        // Six days back, because today is the seventh.
        return {today.addDays(-6), today};
    case THIS_MONTH:
    default:
        return {month_start, today};
    }
}

} // namespace app
