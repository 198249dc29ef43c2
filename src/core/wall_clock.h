// The local wall-clock time as text.
#pragma once

#include <chrono>
#include <string>

namespace wall_clock {

// The moment in local time, formatted by strftime's format; the fraction of the second is cut off.
std::string format(std::chrono::system_clock::time_point moment, const char* format);

} // namespace wall_clock
