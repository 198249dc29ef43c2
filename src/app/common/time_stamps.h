// How the windows read and show the stored time stamps (core/time_stamp.h).
#pragma once

#include "core/time_stamp.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <string_view>

namespace app {

// The date form of every window and report: DD.MM.YYYY.
QString date_format();
// The time of day to the minute: HH:MM.
QString time_format();
// Both: DD.MM.YYYY HH:MM.
QString date_time_format();

// A stored time stamp as "DD.MM.YYYY HH:MM"; "–" for none, the text itself when it is no
// time stamp.
QString stamp_text(std::string_view stamp);

// The date and time that the clock showed when the stamp was written, to the minute, for
// showing it: held as UTC, so that no rule of the local zone shifts it. Nothing for text that
// is no valid stamp.
std::optional<QDateTime> read_stamp(std::string_view stamp);

// The stamp of a moment, with the offset then in effect.
time_stamp::Stamp to_stamp(const QDateTime& moment);

} // namespace app
