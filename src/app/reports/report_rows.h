// How the reports show a session: start date and time from its stored time stamp, and the
// totals of a list of sessions.
#pragma once

#include "core/db/database.h"

#include <QString>
#include <vector>

namespace app {

// The start date as "DD.MM.YYYY"; a text that is no time stamp
// is shown as it is.
QString start_date(const db::Session& session);
// The start time as "HH:MM"; empty when the time stamp is not of that form.
QString start_time(const db::Session& session);

// Minutes of the session as a number, or "unlesbar" when its time cannot be read.
QString minutes_text(const db::Session& session, int minutes);

struct Totals {
    int sessions = 0;
    qint64 minutes = 0; // a running session adds 0
};
Totals totals(const std::vector<db::Session>& rows);

// Whole minutes as "{h} h {mm} min", the minutes always with two digits.
QString format_duration(qint64 minutes);

} // namespace app
