#include "core/hour_blocks.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

db::HourBlock block(db::Id id, std::int64_t minutes, std::string start,
                    std::optional<std::string> end = std::nullopt) {
    db::HourBlock made;
    made.id = id;
    made.minutes = minutes;
    made.start = std::move(start);
    made.end = std::move(end);
    return made;
}

// What one call took: per block given, the minutes from it; and the rest at the rate.
struct Taken {
    std::vector<std::int64_t> per_block;
    std::int64_t at_rate = 0;
};

struct DrawCase {
    const char* what;
    std::vector<db::HourBlock> blocks;
    std::vector<hour_blocks::CallMinutes> calls;
    std::vector<Taken> taken;
    std::vector<std::int64_t> balances;
};

TEST(HourBlocksTest, CallsTakeTheirMinutesFromTheOldestCoveringBlockFirst) {
    const DrawCase cases[] = {
        {"one block across several sessions",
         {block(1, 600, "2026-01-01")},
         {{"2026-01-05", 90}, {"2026-02-01", 45}, {"2026-03-01", 120}},
         {{{90}, 0}, {{45}, 0}, {{120}, 0}},
         {345}},
        {"two blocks, the oldest first whatever their order",
         {block(2, 120, "2026-03-01"), block(1, 60, "2026-01-01")},
         {{"2026-03-02", 30}, {"2026-03-03", 30}, {"2026-03-04", 30}},
         {{{0, 30}, 0}, {{0, 30}, 0}, {{30, 0}, 0}},
         {90, 0}},
        {"a call split across two blocks",
         {block(1, 60, "2026-01-01"), block(2, 600, "2026-01-01")},
         {{"2026-01-10", 45}, {"2026-01-11", 50}},
         {{{45, 0}, 0}, {{15, 35}, 0}},
         {0, 565}},
        {"same start: the block made first goes first",
         {block(7, 60, "2026-01-01"), block(3, 60, "2026-01-01")},
         {{"2026-01-02", 30}},
         {{{0, 30}, 0}},
         {60, 30}},
        {"a call split between the block and the rate when it runs out",
         {block(1, 60, "2026-01-01")},
         {{"2026-01-02", 40}, {"2026-01-03", 50}, {"2026-01-04", 20}},
         {{{40}, 0}, {{20}, 30}, {{0}, 20}},
         {0}},
        {"calls before the start and after the end are billed at the rate",
         {block(1, 600, "2026-02-01", "2026-02-28")},
         {{"2026-01-31", 30}, {"2026-02-01", 20}, {"2026-02-28", 10}, {"2026-03-01", 40}},
         {{{0}, 30}, {{20}, 0}, {{10}, 0}, {{0}, 40}},
         {570}},
        {"an expired block leaves the later call to the next block",
         {block(1, 600, "2026-01-01", "2026-01-31"), block(2, 60, "2026-01-15")},
         {{"2026-01-20", 30}, {"2026-02-02", 30}},
         {{{30, 0}, 0}, {{0, 30}, 0}},
         {570, 30}},
        {"no block", {}, {{"2026-01-02", 40}}, {{{}, 40}}, {}},
        {"an exhausted block takes nothing more",
         {block(1, 30, "2026-01-01")},
         {{"2026-01-02", 30}, {"2026-01-03", 15}},
         {{{30}, 0}, {{0}, 15}},
         {0}},
        {"a call of no minutes takes nothing",
         {block(1, 30, "2026-01-01")},
         {{"2026-01-02", 0}},
         {{{0}, 0}},
         {30}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        const hour_blocks::Drawdown drawn = hour_blocks::draw_down(c.blocks, c.calls);
        EXPECT_EQ(drawn.balances, c.balances);
        ASSERT_EQ(drawn.calls.size(), c.calls.size());
        for (std::size_t call = 0; call < c.calls.size(); ++call) {
            std::vector<std::int64_t> per_block(c.blocks.size(), 0);
            std::int64_t from_blocks = 0;
            for (const hour_blocks::Share& share : drawn.calls[call].shares) {
                per_block.at(share.block) += share.minutes;
                from_blocks += share.minutes;
            }
            EXPECT_EQ(per_block, c.taken[call].per_block) << "call " << call;
            EXPECT_EQ(drawn.calls[call].at_rate, c.taken[call].at_rate) << "call " << call;
            EXPECT_EQ(drawn.calls[call].from_blocks, from_blocks) << "call " << call;
            EXPECT_EQ(from_blocks + drawn.calls[call].at_rate, c.calls[call].minutes);
        }
    }
}

TEST(HourBlocksTest, WhatIsLeftCountsTheBlocksNotOverByTheDay) {
    const std::vector<db::HourBlock> blocks = {block(1, 600, "2026-01-01", "2026-01-31"),
                                               block(2, 120, "2026-02-01"),
                                               block(3, 60, "2026-05-01")};
    const std::vector<std::int64_t> balances = {100, 20, 60};
    EXPECT_EQ(hour_blocks::left_on(blocks, balances, "2026-01-31"), 180);
    // The first block is over; one that starts later still counts as bought.
    EXPECT_EQ(hour_blocks::left_on(blocks, balances, "2026-02-01"), 80);
    EXPECT_EQ(hour_blocks::left_on({blocks[0]}, {100}, "2026-02-01"), std::nullopt);
    EXPECT_EQ(hour_blocks::left_on({}, {}, "2026-02-01"), std::nullopt);
}

TEST(HourBlocksTest, TheBalanceReadsAsHoursAndMinutesOrAsUsedUp) {
    EXPECT_EQ(hour_blocks::left_text(195), "Kontingent: 3 h 15 min übrig");
    EXPECT_EQ(hour_blocks::left_text(65), "Kontingent: 1 h 05 min übrig");
    EXPECT_EQ(hour_blocks::left_text(59), "Kontingent: 0 h 59 min übrig");
    EXPECT_EQ(hour_blocks::left_text(0), "Kontingent aufgebraucht");
    EXPECT_FALSE(hour_blocks::is_low(60));
    EXPECT_TRUE(hour_blocks::is_low(59));
    EXPECT_TRUE(hour_blocks::is_low(0));
}

TEST(HourBlocksTest, HoursAreReadAsTypedAndWrittenBackInTheSameForm) {
    const std::pair<const char*, std::optional<std::int64_t>> typed[] = {
        {"10", 600},    {"7.5", 450},  {"7,25", 435},
        {"0.1", 6},     {"7:30", 450}, {"0:05", 5},
        {"0", {}},      {"0:00", {}},  {"0.01", {}},
        {"7:5", {}},    {"7:60", {}},  {"7.125", {}},
        {"", {}},       {"-1", {}},    {"1e3", {}},
        {"7.", {}},     {".5", {}},    {"100000", 100'000 * 60},
        {"100001", {}}, {" 10", {}},   {"9999999999", {}},
    };
    for (const auto& [text, minutes] : typed) {
        EXPECT_EQ(hour_blocks::parse_hours(text), minutes) << text;
        if (minutes) {
            EXPECT_EQ(hour_blocks::parse_hours(hour_blocks::hours_text(*minutes)), minutes) << text;
        }
    }
    EXPECT_EQ(hour_blocks::hours_text(600), "10");
    EXPECT_EQ(hour_blocks::hours_text(450), "7.5");
    EXPECT_EQ(hour_blocks::hours_text(435), "7.25");
    EXPECT_EQ(hour_blocks::hours_text(440), "7:20");
    EXPECT_EQ(hour_blocks::hours_text(423), "7.05");
}

} // namespace
