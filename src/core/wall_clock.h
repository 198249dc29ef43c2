// The local wall-clock time as text, and the clock that the stored time stamps are read from.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace wall_clock {

// The current moment: the system clock, unless a test has fixed it.
std::chrono::system_clock::time_point now();
// Fixes now() at the moment given; nothing gives the system clock back. For tests.
void fix_now(std::optional<std::chrono::system_clock::time_point> moment);

// The moment in local time, formatted by strftime's format; the fraction of the second is cut off.
std::string format(std::chrono::system_clock::time_point moment, const char* format);

} // namespace wall_clock
