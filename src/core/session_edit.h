// A session's start and end as the user types them (DD.MM.YYYY HH:MM, local time), and what
// every typed time must pass: never in the future; an edited or entered session ends in a later
// minute than it starts; a running or crashed session may also end in its first minute.
// The timer bar's "end at", the question about missed ends and the reports page share it.
#pragma once

#include "core/db/records.h"
#include "core/time_stamp.h"

#include <optional>
#include <string>
#include <string_view>

namespace session_edit {

// The form a time is typed in, as the messages name it.
inline constexpr std::string_view TYPED_FORM = "TT.MM.JJJJ HH:MM";

// The kind stored for a session typed in for a call: no connection kind has this key, so it
// is its own label.
inline constexpr std::string_view PHONE = "Telefon";

// A stamp as it is typed: "DD.MM.YYYY HH:MM".
std::string typed_text(const time_stamp::Stamp& stamp);

// A typed time, or the German message why the text is none.
struct Reading {
    std::optional<time_stamp::Stamp> stamp;
    std::string problem;
};

// The typed local time, blanks around it ignored, with the offset in effect then; of an hour
// that comes twice the first reading not before `not_before`.
Reading read_time(std::string_view typed, time_stamp::Moment not_before);

// Why `ended` cannot end a session started at `started`: it lies in the start's minute or
// before, or after the current minute (both compared as shown, to the minute). Empty when it
// can.
std::string end_problem(const time_stamp::Stamp& started, const time_stamp::Stamp& ended,
                        time_stamp::Moment now);

// The typed end of a session that ran from `started` (nothing: a start that cannot be read,
// which every end follows), or why it cannot be its end: after the current minute, or in a
// minute before the start's. An end in the start's own minute is the start itself, so that a
// session killed in its first minute can be ended.
Reading read_end(std::string_view typed, const std::optional<time_stamp::Stamp>& started,
                 time_stamp::Moment now);

// The end proposed for a session started at `started` from the moment `proposed`: that moment
// cut to its minute, and the start itself when that minute is the start's or earlier.
time_stamp::Stamp typed_end_from(const time_stamp::Stamp& started,
                                 const time_stamp::Stamp& proposed);

// Why the start and end of this session cannot be changed nor the session deleted: it is
// invoiced, or it is the one running in the timer bar. Empty when they can.
std::string why_locked(const db::Session& session, bool running);

} // namespace session_edit
