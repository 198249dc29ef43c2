// The session log behind the timer bar and the reports.
#pragma once

#include "core/db/database.h"

#include <optional>
#include <string>
#include <vector>

namespace db {

// Records a running session; returns its id.
Id start_session(Id cid, std::optional<Id> conn_id, const std::string& conn_type);
// Stores the end time and the note; an empty note keeps the note stored already.
void end_session(Id sid, const std::string& note = {});
// Sessions whose start day lies in [date_from, date_to] (YYYY-MM-DD), newest first, with
// customer, company and minutes; only one customer's when cid is given (not 0).
std::vector<Session> list_sessions(const std::string& date_from, const std::string& date_to,
                                   std::optional<Id> cid = std::nullopt);
void update_session_note(Id sid, const std::string& note);
void delete_session(Id sid);

} // namespace db
