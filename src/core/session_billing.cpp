#include "core/session_billing.h"

#include <algorithm>
#include <limits>

namespace billing {

Billed bill(const db::Session& session, const Settings& settings) {
    Billed billed;
    billed.minutes =
        billable_minutes(session.ended ? session.seconds : std::nullopt, settings.rules);
    billed.hours = hours_of(billed.minutes);
    billed.rate = rate_for(session.hourly_rate, settings);
    if (billed.rate) {
        billed.amount = amount(billed.minutes, *billed.rate);
    }
    return billed;
}

BilledTotals billed_totals(const std::vector<db::Session>& sessions, const Settings& settings) {
    BilledTotals sum;
    for (const db::Session& session : sessions) {
        const Billed billed = bill(session, settings);
        sum.minutes = add(sum.minutes, billed.minutes);
        sum.hours = add(sum.hours, billed.hours);
        sum.amount = add(sum.amount, billed.amount.value_or(0));
    }
    return sum;
}

bool any_rate(const std::vector<db::Session>& sessions, const Settings& settings) {
    return settings.hourly_rate ||
           std::any_of(sessions.begin(), sessions.end(),
                       [](const db::Session& session) { return session.hourly_rate.has_value(); });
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
