// The invoice a customer receives: sender, the customer's address in the envelope window, number
// and dates, one line per call billed, the rate, net, VAT and total, the payment terms and, when
// the invoice can be paid by one, the Swiss QR-bill on the last page.
#pragma once

#include "core/billing.h"
#include "core/invoice_sender.h"
#include "core/invoice_snapshot.h"
#include "core/payment/qr_bill.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct InvoiceSheet {
    billing::Sender sender;
    billing::InvoiceRecipient recipient;
    std::string number;
    // Days as YYYY-MM-DD.
    std::string created;
    std::string due;
    std::string range_from;
    std::string range_to;
    std::string currency;
    std::optional<billing::Cents> hourly_rate;
    std::vector<billing::InvoiceLine> lines;
    billing::Cents net = 0;
    // Basis points (810 = 8.1 %); nothing: no VAT line.
    std::optional<int> vat_rate;
    billing::Cents vat = 0;
    // What the rounding to 5 Rappen added (negative when it took away); 0: no rounding line.
    billing::Cents rounding = 0;
    billing::Cents total = 0;
    int payment_days = 30;
    // Cancelled invoices are marked as such on every page.
    bool cancelled = false;
    // The payment part on the last page; nothing: none.
    std::optional<payment::QrBill> qr_bill;
};

// Writes the invoice as a PDF to `path`, which is replaced only by a complete file. Throws
// std::runtime_error with a German message when the file cannot be written, and
// std::invalid_argument with the German message of payment::qr_payload, before anything is
// written, when `qr_bill` gives no payload.
void write_invoice_sheet(const QString& path, const InvoiceSheet& sheet);

} // namespace app
