// A local time zone and a fixed clock for the tests of time stamps. TZ is set here, which POSIX
// follows at once; Windows reads its zone when the program starts, so tests/CMakeLists.txt sets
// TZ for these test programs as well.
#pragma once

#include "core/wall_clock.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace testing_support {

// The moment of a UTC date and time.
inline std::chrono::system_clock::time_point utc(int year, unsigned month, unsigned day, int hour,
                                                 int minute, int second = 0) {
    using namespace std::chrono;
    return sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute) +
           seconds(second);
}

inline std::int64_t utc_seconds(std::chrono::system_clock::time_point moment) {
    return std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
}

// Sets the zone while it lives and fixes no clock; the clock is free again at its end.
class LocalZone {
public:
    explicit LocalZone(const std::string& zone) {
        if (const char* before = std::getenv("TZ")) {
            saved_ = before;
        }
        set_env("TZ", zone);
    }
    ~LocalZone() {
        set_env("TZ", saved_);
        wall_clock::fix_now(std::nullopt);
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::optional<std::string> saved_;
};

// Fails the test unless local time is Central European: +1 h in winter, +2 h in summer.
inline void expect_central_european_time() {
    ASSERT_EQ(platform::utc_offset_seconds(utc_seconds(utc(2026, 1, 15, 12, 0))), 3600)
        << "the test needs TZ=Europe/Zurich";
    ASSERT_EQ(platform::utc_offset_seconds(utc_seconds(utc(2026, 7, 15, 12, 0))), 7200)
        << "the test needs TZ=Europe/Zurich";
}

} // namespace testing_support
