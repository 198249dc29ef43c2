// What a session is worth: billable minutes by the billing rules and amounts in cents, all in
// integers so that no amount is ever off by a floating-point remainder.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace billing {

using Cents = std::int64_t;

// Every rate and every amount typed or stored lies between 0 and ten million.
inline constexpr Cents LARGEST_CENTS = 10'000'000'00;

// Whether a stored or typed value of cents lies in that range.
bool in_range(Cents cents);

// An amount that the 64-bit integers of the computation cannot hold.
class AmountTooLarge : public std::overflow_error {
public:
    AmountTooLarge();
};

struct Rules {
    // Every started step counts in full (1, 5, 6, 10, 15 or 30 minutes).
    int step_minutes = 1;
    // A call that bills anything bills at least this.
    int minimum_minutes = 0;
    // Sessions of one customer with a shorter pause between them are one call, billed once;
    // 0 bills every session on its own.
    int call_gap_minutes = 10;

    bool operator==(const Rules&) const = default;
};

// The billable minutes of a call of that many seconds; a running session (no duration) and a
// call of no time bill nothing.
std::int64_t billable_minutes(std::optional<std::int64_t> seconds, const Rules& rules);

// The amount of those minutes at an hourly rate in range, rounded half up to the cent; throws
// AmountTooLarge rather than overflow.
Cents amount(std::int64_t minutes, Cents hourly_rate);

// The sum of two amounts; throws AmountTooLarge rather than overflow.
Cents add(Cents sum, Cents cents);

// "187.50", "-5.00": the form of files and input fields.
std::string format_cents(Cents cents);

// The same with the thousands grouped by apostrophes, as Swiss amounts are read:
// "7'230.00", "-1'000'000.00". For what a person reads, never for files.
std::string format_amount(Cents cents);

// Reads "120", "120.5", "120.50" or "120,50"; nothing for anything else, or more than two
// decimals, or a value out of range.
std::optional<Cents> parse_cents(const std::string& text);

} // namespace billing
