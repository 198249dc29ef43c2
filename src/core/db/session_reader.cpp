#include "core/db/session_reader.h"

#include "core/time_stamp.h"

#include <algorithm>
#include <limits>

namespace db {

using time_stamp::Stamp;

std::optional<int> stored_offset(std::optional<std::int64_t> minutes) {
    if (!minutes) {
        return std::nullopt;
    }
    return static_cast<int>(std::clamp<std::int64_t>(*minutes, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// An end without an offset is read as the first reading of its clock time not before the start.
void count_duration(Session& session) {
    if (!session.ended) {
        return;
    }
    const std::optional<Stamp> start = Stamp::read(session.started, session.started_offset);
    const std::optional<Stamp> end = !start ? std::nullopt
                                     : session.ended_offset
                                         ? Stamp::read(*session.ended, session.ended_offset)
                                         : Stamp::read_after(*session.ended, start->moment());
    if (!start || !end) {
        session.time_unreadable = true;
        return;
    }
    session.seconds = time_stamp::seconds_between(*start, *end);
    session.minutes = static_cast<int>((*session.seconds + 30) / 60);
}

} // namespace db
