// The rules of invoicing apart from the store that keeps the invoices: which sessions may be
// billed, what they come to, the record written, and when an invoice may be cancelled or paid.
// Each store reads the rows and writes the result; the rules are here once.
#pragma once

#include "core/db/hour_blocks.h"
#include "core/db/invoices.h"
#include "core/invoice_snapshot.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace db {

// A session by its id as the store reads it, or nothing when there is none.
using SessionLookup = std::function<std::optional<Session>(Id)>;

// "Die Sitzung vom 03.03.2026 09:00", as the list shows it.
std::string session_named(const Session& session);

// What an invoice bills of the customer's sessions, call by call, oldest first: from the
// customer's prepaid blocks first (earlier calls, invoiced or not, took from them before), the
// rest at the rate.
struct Billed {
    std::vector<Session> sessions;
    std::optional<billing::Cents> rate;
    std::vector<billing::InvoiceLine> lines;
    billing::Cents net = 0;
};

// Bills the sessions `sids`, each once, against `history` (the customer's blocks and sessions,
// block_history). Refuses with InvoiceRefused a session that is invoiced, running, of another
// customer or of none, gone, no session at all, and a customer without the rate it needs, whom
// `customer_name` names.
Billed billed_of(Id customer, const std::vector<Id>& sids, const SessionLookup& session_of,
                 BlockHistory history, const std::function<std::string()>& customer_name,
                 const billing::Settings& billing);

// Refuses a number pattern the settings cannot use.
void refuse_unusable_pattern(const billing::InvoiceSettings& invoicing);
// Refuses a text that is no day (YYYY-MM-DD).
void check_day(const std::string& day);

// The days of an invoice made on `created` (today when empty) over `from` to `to`, checked.
struct InvoiceDays {
    std::string created;
    std::string due;
    int year = 0;
};
InvoiceDays invoice_days(const std::string& from, const std::string& to, const std::string& created,
                         const billing::InvoiceSettings& invoicing);

// The invoice as it is written: place `sequence` in the count of `days.year`, its amounts and the
// snapshot of what its PDF prints. No id yet.
Invoice invoice_record(Id customer, const std::string& from, const std::string& to,
                       const InvoiceDays& days, std::int64_t sequence, Billed billed,
                       const billing::InvoiceRecipient& recipient, const billing::Sender& sender,
                       const billing::Settings& billing, const billing::InvoiceSettings& invoicing);

// The refusal of a number that another invoice has already.
InvoiceRefused number_taken(const std::string& number);
// The invoice found, or the refusal of one that is not there.
Invoice existing_invoice(std::optional<Invoice> found);
// The address an invoice goes to, or the refusal of a customer that is not there.
billing::InvoiceRecipient recipient_from(const std::optional<Customer>& addressed);
// Refuses cancelling an invoice that is not open.
void refuse_cancelling(const Invoice& invoice);
// Refuses paying an invoice that is not open, or on a day before it was made.
void refuse_paying(const Invoice& invoice, const std::string& day);

} // namespace db
