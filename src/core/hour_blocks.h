// Prepaid hour blocks drawn down: the billable minutes of a customer's calls are taken, in time
// order, from the oldest block that covers the call's day; what no block covers is billed at
// the rate. Blocks are worked out anew from the calls, never stored as balances.
#pragma once

#include "core/db/records.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hour_blocks {

// One call as the drawdown sees it: its day (YYYY-MM-DD) and its billable minutes.
struct CallMinutes {
    std::string day;
    std::int64_t minutes = 0;
};

// Minutes a call takes from one block, given by its index into the blocks.
struct Share {
    std::size_t block = 0;
    std::int64_t minutes = 0;
};

struct CallDraw {
    // Oldest block first.
    std::vector<Share> shares;
    std::int64_t from_blocks = 0;
    // Billed at the rate.
    std::int64_t at_rate = 0;
};

struct Drawdown {
    // Per call, in the order given.
    std::vector<CallDraw> calls;
    // Per block, in the order given: its minutes less what the calls took; never below 0.
    std::vector<std::int64_t> balances;
};

// Whether the block covers calls of `day`.
bool covers(const db::HourBlock& block, const std::string& day);

// The calls, in time order, drawn from the blocks (in any order): each call's minutes come from
// the blocks that cover its day, the oldest (by start, then by id) first, a call split between
// blocks and the rate where one block runs out.
Drawdown draw_down(const std::vector<db::HourBlock>& blocks, const std::vector<CallMinutes>& calls);

// What is left on `day` of the blocks that have not ended before it, started or not; nothing
// when there is no such block.
std::optional<std::int64_t> left_on(const std::vector<db::HourBlock>& blocks,
                                    const std::vector<std::int64_t>& balances,
                                    const std::string& day);

// "Kontingent: 3 h 15 min übrig", or "Kontingent aufgebraucht" when nothing is left.
std::string left_text(std::int64_t minutes);
// Below one hour the balance is shown as a warning.
bool is_low(std::int64_t minutes);

// Hours as typed: "10", "7.5", "7,25" or "7:30"; nothing for anything else, for a part of a
// minute, for no time and for more than LARGEST_HOURS.
std::optional<std::int64_t> parse_hours(const std::string& text);
// Minutes in the form parse_hours reads: "10", "7.5", "7.25", "7:20".
std::string hours_text(std::int64_t minutes);

inline constexpr std::int64_t LARGEST_HOURS = 100'000;

} // namespace hour_blocks
