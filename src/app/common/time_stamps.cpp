#include "app/common/time_stamps.h"

#include "app/common/qt_text.h"

namespace app {

QString date_format() {
    return QStringLiteral("dd.MM.yyyy");
}

QString time_format() {
    return QStringLiteral("HH:mm");
}

QString date_time_format() {
    return date_format() + ' ' + time_format();
}

QString stamp_text(std::string_view stamp) {
    if (stamp.empty()) {
        return QStringLiteral("–");
    }
    const auto moment = read_stamp(stamp);
    return moment ? moment->toString(date_time_format()) : to_qstring(stamp);
}

std::optional<QDateTime> read_stamp(std::string_view stamp) {
    const std::optional<time_stamp::Stamp> read = time_stamp::Stamp::read(stamp);
    if (!read) {
        return std::nullopt;
    }
    const time_stamp::Stamp::Fields clock = read->fields();
    return QDateTime(QDate(clock.year, clock.month, clock.day), QTime(clock.hour, clock.minute),
                     Qt::UTC);
}

time_stamp::Stamp to_stamp(const QDateTime& moment) {
    return time_stamp::Stamp::at(moment.toSecsSinceEpoch());
}

} // namespace app
