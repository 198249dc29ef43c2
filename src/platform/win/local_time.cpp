// Local time by the zone of Windows itself, with the rules of each year; the C runtime's
// localtime knows only this year's rules and reads a TZ variable in a form of its own.
#include "platform/platform.h"

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <windows.h>

namespace platform {

namespace {
constexpr long long SECONDS_1601_TO_1970 = 11644473600LL;
constexpr long long TICKS_PER_SECOND = 10000000LL;

// Calendar fields and offset of a moment, the fields counted as if in UTC.
struct LocalTime {
    std::chrono::sys_seconds fields;
    long offset_seconds;
};

std::chrono::sys_seconds as_fields(const SYSTEMTIME& time) {
    using namespace std::chrono;
    const sys_days date = year_month_day(year(time.wYear), month(time.wMonth), day(time.wDay));
    return date + hours(time.wHour) + minutes(time.wMinute) + seconds(time.wSecond);
}

// The zone and its rules per year, read again at most once a second: a change of the zone
// counts within a second, and a list of many stamps reads the registry once, not per stamp.
class ZoneRules {
public:
    // The zone in effect, and its rules for the year when Windows has them.
    const DYNAMIC_TIME_ZONE_INFORMATION& zone() {
        const auto now = std::chrono::steady_clock::now();
        if (!read_ || now - read_at_ >= std::chrono::seconds(1)) {
            DYNAMIC_TIME_ZONE_INFORMATION current{};
            GetDynamicTimeZoneInformation(&current);
            if (!read_ || std::memcmp(&current, &zone_, sizeof current) != 0) {
                zone_ = current;
                years_.clear();
            }
            read_ = true;
            read_at_ = now;
        }
        return zone_;
    }

    const TIME_ZONE_INFORMATION* rules_of(WORD year) {
        auto found = years_.find(year);
        if (found == years_.end()) {
            std::optional<TIME_ZONE_INFORMATION> rules(std::in_place);
            if (!GetTimeZoneInformationForYear(year, &zone_, &*rules)) {
                rules.reset();
            }
            found = years_.emplace(year, rules).first;
        }
        return found->second ? &*found->second : nullptr;
    }

private:
    bool read_ = false;
    std::chrono::steady_clock::time_point read_at_;
    DYNAMIC_TIME_ZONE_INFORMATION zone_{};
    std::map<WORD, std::optional<TIME_ZONE_INFORMATION>> years_;
};

LocalTime local_time(std::time_t moment) {
    static std::mutex guard;
    static ZoneRules zones;
    const std::lock_guard lock(guard);
    const DYNAMIC_TIME_ZONE_INFORMATION& zone = zones.zone();
    const std::chrono::sys_seconds universal_fields{std::chrono::seconds(moment)};
    if (moment >= -SECONDS_1601_TO_1970) {
        ULARGE_INTEGER ticks;
        ticks.QuadPart =
            static_cast<unsigned long long>(moment + SECONDS_1601_TO_1970) * TICKS_PER_SECOND;
        const FILETIME file{ticks.LowPart, ticks.HighPart};
        SYSTEMTIME universal{};
        SYSTEMTIME local{};
        const TIME_ZONE_INFORMATION* rules = nullptr;
        if (FileTimeToSystemTime(&file, &universal) &&
            (rules = zones.rules_of(universal.wYear)) != nullptr &&
            SystemTimeToTzSpecificLocalTime(rules, &universal, &local)) {
            const std::chrono::sys_seconds fields = as_fields(local);
            return {fields, static_cast<long>((fields - universal_fields).count())};
        }
    }
    // Before 1601 or beyond what Windows counts: the zone's standard offset.
    const long offset = -zone.Bias * 60L;
    return {universal_fields + std::chrono::seconds(offset), offset};
}
} // namespace

std::tm local_calendar_time(std::time_t moment) {
    using namespace std::chrono;
    const sys_seconds fields = local_time(moment).fields;
    const sys_days midnight = floor<days>(fields);
    const year_month_day date(midnight);
    const hh_mm_ss<seconds> time(fields - midnight);
    std::tm calendar{};
    calendar.tm_year = static_cast<int>(date.year()) - 1900;
    calendar.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    calendar.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    calendar.tm_wday = static_cast<int>(weekday(midnight).c_encoding());
    calendar.tm_yday = static_cast<int>((midnight - sys_days(date.year() / January / 1)).count());
    calendar.tm_hour = static_cast<int>(time.hours().count());
    calendar.tm_min = static_cast<int>(time.minutes().count());
    calendar.tm_sec = static_cast<int>(time.seconds().count());
    calendar.tm_isdst = -1;
    return calendar;
}

long utc_offset_seconds(std::time_t moment) {
    return local_time(moment).offset_seconds;
}

} // namespace platform
