#include "platform/platform.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace platform {

namespace {
// localtime_r reads the zone once per process; tzset reads it again. A changed TZ counts at
// once, a changed zone file within a second: a list of many stamps then reads the zone file
// once, not for every stamp. Each thread keeps its own view, so no lock is taken per stamp (tzset
// and localtime_r are safe to call from several threads), and the coarse clock serves, since a
// second is all that is asked of it.
void follow_zone() {
    thread_local std::optional<std::string> zone_variable;
    thread_local std::int64_t read_at_ms = -1;
    const char* variable = std::getenv("TZ");
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const std::int64_t now_ms = std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
    const bool same_variable =
        variable ? zone_variable && *zone_variable == variable : !zone_variable.has_value();
    if (!same_variable || read_at_ms < 0 || now_ms - read_at_ms >= 1000) {
        tzset();
        zone_variable = variable ? std::optional<std::string>(variable) : std::nullopt;
        read_at_ms = now_ms;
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
