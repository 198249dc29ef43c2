// The session report and the invoice list as CSV files, in the form of the customer CSV: UTF-8
// with byte-order mark, ";" between cells, CR LF after every record. A file is replaced only by
// the complete new one: a failure leaves the file that was there.
#pragma once

#include "core/reports/report.h"

#include <filesystem>

namespace reports {

// Writes the rows in their order as the session report; a team's with the technician of each
// session.
void export_sessions_csv(const Report& report, const std::filesystem::path& path,
                         bool technician_column = false);

// Writes the calls in their order as the invoice list, one line each: the session report's
// cells (the start of the first session, the end of the last, the minutes added up, the
// connection types and notes joined) plus billable minutes, hours, rate, amount, currency and
// the number of sessions.
void export_invoice_csv(const Report& report, const std::filesystem::path& path);

} // namespace reports
