// Sessions read on the team server inside an operation already running on its connection, for
// the operations on other tables that bill or free them (the counterpart of
// core/db/session_rows.h).
#pragma once

#include "core/db/records.h"
#include "core/team/connection.h"

#include <optional>
#include <string>
#include <vector>

namespace team {

// The sessions of a query of DB_SESSIONS_WITH_CUSTOMER (core/db/session_queries.h), in its
// order, each with its technician.
std::vector<db::Session> read_sessions(const Result& result);
// The sessions an invoice bills, oldest first.
std::vector<db::Session> sessions_of_invoice(Connection& connection, db::Id invoice_id);
// A customer's sessions that started on `from_day` (YYYY-MM-DD) or later, newest first.
std::vector<db::Session> customer_sessions_in(Connection& connection, db::Id cid,
                                              const std::string& from_day);

} // namespace team
