// Days of the calendar as YYYY-MM-DD, as invoices store them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace calendar {

// Whether the text is a real day YYYY-MM-DD of the years 1 to 9999.
bool is_day(std::string_view text);

// The day that many days after `day` (before it when negative); nothing when `day` is no day
// or the result leaves the years 1 to 9999.
std::optional<std::string> add_days(std::string_view day, int days);

} // namespace calendar
