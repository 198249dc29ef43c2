#include "core/wall_clock.h"

#include "platform/platform.h"

#include <ctime>

namespace wall_clock {

namespace {
std::optional<std::chrono::system_clock::time_point>& set_moment() {
    static std::optional<std::chrono::system_clock::time_point> moment;
    return moment;
}
} // namespace

std::chrono::system_clock::time_point now() {
    return set_moment().value_or(std::chrono::system_clock::now());
}

void set_now(std::optional<std::chrono::system_clock::time_point> moment) {
    set_moment() = moment;
}

std::string format(std::chrono::system_clock::time_point moment, const char* format) {
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(moment));
    const std::tm local = platform::local_calendar_time(seconds);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

} // namespace wall_clock
