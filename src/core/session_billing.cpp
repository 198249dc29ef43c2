#include "core/session_billing.h"

#include <limits>

namespace billing {

Billed bill(std::optional<std::int64_t> seconds, std::optional<Cents> customer_rate,
            const Settings& settings) {
    Billed billed;
    billed.minutes = billable_minutes(seconds, settings.rules);
    billed.hours = hours_of(billed.minutes);
    billed.rate = rate_for(customer_rate, settings);
    if (billed.rate) {
        billed.amount = amount(billed.minutes, *billed.rate);
    }
    return billed;
}

HourHundredths hours_of(std::int64_t minutes) {
    // Whole hours apart, so that only a true overflow fails.
    if (minutes / 60 > std::numeric_limits<HourHundredths>::max() / 100) {
        throw AmountTooLarge();
    }
    return minutes / 60 * 100 + (minutes % 60 * 100 + 30) / 60;
}

std::string format_hours(HourHundredths hours) {
    return format_cents(hours);
}

} // namespace billing
