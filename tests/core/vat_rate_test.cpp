#include "core/vat_rate.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(VatRateTest, TypedRatesAreReadAsBasisPointsAndShownShort) {
    const struct {
        const char* typed;
        std::optional<int> basis_points;
        const char* shown;
    } cases[] = {
        {"8.1", 810, "8.1"}, {"8,1", 810, "8.1"},   {" 8.10 % ", 810, "8.1"},
        {"7.7", 770, "7.7"}, {"20", 2000, "20"},    {"2.55", 255, "2.55"},
        {"0", 0, "0"},       {"100", 10000, "100"}, {"0.05", 5, "0.05"},
        {"100.01", {}, ""},  {"8.125", {}, ""},     {"", {}, ""},
        {"8.", {}, ""},      {".5", {}, ""},        {"-8", {}, ""},
        {"8.1.1", {}, ""},   {"acht", {}, ""},      {"1000", {}, ""},
    };
    for (const auto& [typed, basis_points, shown] : cases) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(billing::parse_vat_rate(typed), basis_points);
        if (basis_points) {
            EXPECT_EQ(billing::format_vat_rate(*basis_points), shown);
        }
    }
}

} // namespace
