// The local wall-clock time as text, and the clock itself, which tests may set.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace wall_clock {

// The current moment: the system's clock, or the moment set with set_now.
std::chrono::system_clock::time_point now();
// Makes now() give this moment from here on; nothing gives the system's clock again. For tests
// of what happens when a day begins.
void set_now(std::optional<std::chrono::system_clock::time_point> moment);

// The moment in local time, formatted by strftime's format; the fraction of the second is cut off.
std::string format(std::chrono::system_clock::time_point moment, const char* format);

} // namespace wall_clock
