#include "platform/platform.h"

namespace platform {

namespace {
std::tm local_fields(std::time_t moment) {
    // localtime_r alone reads the zone once per process.
    tzset();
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
