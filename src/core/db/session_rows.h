// Sessions read inside an operation already running on its connection, for the operations on
// other tables that bill or free them.
#pragma once

#include "core/db/records.h"

#include <SQLiteCpp/Database.h>
#include <optional>
#include <string>
#include <vector>

namespace db {

// One session with customer, company and minutes, or nothing when there is none.
std::optional<Session> session_in(SQLite::Database& database, Id sid);
// The sessions an invoice bills, oldest first.
std::vector<Session> sessions_of_invoice(SQLite::Database& database, Id invoice_id);
// A customer's sessions that started on `from_day` (YYYY-MM-DD) or later, newest first.
std::vector<Session> customer_sessions_in(SQLite::Database& database, Id cid,
                                          const std::string& from_day);

} // namespace db
