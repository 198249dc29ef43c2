/*
 * Turns sessions into the texts and sums of a report. Both stamp functions cut the start stamp at
 * fixed character positions, so they first check its shape with has_stamp_form.
 */
#include "app/report_rows.h"

#include "app/qt_text.h"

#include <string_view>

namespace app {

namespace {
// "YYYY-MM-DDTHH:MM" at the start of the stamp, digits where digits belong.
bool has_stamp_form(std::string_view stamp) {
    // Here d stands for any digit; longer stamps pass too, as only the first 16 characters are
    // compared.
    constexpr std::string_view pattern = "dddd-dd-ddTdd:dd";
    if (stamp.size() < pattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = stamp[i];
        const bool ok = pattern[i] == 'd' ? (c >= '0' && c <= '9') : c == pattern[i];
        if (!ok) {
            return false;
        }
    }
    return true;
}
} // namespace

QString start_date(const db::Session& session) {
    const std::string_view stamp = session.started;
    // A stamp of another form is shown unchanged, whereas start_time then gives an empty string.
    if (!has_stamp_form(stamp)) {
        return to_qstring(stamp);
    }
    QString date = to_qstring(stamp.substr(8, 2));
    date += QLatin1Char('.');
    date += to_qstring(stamp.substr(5, 2));
    date += QLatin1Char('.');
    date += to_qstring(stamp.substr(0, 4));
    return date;
}

QString start_time(const db::Session& session) {
    const std::string_view stamp = session.started;
    return has_stamp_form(stamp) ? to_qstring(stamp.substr(11, 5)) : QString();
}

Totals totals(const std::vector<db::Session>& rows) {
    Totals sum;
    for (const db::Session& row : rows) {
        ++sum.sessions;
        // A session without an end is counted but adds no minutes.
        sum.minutes += row.ended ? row.minutes : 0;
    }
    return sum;
}

QString format_duration(int minutes) {
    // The minutes are padded to two digits: 125 gives "2 h 05 min".
    return QStringLiteral("%1 h %2 min")
        .arg(minutes / 60)
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace app
