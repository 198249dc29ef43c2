#include "core/calendar.h"

#include <cstdint>
#include <cstdio>

namespace calendar {

namespace {

struct Day {
    int year = 0;
    int month = 0;
    int day = 0;
};

bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : DAYS[month - 1];
}

std::optional<Day> read(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    int fields[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    for (int field = 0; field < 3; ++field) {
        for (std::size_t at = starts[field]; at < starts[field] + lengths[field]; ++at) {
            if (text[at] < '0' || text[at] > '9') {
                return std::nullopt;
            }
            fields[field] = fields[field] * 10 + (text[at] - '0');
        }
    }
    const Day day{fields[0], fields[1], fields[2]};
    if (day.year < 1 || day.month < 1 || day.month > 12 || day.day < 1 ||
        day.day > days_in_month(day.year, day.month)) {
        return std::nullopt;
    }
    return day;
}

// Days since 1970-01-01 of a day in the proleptic Gregorian calendar, counted in eras of 400
// years, which all have the same number of days.
std::int64_t serial_of(const Day& day) {
    const int year = day.year - (day.month <= 2 ? 1 : 0);
    const int era = year / 400;
    const int year_of_era = year - era * 400;
    const int month_from_march = day.month > 2 ? day.month - 3 : day.month + 9;
    const int day_of_year = (153 * month_from_march + 2) / 5 + day.day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return std::int64_t{era} * 146097 + day_of_era - 719468;
}

Day day_of(std::int64_t serial) {
    const std::int64_t shifted = serial + 719468;
    const std::int64_t era = shifted / 146097;
    const int day_of_era = static_cast<int>(shifted - era * 146097);
    const int year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int month_from_march = (5 * day_of_year + 2) / 153;
    const int month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
    const int year = static_cast<int>(era * 400 + year_of_era) + (month <= 2 ? 1 : 0);
    return {year, month, day_of_year - (153 * month_from_march + 2) / 5 + 1};
}

} // namespace

bool is_day(std::string_view text) {
    return read(text).has_value();
}

std::optional<std::string> add_days(std::string_view text, int days) {
    const std::optional<Day> day = read(text);
    if (!day) {
        return std::nullopt;
    }
    const std::int64_t serial = serial_of(*day) + days;
    if (serial < serial_of({1, 1, 1}) || serial > serial_of({9999, 12, 31})) {
        return std::nullopt;
    }
    const Day result = day_of(serial);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", result.year, result.month, result.day);
    return std::string(buffer);
}

} // namespace calendar
