// The queries of the session log that read sessions with their customer, apart so that their
// plans can be checked.
#pragma once

namespace db {

// Every column of the session, its customer's name, company and rate and the number of its
// invoice; a session without a customer (a quick connect not yet assigned) has none of them.
#define DB_SESSIONS_WITH_CUSTOMER                                                                  \
    "SELECT s.*, cu.name AS customer, cu.company AS company, cu.hourly_rate AS hourly_rate,"       \
    " iv.number AS invoice_number"                                                                 \
    " FROM sessions AS s LEFT JOIN customers AS cu ON cu.id = s.customer_id"                       \
    " LEFT JOIN invoices AS iv ON iv.id = s.invoice_id"

// The sessions without an end, found through the partial index idx_sess_running, which holds
// only them, instead of every session.
inline constexpr const char* LIST_RUNNING_SESSIONS_SQL =
    DB_SESSIONS_WITH_CUSTOMER " WHERE s.ended IS NULL ORDER BY s.started";

} // namespace db
