// Invoices as records: each bills ended sessions of one customer, has a number of its own that is
// never given again, and is open, paid or cancelled. Making and cancelling one marks and frees
// its sessions in the same transaction.
#pragma once

#include "core/billing_settings.h"
#include "core/db/records.h"
#include "core/invoice_amounts.h"
#include "core/invoice_sender.h"
#include "core/invoice_settings.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// An invoice that cannot be made or changed as asked; the message tells why. Nothing changed.
class InvoiceRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The invoice of the customer's sessions `sids` over the days `from` to `to` (YYYY-MM-DD), made
// on `created` (today when empty), with the next number of the pattern. Its net amount is what
// the statement bills for those sessions; the sessions are marked invoiced and name it. It keeps
// the snapshot of what its PDF prints: `sender`, the customer's address, the rate and one line
// per call, oldest first. Refuses with InvoiceRefused a session that is invoiced already,
// running, of another customer or of none, and a customer without a rate.
Invoice create_invoice(Id customer, const std::string& from, const std::string& to,
                       const std::vector<Id>& sids, const billing::Settings& billing,
                       const billing::InvoiceSettings& invoicing, const std::string& created = {},
                       const billing::Sender& sender = {});
// What create_invoice would bill for these sessions now: net, VAT, rounding and total. Refuses
// as create_invoice does.
billing::InvoiceAmounts invoice_amounts_for(Id customer, const std::vector<Id>& sids,
                                            const billing::Settings& billing,
                                            const billing::InvoiceSettings& invoicing);
// The number the next invoice made on `day` (YYYY-MM-DD) gets, unless another is made first.
// Throws InvoiceRefused for an unusable pattern or day.
std::string next_invoice_number(const billing::InvoiceSettings& invoicing, const std::string& day);
// Cancels an open invoice and frees its sessions; it keeps its number, which is never given
// again.
void cancel_invoice(Id invoice_id);
// Records that an open invoice was paid on `day` (YYYY-MM-DD).
void mark_paid(Id invoice_id, const std::string& day);

// "offen", "bezahlt", "storniert", as stored and shown.
const char* invoice_state_text(InvoiceState state);
// The state of its stored text; the tables allow only those three.
InvoiceState invoice_state_of(std::string_view text);

// Why a customer with `count` invoices is not deleted, as told to the user.
std::string kept_for_invoices(int count);

struct InvoiceFilter {
    std::optional<InvoiceState> state;
    std::optional<Id> customer_id;
    std::optional<int> year;
};
// The invoices that pass the filter, newest number first, without their sessions.
std::vector<Invoice> list_invoices(const InvoiceFilter& filter = {});
// One invoice with its sessions, or nothing when there is none.
std::optional<Invoice> get_invoice(Id invoice_id);

} // namespace db
