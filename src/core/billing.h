// What a session is worth: billable minutes by the billing rules and amounts in cents, all in
// integers so that no amount is ever off by a floating-point remainder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace billing {

using Cents = std::int64_t;

struct Rules {
    // Every started step counts in full (1, 5, 6, 10, 15 or 30 minutes).
    int step_minutes = 1;
    // A session that bills anything bills at least this.
    int minimum_minutes = 0;

    bool operator==(const Rules&) const = default;
};

// The billable minutes of a session of that many seconds; a running session (no duration)
// and a session of no time bill nothing.
int billable_minutes(std::optional<std::int64_t> seconds, const Rules& rules);

// The amount of those minutes at an hourly rate, rounded half up to the cent.
Cents amount(int minutes, Cents hourly_rate);

// "187.50"; negative amounts do not occur.
std::string format_cents(Cents cents);

// Reads "120", "120.5", "120.50" or "120,50"; nothing for anything else, or more than two
// decimals, or a value beyond ten million.
std::optional<Cents> parse_cents(const std::string& text);

} // namespace billing
