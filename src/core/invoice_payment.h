// The Swiss QR-bill of an invoice: made when the sender has an IBAN of Switzerland or
// Liechtenstein and the currency is CHF or EUR, with a QR reference for a QR-IBAN and a creditor
// reference otherwise, both from the invoice number.
#pragma once

#include "core/billing.h"
#include "core/invoice_sender.h"
#include "core/invoice_snapshot.h"
#include "core/payment/qr_bill.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace billing {

struct PaymentPart {
    // Nothing: the invoice has no QR-bill.
    std::optional<payment::QrBill> bill;
    // Why the QR-bill or the IBAN cannot be used, as told to the user; empty when they can.
    std::string problem;
};

PaymentPart payment_part(const Sender& sender, const InvoiceRecipient& recipient,
                         std::string_view number, std::int64_t customer_id, Cents total,
                         std::string_view currency);

} // namespace billing
