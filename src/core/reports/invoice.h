// What an invoice bills of the listed sessions: the ended ones of a customer not yet invoiced, in
// the calls they form, all together and per customer. The others are counted, so that the invoice
// can say what it leaves out.
#pragma once

#include "core/billing_settings.h"
#include "core/db/database.h"
#include "core/reports/report.h"

#include <string>
#include <vector>

namespace reports {

// Holds its sessions, so it moves but is not copied.
struct Invoice {
    // The sessions billed, in the order listed, and their calls, the invoice's lines.
    Report billed;
    int already_invoiced = 0;
    // Left out until they are assigned to a customer, running or not.
    int without_customer = 0;
    int running = 0;
    // The customers of billed calls for which no rate applies, in order of appearance, each
    // once.
    std::vector<std::string> without_rate;
    // The calls of `billed` per customer, each in the order listed; the customers by name
    // regardless of case and then by id, so that namesakes stay apart.
    std::vector<std::vector<Call>> by_customer;
};

Invoice invoice(const std::vector<db::Session>& listed, const billing::Settings& settings);

} // namespace reports
