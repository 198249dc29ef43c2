// Which of the listed sessions an invoice bills: the ended ones not yet invoiced. The others
// are counted, so that the invoice can say what it leaves out.
#pragma once

#include "core/billing_settings.h"
#include "core/db/database.h"

#include <string>
#include <vector>

namespace billing {

struct InvoiceSessions {
    // The sessions billed, in the order listed.
    std::vector<db::Session> billed;
    int already_invoiced = 0;
    int running = 0;
    // The customers of billed sessions for which no rate applies, in order of appearance,
    // each once.
    std::vector<std::string> without_rate;
};

InvoiceSessions invoice_sessions(const std::vector<db::Session>& rows, const Settings& settings);

} // namespace billing
