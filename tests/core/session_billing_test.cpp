#include "core/session_billing.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionBillingTest, HoursOfMinutesRoundHalfUpAtAnySize) {
    EXPECT_EQ(billing::hours_of(0), 0);
    EXPECT_EQ(billing::hours_of(1), 2);    // 1.67
    EXPECT_EQ(billing::hours_of(75), 125); // exact
    EXPECT_EQ(billing::hours_of(20), 33);  // 33.3
    EXPECT_EQ(billing::hours_of(153722867280912931), 256204778801521552);
    EXPECT_THROW(billing::hours_of(INT64_MAX), billing::AmountTooLarge);
}

} // namespace
