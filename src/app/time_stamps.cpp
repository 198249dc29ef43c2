#include "app/time_stamps.h"

#include "app/qt_text.h"

namespace app {

QString date_format() {
    return QStringLiteral("dd.MM.yyyy");
}

std::optional<QDateTime> read_stamp(std::string_view stamp) {
    const QString text = to_qstring(stamp);
    const bool stamp_form =
        text.size() >= 16 && (text.at(10) == 'T' || text.at(10) == ' ') && text.at(13) == ':';
    if (!stamp_form) {
        return std::nullopt;
    }
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11, 5), QStringLiteral("HH:mm"));
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date, time);
}

} // namespace app
