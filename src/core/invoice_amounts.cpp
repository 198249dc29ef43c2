#include "core/invoice_amounts.h"

#include <stdexcept>

namespace billing {

namespace {
constexpr Cents BASIS = 10000;
} // namespace

Cents vat_of(Cents net, int vat_rate) {
    if (net < 0 || vat_rate < 0 || vat_rate > LARGEST_VAT_RATE) {
        throw std::invalid_argument("Ungültiger Betrag oder ungültiger Mehrwertsteuersatz");
    }
    // Whole ten thousands apart from the rest, so that no product overflows.
    return add((net / BASIS) * vat_rate, ((net % BASIS) * vat_rate + BASIS / 2) / BASIS);
}

Cents rounded_to_5_rappen(Cents cents) {
    const Cents rest = cents % 5;
    return rest >= 3 ? add(cents, 5 - rest) : cents - rest;
}

InvoiceAmounts invoice_amounts(Cents net, std::optional<int> vat_rate, bool swiss_rounding) {
    InvoiceAmounts amounts;
    amounts.net = net;
    amounts.vat = vat_rate ? vat_of(net, *vat_rate) : 0;
    const Cents gross = add(net, amounts.vat);
    amounts.total = swiss_rounding ? rounded_to_5_rappen(gross) : gross;
    amounts.rounding = amounts.total - gross;
    return amounts;
}

} // namespace billing
