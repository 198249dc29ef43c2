#include "core/calendar.h"

#include <gtest/gtest.h>

namespace {

TEST(CalendarTest, DaysAreAddedAcrossMonthsYearsAndLeapDays) {
    const struct {
        const char* day;
        int days;
        std::optional<std::string> result;
    } cases[] = {
        {"2026-03-10", 30, "2026-04-09"},      {"2026-12-15", 30, "2027-01-14"},
        {"2024-02-28", 1, "2024-02-29"},       {"2023-02-28", 1, "2023-03-01"},
        {"2000-02-28", 1, "2000-02-29"},       {"2100-02-28", 1, "2100-03-01"},
        {"2026-01-31", 0, "2026-01-31"},       {"2026-03-01", -1, "2026-02-28"},
        {"2026-01-01", 365, "2027-01-01"},     {"9999-12-31", 1, std::nullopt},
        {"0001-01-01", -1, std::nullopt},      {"2026-02-29", 1, std::nullopt},
        {"2026-13-01", 1, std::nullopt},       {"2026-3-10", 1, std::nullopt},
        {"2026-03-10T09:00", 1, std::nullopt},
    };
    for (const auto& [day, days, result] : cases) {
        SCOPED_TRACE(std::string(day) + " + " + std::to_string(days));
        EXPECT_EQ(calendar::add_days(day, days), result);
    }
}

TEST(CalendarTest, OnlyRealDaysAreDays) {
    for (const char* day : {"2026-03-10", "2024-02-29", "0001-01-01", "9999-12-31"}) {
        EXPECT_TRUE(calendar::is_day(day)) << day;
    }
    for (const char* day : {"2026-02-29", "2026-04-31", "2026-00-10", "0000-01-01", "2026-3-10",
                            "2026/03/10", "20260310", "2026-03-1x", ""}) {
        EXPECT_FALSE(calendar::is_day(day)) << day;
    }
}

} // namespace
