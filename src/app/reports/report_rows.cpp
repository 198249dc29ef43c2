#include "app/reports/report_rows.h"

#include "app/common/qt_text.h"
#include "app/common/time_stamps.h"

namespace app {

QString start_date(const db::Session& session) {
    const auto start = read_stamp(session.started);
    return start ? start->date().toString(date_format()) : to_qstring(session.started);
}

QString start_time(const db::Session& session) {
    const auto start = read_stamp(session.started);
    return start ? start->time().toString(time_format()) : QString();
}

QString minutes_text(const db::Session& session, int minutes) {
    return session.time_unreadable ? QString::fromUtf8(db::UNREADABLE_TIME)
                                   : QString::number(minutes);
}

Totals totals(const std::vector<db::Session>& rows) {
    Totals sum;
    for (const db::Session& row : rows) {
        ++sum.sessions;
        sum.minutes += row.ended ? row.minutes : 0;
    }
    return sum;
}

QString format_duration(qint64 minutes) {
    return QStringLiteral("%1 h %2 min")
        .arg(minutes / 60)
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace app
