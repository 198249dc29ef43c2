// The billing settings in settings.json: default hourly rate, currency, rounding rules, the
// pause that still joins sessions into one call and the limit after which a running session is
// questioned.
#pragma once

#include "core/billing.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace settings {
class Store;
} // namespace settings

namespace billing {

inline constexpr std::string_view HOURLY_RATE = "hourly_rate_cents";
inline constexpr std::string_view CURRENCY = "currency";
inline constexpr std::string_view STEP = "billing_step_minutes";
inline constexpr std::string_view MINIMUM = "billing_minimum_minutes";
inline constexpr std::string_view CALL_GAP = "billing_call_gap_minutes";
inline constexpr std::string_view LONG_RUNNING = "long_running_hours";

inline constexpr std::array<int, 6> STEPS = {1, 5, 6, 10, 15, 30};
inline constexpr int LARGEST_MINIMUM = 480;
inline constexpr int LARGEST_CALL_GAP = 240;
inline constexpr int LARGEST_LONG_RUNNING = 24;
inline constexpr std::string_view DEFAULT_CURRENCY = "CHF";
inline constexpr std::size_t LONGEST_CURRENCY = 5;

struct Settings {
    std::optional<Cents> hourly_rate;
    std::string currency{DEFAULT_CURRENCY};
    Rules rules;
    int long_running_hours = 4;

    bool operator==(const Settings&) const = default;
};

// The stored values; anything absent, of another type or out of range gives the default, and
// a rate or currency that is there but unusable also a warning in the log.
Settings load(settings::Store& store);

// A currency is a short code: one to five letters A to Z, as "CHF" or "EUR".
bool is_currency_code(std::string_view text);

// A rate as stored (settings, database): one in range, else nothing and a warning in the log
// naming `where`.
std::optional<Cents> checked_rate(std::int64_t cents, std::string_view where);

// The rate that applies to a customer: its own, else the default; nothing when neither is set.
std::optional<Cents> rate_for(std::optional<Cents> customer_rate, const Settings& settings);

} // namespace billing
