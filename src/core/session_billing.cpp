#include "core/session_billing.h"

#include <algorithm>

namespace billing {

Billed bill(const db::Session& session, const Settings& settings) {
    Billed billed;
    billed.minutes =
        billable_minutes(session.ended ? session.seconds : std::nullopt, settings.rules);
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
        sum.minutes += billed.minutes;
        sum.amount += billed.amount.value_or(0);
    }
    return sum;
}

bool any_rate(const std::vector<db::Session>& sessions, const Settings& settings) {
    return settings.hourly_rate ||
           std::any_of(sessions.begin(), sessions.end(),
                       [](const db::Session& session) { return session.hourly_rate.has_value(); });
}

std::string format_hours(std::int64_t minutes) {
    return format_cents((Cents{minutes} * 100 + 30) / 60);
}

} // namespace billing
