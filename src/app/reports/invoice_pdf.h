// The invoice PDF of the reports page: the report's layout with billable minutes, hours and
// amounts, one section per customer when the sessions are of several.
#pragma once

#include "app/reports/paged_table.h"
#include "core/reports/invoice.h"

#include <QDate>
#include <QString>
#include <optional>

namespace app {

// The invoice: title, range, the customer line when one customer is chosen, then per customer
// (by name, as listed when one is chosen) its billed sessions oldest first with billable
// minutes, hours and amount and the customer's total; last the total of all and what was left
// out. Totals are the sums of the lines as shown. Draws the rows of `invoice`, which must
// outlive it.
PagedTable invoice_document(const reports::Invoice& invoice, QDate from, QDate to,
                            const std::optional<QString>& customer);

} // namespace app
