#include "core/reports/block_billing.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

db::Session ended(db::Id id, const std::string& started, std::int64_t minutes,
                  std::optional<billing::Cents> rate = 120'00) {
    db::Session session;
    session.id = id;
    session.customer_id = 1;
    session.started = started;
    session.ended = started; // only `seconds` counts
    session.seconds = minutes * 60;
    session.minutes = static_cast<int>(minutes);
    session.hourly_rate = rate;
    return session;
}

db::HourBlock block(std::int64_t minutes, std::string start) {
    db::HourBlock made;
    made.id = 1;
    made.customer_id = 1;
    made.minutes = minutes;
    made.start = std::move(start);
    return made;
}

billing::Settings per_session() {
    billing::Settings settings;
    settings.rules.call_gap_minutes = 0;
    return settings;
}

struct Line {
    db::Id session;
    std::int64_t minutes;
    bool from_block;
    std::string amount;
};

std::vector<Line> lines_of(const reports::BlockInvoice& invoice) {
    std::vector<Line> lines;
    for (const reports::BlockLine& line : invoice.lines) {
        lines.push_back({line.call->rows.front()->session->id, line.minutes, line.from_block,
                         billing::format_cents(line.amount)});
    }
    return lines;
}

bool operator==(const Line& one, const Line& other) {
    return one.session == other.session && one.minutes == other.minutes &&
           one.from_block == other.from_block && one.amount == other.amount;
}

void PrintTo(const Line& line, std::ostream* out) {
    *out << line.session << ": " << line.minutes << (line.from_block ? " block " : " rate ")
         << line.amount;
}

TEST(BlockBillingTest, AnInvoiceBillsFirstWhatTheBlockHasLeftAndTheRestAtTheRate) {
    // Listed newest first, as the session log lists them; the earlier call on another invoice
    // took half of the hour already.
    const reports::Report billed(
        {ended(12, "2026-01-12T09:00:00", 20), ended(11, "2026-01-10T09:00:00", 45)},
        per_session());
    const reports::Report others(
        {ended(13, "2026-02-01T09:00:00", 90), ended(10, "2026-01-05T09:00:00", 30)},
        per_session());

    const reports::BlockInvoice invoice =
        reports::bill_with_blocks({block(60, "2026-01-01")}, billed, others);

    const std::vector<Line> expected = {
        {12, 20, false, "40.00"},
        {11, 30, true, "0.00"},
        {11, 15, false, "30.00"},
    };
    EXPECT_EQ(lines_of(invoice), expected);
    EXPECT_EQ(billing::format_cents(invoice.net), "70.00");
    EXPECT_FALSE(invoice.lacks_rate);
}

TEST(BlockBillingTest, WithoutABlockOrARateTheLinesAreThoseOfTheStatement) {
    const reports::Report billed({ended(1, "2026-01-02T09:00:00", 30)}, per_session());
    const reports::Report none;

    const reports::BlockInvoice plain = reports::bill_with_blocks({}, billed, none);
    EXPECT_EQ(lines_of(plain), (std::vector<Line>{{1, 30, false, "60.00"}}));
    EXPECT_EQ(plain.net, reports::billed_totals(billed.calls()).amount);

    // Without a rate only a block can bill the minutes.
    const reports::Report unrated({ended(1, "2026-01-02T09:00:00", 30, std::nullopt)},
                                  per_session());
    EXPECT_TRUE(reports::bill_with_blocks({}, unrated, none).lacks_rate);
    const reports::BlockInvoice covered =
        reports::bill_with_blocks({block(60, "2026-01-01")}, unrated, none);
    EXPECT_FALSE(covered.lacks_rate);
    EXPECT_EQ(lines_of(covered), (std::vector<Line>{{1, 30, true, "0.00"}}));
    EXPECT_EQ(covered.net, 0);
}

TEST(BlockBillingTest, TheBalanceCountsTheCallsAndTheRunningSessionsMinutesSoFar) {
    db::Session running;
    running.customer_id = 1;
    running.started = "2026-01-20T09:00:00";
    const reports::Report report(
        {running, ended(2, "2026-01-10T09:00:00", 45), ended(1, "2025-12-30T09:00:00", 600)},
        per_session());
    const reports::BlockAccount account =
        reports::block_account({block(180, "2026-01-01")}, report);

    EXPECT_EQ(reports::left_on(account, "2026-01-20"), 135);
    EXPECT_EQ(reports::left_on(account, "2026-01-20", 100), 35);
    EXPECT_EQ(reports::left_on(account, "2026-01-20", 200), 0);
    EXPECT_EQ(reports::left_on(reports::block_account({}, report), "2026-01-20", 10), std::nullopt);
}

} // namespace
