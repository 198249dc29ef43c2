// What an invoice prints beyond its amounts, kept with it when it is made: the sender, the
// recipient's address, the rate and the lines. The PDF opened again later is then the same,
// whatever the settings and the customer say by then.
#pragma once

#include "core/billing.h"
#include "core/db/records.h"
#include "core/invoice_sender.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace billing {

struct InvoiceRecipient {
    std::string name;
    std::string company;
    std::string street;
    std::string postal_code;
    std::string town;
    std::string country;

    bool operator==(const InvoiceRecipient&) const = default;
};

// The customer's name, company and billing address.
InvoiceRecipient recipient_of(const db::Customer& customer);

// One call billed, or the part of one that a prepaid block or the rate pays.
struct InvoiceLine {
    // "21.12.2026", "09:00–10:15"
    std::string date;
    std::string time;
    std::int64_t minutes = 0;
    std::int64_t billable_minutes = 0;
    std::string note;
    // The connections used, "AnyDesk, RDP"
    std::string connection;
    Cents amount = 0;
    // Billed from a prepaid hour block: shown at 0.00 with "aus Kontingent".
    bool from_block = false;
    // Who worked, "Anna, Bruno": a team's technicians; empty in the local file.
    std::string technician;

    bool operator==(const InvoiceLine&) const = default;
};

struct InvoiceSnapshot {
    Sender sender;
    InvoiceRecipient recipient;
    std::optional<Cents> hourly_rate;
    std::vector<InvoiceLine> lines;
    int payment_days = 30;

    bool operator==(const InvoiceSnapshot&) const = default;
};

// The snapshot as one JSON text.
std::string snapshot_text(const InvoiceSnapshot& snapshot);
// Throws std::runtime_error with a German message when the text is no snapshot.
InvoiceSnapshot read_snapshot(std::string_view text);

} // namespace billing
