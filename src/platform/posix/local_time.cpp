#include "platform/platform.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

namespace {
// localtime_r reads the zone once per process; tzset reads it again. A changed TZ counts at
// once, a changed zone file within a second: a list of many stamps then reads the zone file
// once, not for every stamp.
void follow_zone() {
    static std::mutex guard;
    static std::optional<std::string> zone_variable;
    static std::chrono::steady_clock::time_point read_at;
    const std::lock_guard lock(guard);
    const char* variable = std::getenv("TZ");
    const std::optional<std::string> now_variable =
        variable ? std::optional<std::string>(variable) : std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    if (now_variable != zone_variable || read_at == std::chrono::steady_clock::time_point{} ||
        now - read_at >= std::chrono::seconds(1)) {
        tzset();
        zone_variable = now_variable;
        read_at = now;
    }
}

std::tm local_fields(std::time_t moment) {
    follow_zone();
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}
} // namespace

std::tm local_calendar_time(std::time_t moment) {
    return local_fields(moment);
}

long utc_offset_seconds(std::time_t moment) {
    return local_fields(moment).tm_gmtoff;
}

} // namespace platform
