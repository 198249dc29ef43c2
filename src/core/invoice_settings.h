// The invoice settings in settings.json beside the billing ones: VAT rate, rounding of the total
// to 5 Rappen, the pattern of invoice numbers and the payment term.
#pragma once

#include "core/invoice_number.h"

#include <optional>
#include <string>
#include <string_view>

namespace settings {
class Store;
} // namespace settings

namespace billing {

inline constexpr std::string_view VAT_RATE = "vat_rate_basis_points";
inline constexpr std::string_view SWISS_ROUNDING = "round_to_5_rappen";
inline constexpr std::string_view NUMBER_PATTERN = "invoice_number_pattern";
inline constexpr std::string_view PAYMENT_DAYS = "payment_term_days";

inline constexpr int LARGEST_PAYMENT_DAYS = 365;

struct InvoiceSettings {
    // Basis points; nothing charges no VAT.
    std::optional<int> vat_rate;
    bool swiss_rounding = false;
    std::string number_pattern{DEFAULT_NUMBER_PATTERN};
    int payment_days = 30;

    bool operator==(const InvoiceSettings&) const = default;
};

// The stored values; anything absent gives the default, and a value that is there but unusable
// also a warning in the log.
InvoiceSettings load_invoice_settings(settings::Store& store);

} // namespace billing
