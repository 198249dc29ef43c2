#include "core/billing.h"

#include <cstdint>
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
    EXPECT_EQ(billing::parse_cents("10000000"), billing::LARGEST_CENTS);
    EXPECT_EQ(billing::parse_cents("10000000.00"), billing::LARGEST_CENTS);
    for (const char* bad : {"", "abc", "-5", "1.234", "12.", ".5", "1 000", "12.5x", "99999999999",
                            "10000000.01", "10000000.99", "10000001"}) {
        EXPECT_EQ(billing::parse_cents(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(billing::format_cents(-149'99), "-149.99");
    EXPECT_EQ(billing::format_cents(-5), "-0.05");
    EXPECT_EQ(billing::format_cents(INT64_MIN), "-92233720368547758.08");
}

TEST(BillingTest, AmountsForReadingGroupTheThousands) {
    const std::pair<billing::Cents, const char*> cases[] = {
        {0, "0.00"},
        {999'99, "999.99"},
        {1000'00, "1'000.00"},
        {7230'00, "7'230.00"},
        {123456'78, "123'456.78"},
        {billing::LARGEST_CENTS, "10'000'000.00"},
        {-1000'00, "-1'000.00"},
        {-999'99, "-999.99"},
    };
    for (const auto& [cents, text] : cases) {
        EXPECT_EQ(billing::format_amount(cents), text) << cents;
    }
}

TEST(BillingTest, RatesHaveOneRange) {
    for (const billing::Cents good :
         {billing::Cents{0}, billing::Cents{120'00}, billing::LARGEST_CENTS}) {
        EXPECT_TRUE(billing::in_range(good)) << good;
    }
    for (const billing::Cents bad :
         {billing::Cents{-1}, billing::LARGEST_CENTS + 1, INT64_MAX, INT64_MIN}) {
        EXPECT_FALSE(billing::in_range(bad)) << bad;
    }
}

TEST(BillingTest, HugeDurationsAndRatesAreComputedExactlyOrRefusedWithoutOverflow) {
    // Every started minute of the longest duration there is, without the sum of the seconds
    // and a step running over.
    EXPECT_EQ(billing::billable_minutes(INT64_MAX, {1, 0}), INT64_MAX / 60 + 1);
    EXPECT_EQ(billing::billable_minutes(INT64_MAX, {30, 0}), (INT64_MAX / 1800 + 1) * 30);
    // Ten thousand years at the largest rate: 87.6 million hours of ten million.
    const std::int64_t ten_thousand_years = std::int64_t{10'000} * 365 * 24 * 60;
    EXPECT_EQ(billing::amount(ten_thousand_years, billing::LARGEST_CENTS),
              std::int64_t{87'600'000} * billing::LARGEST_CENTS);
    EXPECT_EQ(billing::amount(ten_thousand_years + 1, 100), 87'600'000'00 + 2);
    EXPECT_THROW(billing::amount(INT64_MAX, billing::LARGEST_CENTS), billing::AmountTooLarge);
    // A rate out of range never reaches a computation unnoticed.
    EXPECT_THROW(billing::amount(60, INT64_MAX), std::invalid_argument);
    EXPECT_THROW(billing::amount(60, -149'99), std::invalid_argument);

    EXPECT_EQ(billing::add(INT64_MAX - 1, 1), INT64_MAX);
    EXPECT_THROW(billing::add(INT64_MAX, 1), billing::AmountTooLarge);
    EXPECT_THROW(billing::add(INT64_MIN, -1), billing::AmountTooLarge);
}

} // namespace
