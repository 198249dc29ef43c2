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

// Every column of the session, its customer's name, company and rate and its invoice's number.
inline constexpr const char* SESSIONS_WITH_CUSTOMER =
    "SELECT s.*, cu.name AS customer, cu.company AS company, cu.hourly_rate AS hourly_rate,"
    " iv.number AS invoice_number"
    " FROM sessions AS s LEFT JOIN customers AS cu ON cu.id = s.customer_id"
    " LEFT JOIN invoices AS iv ON iv.id = s.invoice_id";

// The sessions of a query of SESSIONS_WITH_CUSTOMER, in its order.
std::vector<db::Session> read_sessions(const Result& result);
// The sessions an invoice bills, oldest first.
std::vector<db::Session> sessions_of_invoice(Connection& connection, db::Id invoice_id);
// A customer's sessions that started on `from_day` (YYYY-MM-DD) or later, newest first.
std::vector<db::Session> customer_sessions_in(Connection& connection, db::Id cid,
                                              const std::string& from_day);

} // namespace team
