// The amounts of an invoice from its net amount: VAT at a rate in basis points, rounded half up
// to the cent, and the total, rounded to 5 Rappen where asked, all in integer cents.
#pragma once

#include "core/billing.h"

#include <optional>

namespace billing {

// Basis points: 810 is 8.1 %.
inline constexpr int LARGEST_VAT_RATE = 10000;

struct InvoiceAmounts {
    Cents net = 0;
    Cents vat = 0;
    // What the rounding added to net plus VAT; negative when it took away.
    Cents rounding = 0;
    Cents total = 0;
};

// Net × rate / 10000, rounded half up; a rate from 0 to LARGEST_VAT_RATE and a net of 0 or more.
Cents vat_of(Cents net, int vat_rate);

// The amount rounded half up to a multiple of 5 cents: 108.12 → 108.10, 108.13 → 108.15.
Cents rounded_to_5_rappen(Cents cents);

// Nothing as rate charges no VAT. Throws AmountTooLarge rather than overflow.
InvoiceAmounts invoice_amounts(Cents net, std::optional<int> vat_rate, bool swiss_rounding);

} // namespace billing
