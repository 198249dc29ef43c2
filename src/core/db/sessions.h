// The session log behind the timer bar and the reports.
#pragma once

#include "core/db/records.h"
#include "core/time_stamp.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace db {

// A change to a session marked as invoiced, refused until the mark is removed.
class SessionInvoiced : public std::runtime_error {
public:
    SessionInvoiced();
};

// Records a running session; returns its id.
Id start_session(Id cid, std::optional<Id> conn_id, const std::string& conn_type);
// Records a running quick connect to the typed address, without a customer; returns its id.
Id start_quick_session(const std::string& conn_type, const std::string& address);
// Gives a session without a customer the customer, and the connection when one is given; false,
// and nothing written, when the session has a customer already or there is none.
bool assign_session(Id sid, Id cid, std::optional<Id> conn_id = std::nullopt);
// Stores the end time and the note; an empty note keeps the note stored already.
void end_session(Id sid, const std::string& note = {});
// The same with the end given, for a session whose end was missed or is typed.
void end_session_at(Id sid, const time_stamp::Stamp& ended, const std::string& note = {});
// The same for the session that has this id and this start stamp: false, and nothing
// written, when there is none any more (deleted, or the data replaced by a restore that gave
// the id to another session).
bool end_same_session(Id sid, const std::string& started, const time_stamp::Stamp& ended,
                      const std::string& note);
// Records a session typed in by hand (a call, help without a connection); returns its id.
Id record_session(Id cid, const std::string& conn_type, const time_stamp::Stamp& started,
                  const time_stamp::Stamp& ended, const std::string& note);
// Keeps the note typed so far in the session that has this id and this start stamp, so that it
// outlives a killed program; false, and nothing written, when there is none any more.
bool keep_note(Id sid, const std::string& started, const std::string& note);
// One session with customer, company and minutes, or nothing when there is none.
std::optional<Session> get_session(Id sid);
// Sessions whose start day lies in [date_from, date_to] (YYYY-MM-DD), newest first, with
// customer, company and their real duration in seconds and minutes; only one customer's when
// cid is given (not 0).
std::vector<Session> list_sessions(const std::string& date_from, const std::string& date_to,
                                   std::optional<Id> cid = std::nullopt);
// The same for the sessions without a customer.
std::vector<Session> list_sessions_without_customer(const std::string& date_from,
                                                    const std::string& date_to);
// Whether any session is without a customer.
bool has_sessions_without_customer();
// Every session without an end, oldest first, with customer and company.
std::vector<Session> list_running_sessions();
// Marks ended sessions of a customer as invoiced now, or removes the mark; returns how many
// changed. A session on an invoice keeps its mark until the invoice is cancelled.
int set_invoiced(const std::vector<Id>& sids, bool invoiced);
// Stores a session's corrected start, end and note.
//
// end_session, end_session_at, correct_session, update_session_note, delete_session and
// delete_sessions refuse an invoiced session with SessionInvoiced; delete_sessions then
// deletes none.
void correct_session(Id sid, const time_stamp::Stamp& started, const time_stamp::Stamp& ended,
                     const std::string& note);
void update_session_note(Id sid, const std::string& note);
void delete_session(Id sid);
void delete_sessions(const std::vector<Id>& sids);

} // namespace db
