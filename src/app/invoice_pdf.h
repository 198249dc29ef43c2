// The invoice PDF of the reports page: the report's layout with billable minutes and amounts,
// one section per customer when the sessions are of several.
#pragma once

#include "core/billing_settings.h"
#include "core/db/database.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace app {

// The invoice's HTML: heading, range, the customer line when one customer is chosen, then per
// customer (by name, as listed when one is chosen) its sessions oldest first with billable
// minutes and amount and the customer's total; last the total of all. User text is escaped.
QString invoice_html(const std::vector<db::Session>& rows, const billing::Settings& settings,
                     QDate from, QDate to, const std::optional<QString>& customer);

} // namespace app
