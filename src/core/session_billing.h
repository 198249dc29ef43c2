// A session's billable minutes and amount under the billing settings, and their totals.
#pragma once

#include "core/billing_settings.h"
#include "core/db/database.h"

#include <optional>
#include <vector>

namespace billing {

struct Billed {
    int minutes = 0;
    // The rate that applies; nothing when neither the customer nor the settings have one.
    std::optional<Cents> rate;
    std::optional<Cents> amount;
};

Billed bill(const db::Session& session, const Settings& settings);

struct BilledTotals {
    std::int64_t minutes = 0;
    Cents amount = 0;
};
BilledTotals billed_totals(const std::vector<db::Session>& sessions, const Settings& settings);

// Whether amounts are worth showing: a default rate or a rate of one of the customers.
bool any_rate(const std::vector<db::Session>& sessions, const Settings& settings);

// Minutes as hours with two decimals, rounded half up: 75 → "1.25".
std::string format_hours(std::int64_t minutes);

} // namespace billing
