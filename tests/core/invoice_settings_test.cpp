#include "core/invoice_settings.h"
#include "core/logfile.h"
#include "core/settings.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using testing_support::read_file;
using testing_support::TempDataDir;
using testing_support::write_file;

namespace {

class InvoiceSettingsTest : public ::testing::Test {
protected:
    billing::InvoiceSettings loaded(const std::string& json) {
        write_file(file, json);
        settings::Store store(file);
        return billing::load_invoice_settings(store);
    }

    TempDataDir temp;
    std::filesystem::path file = temp.root() / "settings.json";
};

TEST_F(InvoiceSettingsTest, AbsentMembersGiveNoVatNoRoundingTheDefaultPatternAnd30Days) {
    const billing::InvoiceSettings defaults = loaded("{}");
    EXPECT_EQ(defaults.vat_rate, std::nullopt);
    EXPECT_FALSE(defaults.swiss_rounding);
    EXPECT_EQ(defaults.number_pattern, "{JJJJ}-{NNNN}");
    EXPECT_EQ(defaults.payment_days, 30);
    EXPECT_EQ(loaded(R"({"vat_rate_basis_points": null})"), defaults);
}

TEST_F(InvoiceSettingsTest, StoredValuesAreReadInTheirRange) {
    const billing::InvoiceSettings stored =
        loaded(R"({"vat_rate_basis_points": 810, "round_to_5_rappen": true,
                  "invoice_number_pattern": "RE-{JJJJ}-{NNN}", "payment_term_days": 10})");
    EXPECT_EQ(stored.vat_rate, 810);
    EXPECT_TRUE(stored.swiss_rounding);
    EXPECT_EQ(stored.number_pattern, "RE-{JJJJ}-{NNN}");
    EXPECT_EQ(stored.payment_days, 10);
    EXPECT_EQ(loaded(R"({"vat_rate_basis_points": 0, "payment_term_days": 0})").vat_rate, 0);
    EXPECT_EQ(loaded(R"({"vat_rate_basis_points": 10000, "payment_term_days": 365})").payment_days,
              365);
}

TEST_F(InvoiceSettingsTest, UnusableValuesGiveTheDefaultsWithAWarning) {
    const billing::InvoiceSettings defaults;
    const char* cases[] = {
        R"({"vat_rate_basis_points": 10001})", R"({"vat_rate_basis_points": -1})",
        R"({"vat_rate_basis_points": 8.1})",   R"({"vat_rate_basis_points": "810"})",
        R"({"round_to_5_rappen": 1})",         R"({"invoice_number_pattern": "{JJJJ}"})",
        R"({"invoice_number_pattern": 2026})", R"({"payment_term_days": 366})",
        R"({"payment_term_days": -1})",        R"({"payment_term_days": null})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(loaded(json), defaults);
    }
}

} // namespace
