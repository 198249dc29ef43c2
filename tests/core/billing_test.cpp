#include "core/billing.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

struct MinutesCase {
    const char* what;
    std::optional<std::int64_t> seconds;
    int step;
    int minimum;
    int billable;
};

TEST(BillingTest, BillableMinutesRoundEveryStartedStepUpAndApplyTheMinimum) {
    const MinutesCase cases[] = {
        {"no time", 0, 15, 0, 0},
        {"no time bills no minimum", 0, 15, 30, 0},
        {"running", std::nullopt, 15, 30, 0},
        {"one second, exact minutes", 1, 1, 0, 1},
        {"one second, quarter hours", 1, 15, 0, 15},
        {"exactly one step", 15 * 60, 15, 0, 15},
        {"one second over a step", 15 * 60 + 1, 15, 0, 30},
        {"exactly one minute", 60, 1, 0, 1},
        {"one second over a minute", 61, 1, 0, 2},
        {"under the minimum", 5 * 60, 5, 20, 20},
        {"at the minimum", 20 * 60, 5, 20, 20},
        {"over the minimum", 20 * 60 + 1, 5, 20, 25},
        {"six-minute steps", 13 * 60, 6, 0, 18},
        {"23:50 to 00:20 over midnight", 30 * 60, 10, 0, 30},
        {"a whole day", 24 * 3600, 30, 0, 1440},
    };
    for (const MinutesCase& c : cases) {
        EXPECT_EQ(billing::billable_minutes(c.seconds, {c.step, c.minimum}), c.billable) << c.what;
    }
}

TEST(BillingTest, AmountsAreWholeCentsRoundedHalfUp) {
    EXPECT_EQ(billing::amount(75, 150'00), 187'50);
    EXPECT_EQ(billing::amount(0, 150'00), 0);
    EXPECT_EQ(billing::amount(1, 100), 2);        // 1.666… cents
    EXPECT_EQ(billing::amount(1, 90), 2);         // 1.5 cents, half up
    EXPECT_EQ(billing::amount(1, 89), 1);         // 1.48 cents
    EXPECT_EQ(billing::amount(7, 133'33), 15'56); // 1555.85 cents
    EXPECT_EQ(billing::amount(100'000, 1'000'00), 1'666'666'67);
}

TEST(BillingTest, CentsAreWrittenWithTwoDecimalsAndReadFromBothDecimalMarks) {
    EXPECT_EQ(billing::format_cents(0), "0.00");
    EXPECT_EQ(billing::format_cents(5), "0.05");
    EXPECT_EQ(billing::format_cents(187'50), "187.50");
    EXPECT_EQ(billing::parse_cents("120"), 120'00);
    EXPECT_EQ(billing::parse_cents("120.5"), 120'50);
    EXPECT_EQ(billing::parse_cents("120,05"), 120'05);
    for (const char* bad :
         {"", "abc", "-5", "1.234", "12.", ".5", "1 000", "12.5x", "99999999999"}) {
        EXPECT_EQ(billing::parse_cents(bad), std::nullopt) << bad;
    }
}

} // namespace
