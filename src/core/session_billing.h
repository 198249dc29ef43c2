// A session's billable minutes and amount under the billing settings, and their totals.
#pragma once

#include "core/billing_settings.h"
#include "core/db/database.h"

#include <cstdint>
#include <optional>
#include <vector>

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

Billed bill(const db::Session& session, const Settings& settings);

// The sums of what the lines show: hours as rounded per line, amounts in cents. Throws
// AmountTooLarge rather than overflow.
struct BilledTotals {
    std::int64_t minutes = 0;
    HourHundredths hours = 0;
    Cents amount = 0;
};
BilledTotals billed_totals(const std::vector<db::Session>& sessions, const Settings& settings);

// Whether amounts are worth showing: a default rate or a rate of one of the customers.
bool any_rate(const std::vector<db::Session>& sessions, const Settings& settings);

// Minutes as hundredths of an hour, rounded half up: 75 → 125, 1 → 2.
HourHundredths hours_of(std::int64_t minutes);
// Hundredths of an hour with two decimals: 125 → "1.25".
std::string format_hours(HourHundredths hours);

} // namespace billing
