#include "core/billing_settings.h"
#include "core/logfile.h"
#include "core/settings.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::read_file;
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
    EXPECT_EQ(loaded.rules.call_gap_minutes, 10);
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

TEST_F(BillingSettingsTest, TheCallGapIsReadInItsRangeAndAnythingElseGivesTenMinutes) {
    const std::pair<const char*, int> cases[] = {
        {"0", 0},
        {"1", 1},
        {"25", 25},
        {"240", 240},
        {"241", 10},
        {"-1", 10},
        {"\"5\"", 10},
        {"2.5", 10},
        {"null", 10},
        {"true", 10},
        {"99999999999999999999", 10},
    };
    for (const auto& [json, gap] : cases) {
        write_file(file, std::string(R"({"billing_call_gap_minutes": )") + json + "}");
        settings::Store store(file);
        EXPECT_EQ(billing::load(store).rules.call_gap_minutes, gap) << json;
    }
    // Stored by the settings page, read back by the next start.
    {
        settings::Store store(file);
        store.set(billing::CALL_GAP, 45);
    }
    settings::Store again(file);
    EXPECT_EQ(billing::load(again).rules.call_gap_minutes, 45);
}

struct StoredCase {
    const char* json;
    std::optional<billing::Cents> rate;
    std::string currency;
    // What the log says about the file, once; empty when it says nothing.
    std::string warning;
};

TEST_F(BillingSettingsTest, AnUnusableRateOrCurrencyReadsAsNoneOrTheDefaultWithAWarning) {
    logfile::setup(temp.root() / "app.log");
    const StoredCase cases[] = {
        {R"({"hourly_rate_cents": 1000000000, "currency": "EUR"})", 10'000'000'00, "EUR", ""},
        {R"({"hourly_rate_cents": 0, "currency": "USD"})", 0, "USD", ""},
        {R"({"hourly_rate_cents": null})", std::nullopt, "CHF", ""},
        {R"({"hourly_rate_cents": 9223372036854775807})", std::nullopt, "CHF",
         "settings.json: Stundensatz 92233720368547758.07 liegt nicht zwischen 0.00 und "
         "10000000.00; es gilt kein Stundensatz"},
        {R"({"hourly_rate_cents": 1000000001})", std::nullopt, "CHF",
         "Stundensatz 10000000.01 liegt nicht"},
        {R"({"hourly_rate_cents": -14999})", std::nullopt, "CHF",
         "Stundensatz -149.99 liegt nicht"},
        {R"({"hourly_rate_cents": "15000"})", std::nullopt, "CHF",
         "settings.json: hourly_rate_cents \"15000\" ist unbrauchbar; es gilt kein Stundensatz"},
        {R"({"hourly_rate_cents": 150.5})", std::nullopt, "CHF",
         "hourly_rate_cents 150.5 ist unbrauchbar"},
        {R"({"currency": "CHF</td></tr></table><h1>BEZAHLT</h1>"})", std::nullopt, "CHF",
         "settings.json: currency \"CHF</td></tr></table><h1>BEZAHLT</h1>\" ist unbrauchbar; "
         "es gilt CHF"},
        {R"({"currency": "EUROS1"})", std::nullopt, "CHF", "currency \"EUROS1\" ist"},
        {R"({"currency": "eur"})", std::nullopt, "CHF", "currency \"eur\" ist"},
        {R"({"currency": ""})", std::nullopt, "CHF", "currency \"\" ist"},
        {R"({"currency": "€"})", std::nullopt, "CHF", "currency \"€\" ist"},
        {R"({"currency": 7})", std::nullopt, "CHF", "currency 7 ist"},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string before = read_file(temp.root() / "app.log");
        write_file(file, c.json);
        settings::Store store(file);
        const billing::Settings loaded = billing::load(store);
        EXPECT_EQ(loaded.hourly_rate, c.rate);
        EXPECT_EQ(loaded.currency, c.currency);
        // Read again (every refresh and timer tick does): the warning is not repeated.
        EXPECT_EQ(billing::load(store), loaded);
        const std::string added = read_file(temp.root() / "app.log").substr(before.size());
        if (c.warning.empty()) {
            EXPECT_EQ(added, "");
        } else {
            EXPECT_NE(added.find("[WARNING] "), std::string::npos) << added;
            EXPECT_NE(added.find(c.warning), std::string::npos) << added;
            EXPECT_EQ(added.find("[WARNING]", added.find("[WARNING]") + 1), std::string::npos)
                << added;
        }
    }
}

TEST_F(BillingSettingsTest, ACurrencyIsOneToFiveCapitalLetters) {
    for (const char* good : {"CHF", "EUR", "X", "ABCDE"}) {
        EXPECT_TRUE(billing::is_currency_code(good)) << good;
    }
    for (const char* bad : {"", "ABCDEF", "chf", "CH F", "CHF.", "Fr.", "€", "C%1", "<b>"}) {
        EXPECT_FALSE(billing::is_currency_code(bad)) << bad;
    }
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
