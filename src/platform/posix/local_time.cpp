#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace platform {

namespace {
// localtime_r reads the zone once per process; tzset reads it again. A changed TZ counts at
// once, a changed zone file within a second: a list of many stamps then reads the zone file
// once, not for every stamp. Each thread keeps its own view, so no lock is taken per stamp (tzset
// and localtime_r are safe to call from several threads), and the coarse clock serves, since a
// second is all that is asked of it.
// Whether the zone was read again (then what was learnt of it is forgotten).
bool follow_zone() {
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
        return true;
    }
    return false;
}

// A UTC day whose first and last second have the same offset has it throughout: no zone turns
// its clock and back within a day. A year's stamps so ask the zone about a few hundred days
// instead of about every stamp.
struct DayOffset {
    std::int64_t day = std::numeric_limits<std::int64_t>::min();
    long offset = 0;
    bool throughout = false;
};
constexpr std::int64_t DAY_SECONDS = 24 * 3600;
constexpr std::size_t KEPT_DAYS = 64;
thread_local std::array<DayOffset, KEPT_DAYS> kept_days;

long offset_of(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local.tm_gmtoff;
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
    if (follow_zone()) {
        kept_days.fill(DayOffset{});
    }
    const std::int64_t seconds = moment;
    const std::int64_t day = seconds / DAY_SECONDS - (seconds % DAY_SECONDS < 0 ? 1 : 0);
    DayOffset& kept = kept_days[static_cast<std::uint64_t>(day) % KEPT_DAYS];
    if (kept.day != day) {
        const long first = offset_of(static_cast<std::time_t>(day * DAY_SECONDS));
        const long last = offset_of(static_cast<std::time_t>(day * DAY_SECONDS + DAY_SECONDS - 1));
        kept = DayOffset{day, first, first == last};
    }
    return kept.throughout ? kept.offset : offset_of(moment);
}

} // namespace platform
