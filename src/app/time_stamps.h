// How the windows read and show the stored time stamps (YYYY-MM-DDTHH:MM:SS).
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <string_view>

namespace app {

// The date form of every window and report: DD.MM.YYYY.
QString date_format();

// The date and time of a stored stamp, to the minute; a blank in place of the "T" is read too.
// Nothing for text that is no valid stamp.
std::optional<QDateTime> read_stamp(std::string_view stamp);

} // namespace app
