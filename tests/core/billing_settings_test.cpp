#include "core/billing_settings.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::TempDataDir;
using testing_support::write_file;

namespace {

class BillingSettingsTest : public ::testing::Test {
protected:
    TempDataDir temp;
    std::filesystem::path file = temp.root() / "settings.json";
};

TEST_F(BillingSettingsTest, AbsentMembersGiveExactMinutesWithoutRateInFrancs) {
    settings::Store store(file);
    const billing::Settings loaded = billing::load(store);
    EXPECT_EQ(loaded.hourly_rate, std::nullopt);
    EXPECT_EQ(loaded.currency, "CHF");
    EXPECT_EQ(loaded.rules.step_minutes, 1);
    EXPECT_EQ(loaded.rules.minimum_minutes, 0);
    EXPECT_EQ(loaded.long_running_hours, 4);
}

TEST_F(BillingSettingsTest, StoredValuesAreReadAndOutOfRangeOnesGiveTheDefault) {
    write_file(file, R"({"hourly_rate_cents": 15000, "currency": "EUR",
        "billing_step_minutes": 15, "billing_minimum_minutes": 30, "long_running_hours": 8})");
    settings::Store stored(file);
    const billing::Settings loaded = billing::load(stored);
    EXPECT_EQ(loaded.hourly_rate, 150'00);
    EXPECT_EQ(loaded.currency, "EUR");
    EXPECT_EQ(loaded.rules.step_minutes, 15);
    EXPECT_EQ(loaded.rules.minimum_minutes, 30);
    EXPECT_EQ(loaded.long_running_hours, 8);

    write_file(file, R"({"hourly_rate_cents": -5, "currency": 3, "billing_step_minutes": 7,
        "billing_minimum_minutes": 481, "long_running_hours": 0})");
    settings::Store wrong(file);
    const billing::Settings fallback = billing::load(wrong);
    EXPECT_EQ(fallback.hourly_rate, std::nullopt);
    EXPECT_EQ(fallback.currency, "CHF");
    EXPECT_EQ(fallback.rules.step_minutes, 1);
    EXPECT_EQ(fallback.rules.minimum_minutes, 0);
    EXPECT_EQ(fallback.long_running_hours, 4);
}

TEST_F(BillingSettingsTest, TheCustomersOwnRateWinsOverTheDefault) {
    billing::Settings with_default;
    with_default.hourly_rate = 120'00;
    EXPECT_EQ(billing::rate_for(150'00, with_default), 150'00);
    EXPECT_EQ(billing::rate_for(std::nullopt, with_default), 120'00);
    EXPECT_EQ(billing::rate_for(0, with_default), 0);
    EXPECT_EQ(billing::rate_for(std::nullopt, billing::Settings{}), std::nullopt);
}

} // namespace
