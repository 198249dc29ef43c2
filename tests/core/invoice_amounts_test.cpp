#include "core/invoice_amounts.h"

#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace {

TEST(InvoiceAmountsTest, VatIsRoundedHalfUpToTheCent) {
    const struct {
        billing::Cents net;
        int rate;
        billing::Cents vat;
    } cases[] = {
        {100'00, 810, 8'10},
        // 2.69973 → 2.70
        {33'33, 810, 2'70},
        // 1.0125 → 1.01; exactly half a cent goes up: 0.125 → 0.13.
        {12'50, 810, 1'01},
        {1'25, 1000, 13},
        {1'24, 1000, 12},
        {0, 810, 0},
        {100'00, 0, 0},
        {100'00, 10000, 100'00},
        {12'345'678'91, 770, 950'617'28},
        // Large nets do not overflow: 10 % of the largest amount the integers hold.
        {std::numeric_limits<billing::Cents>::max() / 10 * 10, 1000,
         std::numeric_limits<billing::Cents>::max() / 10},
    };
    for (const auto& [net, rate, vat] : cases) {
        SCOPED_TRACE(std::to_string(net) + " at " + std::to_string(rate));
        EXPECT_EQ(billing::vat_of(net, rate), vat);
    }
    EXPECT_THROW(billing::vat_of(100, -1), std::invalid_argument);
    EXPECT_THROW(billing::vat_of(100, 10001), std::invalid_argument);
    EXPECT_THROW(billing::vat_of(-100, 810), std::invalid_argument);
}

TEST(InvoiceAmountsTest, TotalsRoundToFiveRappenHalfUp) {
    const struct {
        billing::Cents cents;
        billing::Cents rounded;
    } cases[] = {
        {108'10, 108'10}, {108'11, 108'10}, {108'12, 108'10}, {108'13, 108'15},
        {108'14, 108'15}, {108'15, 108'15}, {108'17, 108'15}, {108'18, 108'20},
        {108'99, 109'00}, {2, 0},           {3, 5},           {0, 0},
    };
    for (const auto& [cents, rounded] : cases) {
        SCOPED_TRACE(cents);
        EXPECT_EQ(billing::rounded_to_5_rappen(cents), rounded);
    }
}

TEST(InvoiceAmountsTest, TheTotalIsNetAndVatWithTheRoundingKeptApart) {
    const struct {
        billing::Cents net;
        std::optional<int> rate;
        bool swiss;
        billing::InvoiceAmounts amounts;
    } cases[] = {
        {100'00, 810, false, {100'00, 8'10, 0, 108'10}},
        // 100.03 + 8.10243 = 108.13 → 108.15
        {100'03, 810, true, {100'03, 8'10, 2, 108'15}},
        // 100.02 + 8.10162 = 108.12 → 108.10
        {100'02, 810, true, {100'02, 8'10, -2, 108'10}},
        // 99.99 + 8.09919 = 108.09 → 108.10
        {99'99, 810, true, {99'99, 8'10, 1, 108'10}},
        {33'33, std::nullopt, true, {33'33, 0, 2, 33'35}},
        {33'33, std::nullopt, false, {33'33, 0, 0, 33'33}},
    };
    for (const auto& [net, rate, swiss, expected] : cases) {
        SCOPED_TRACE(net);
        const billing::InvoiceAmounts amounts = billing::invoice_amounts(net, rate, swiss);
        EXPECT_EQ(amounts.net, expected.net);
        EXPECT_EQ(amounts.vat, expected.vat);
        EXPECT_EQ(amounts.rounding, expected.rounding);
        EXPECT_EQ(amounts.total, expected.total);
    }
    EXPECT_THROW(billing::invoice_amounts(std::numeric_limits<billing::Cents>::max(), 10000, false),
                 billing::AmountTooLarge);
}

} // namespace
