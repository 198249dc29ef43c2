// The invoice PDF of the reports page: the report's layout with one line per call and its
// billable minutes, hours and amount, one section per customer when the calls are of several.
#pragma once

#include "app/reports/paged_table.h"
#include "core/reports/invoice.h"

#include <QDate>
#include <QString>
#include <optional>

namespace app {

// The invoice: title, range, the customer line when one customer is chosen, then per customer
// (by name, as listed when one is chosen) its billed calls oldest first, each with the start of
// its first session and the end of its last, the minutes, billable minutes, hours and amount, the
// connection types and notes of its sessions and their number when more than one, and the
// customer's total; last the total of all and what was left out. Totals are the sums of the
// lines as shown. Draws the rows of `invoice`, which must outlive it.
PagedTable invoice_document(const reports::Invoice& invoice, QDate from, QDate to,
                            const std::optional<QString>& customer);

} // namespace app
