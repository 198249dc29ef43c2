#include "core/session_billing.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

db::Session ended_after(std::int64_t seconds, std::optional<billing::Cents> customer_rate) {
    db::Session session;
    session.started = "2024-03-05T10:00:00";
    session.ended = "2024-03-05T10:00:00"; // only `seconds` counts
    session.seconds = seconds;
    session.hourly_rate = customer_rate;
    return session;
}

struct TotalsCase {
    const char* what;
    std::vector<std::int64_t> seconds;
    billing::Cents rate;
    std::vector<std::string> line_hours;
    std::string hours;
    std::string amount;
};

TEST(SessionBillingTest, TotalsAreTheSumsOfWhatTheLinesShow) {
    const TotalsCase cases[] = {
        {"three single minutes", {60, 60, 60}, 100'00, {"0.02", "0.02", "0.02"}, "0.06", "5.01"},
        {"exact quarters", {900, 2700}, 120'00, {"0.25", "0.75"}, "1.00", "120.00"},
        {"thirds of an hour", {1200, 1200, 1200}, 90'00, {"0.33", "0.33", "0.33"}, "0.99", "90.00"},
        {"half-minute hours round up", {30 * 60 + 1}, 60'00, {"0.52"}, "0.52", "31.00"},
        {"nothing", {}, 100'00, {}, "0.00", "0.00"},
    };
    for (const TotalsCase& c : cases) {
        std::vector<db::Session> rows;
        billing::Cents line_cents = 0;
        for (std::size_t index = 0; index < c.seconds.size(); ++index) {
            rows.push_back(ended_after(c.seconds[index], c.rate));
            const billing::Billed line = billing::bill(rows.back(), {});
            EXPECT_EQ(billing::format_hours(line.hours), c.line_hours[index]) << c.what;
            line_cents += *line.amount;
        }
        const billing::BilledTotals sum = billing::billed_totals(rows, {});
        EXPECT_EQ(billing::format_hours(sum.hours), c.hours) << c.what;
        EXPECT_EQ(billing::format_cents(sum.amount), c.amount) << c.what;
        EXPECT_EQ(sum.amount, line_cents) << c.what;
    }
}

TEST(SessionBillingTest, HoursOfMinutesRoundHalfUpAtAnySize) {
    EXPECT_EQ(billing::hours_of(0), 0);
    EXPECT_EQ(billing::hours_of(1), 2);    // 1.67
    EXPECT_EQ(billing::hours_of(75), 125); // exact
    EXPECT_EQ(billing::hours_of(20), 33);  // 33.3
    EXPECT_EQ(billing::hours_of(153722867280912931), 256204778801521552);
    EXPECT_THROW(billing::hours_of(INT64_MAX), billing::AmountTooLarge);
}

TEST(SessionBillingTest, ASumBeyondTheIntegersFailsInsteadOfWrapping) {
    // Ten thousand years at the largest rate, a hundred and six times.
    const std::vector<db::Session> rows(
        106, ended_after(std::int64_t{10'000} * 365 * 24 * 3600, billing::LARGEST_CENTS));
    EXPECT_EQ(*billing::bill(rows.front(), {}).amount,
              std::int64_t{87'600'000} * billing::LARGEST_CENTS);
    EXPECT_THROW(billing::billed_totals(rows, {}), billing::AmountTooLarge);
}

} // namespace
