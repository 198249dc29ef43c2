// A call's billable minutes and amount under the billing settings.
#pragma once

#include "core/billing_settings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace billing {

// Hundredths of an hour, as a line shows its hours: 75 minutes are 125.
using HourHundredths = std::int64_t;

struct Billed {
    std::int64_t minutes = 0;
    // The billable minutes as hours with two decimals, rounded half up.
    HourHundredths hours = 0;
    // The rate that applies; nothing when neither the customer nor the settings have one.
    std::optional<Cents> rate;
    std::optional<Cents> amount;
};

// The rules applied once to `seconds`, the time the call's sessions ran added up (nothing when
// one runs or cannot be read), at the rate for the call's customer.
Billed bill(std::optional<std::int64_t> seconds, std::optional<Cents> customer_rate,
            const Settings& settings);

// Minutes as hundredths of an hour, rounded half up: 75 → 125, 1 → 2.
HourHundredths hours_of(std::int64_t minutes);
// Hundredths of an hour with two decimals: 125 → "1.25".
std::string format_hours(HourHundredths hours);

} // namespace billing
