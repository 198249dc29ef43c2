#include "core/time_stamp.h"

#include "core/wall_clock.h"
#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

namespace time_stamp {

namespace {
constexpr std::int64_t DAY_SECONDS = 24 * 3600;

// The clock reading of YYYY-MM-DD[T ]HH:MM[:SS[.fraction]] in seconds as if it were UTC.
std::optional<std::int64_t> clock_seconds_of(std::string_view text) {
    const auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (std::size_t index = at; index < at + length; ++index) {
            if (index >= text.size() || text[index] < '0' || text[index] > '9') {
                return std::nullopt;
            }
            value = value * 10 + (text[index] - '0');
        }
        return value;
    };
    constexpr std::size_t WITHOUT_SECONDS = 16;
    constexpr std::size_t WITH_SECONDS = 19;
    if (text.size() < WITHOUT_SECONDS || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != ' ') || text[13] != ':') {
        return std::nullopt;
    }
    std::optional<int> second = 0;
    if (text.size() > WITHOUT_SECONDS) {
        second = text[WITHOUT_SECONDS] == ':' ? number(17, 2) : std::nullopt;
        const std::string_view fraction = text.substr(std::min(text.size(), WITH_SECONDS));
        const bool fraction_ok =
            fraction.empty() || (fraction.size() > 1 && fraction[0] == '.' &&
                                 std::all_of(fraction.begin() + 1, fraction.end(), [](char digit) {
                                     return digit >= '0' && digit <= '9';
                                 }));
        if (text.size() < WITH_SECONDS || !fraction_ok) {
            return std::nullopt;
        }
    }
    const std::optional<int> year = number(0, 4);
    const std::optional<int> month = number(5, 2);
    const std::optional<int> day = number(8, 2);
    const std::optional<int> hour = number(11, 2);
    const std::optional<int> minute = number(14, 2);
    if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 ||
        *second > 59) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok()) {
        return std::nullopt;
    }
    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    return days * DAY_SECONDS + *hour * 3600 + *minute * 60 + *second;
}

std::int64_t offset_at(Moment moment) {
    return platform::utc_offset_seconds(static_cast<std::time_t>(moment));
}
} // namespace

Stamp::Stamp(std::int64_t clock_seconds, std::int64_t offset_seconds)
    : clock_seconds_(clock_seconds), offset_seconds_(offset_seconds) {}

std::optional<Stamp> Stamp::read(std::string_view text, std::optional<int> offset_minutes) {
    if (!offset_minutes) {
        return read_local(text, std::nullopt);
    }
    const std::optional<std::int64_t> clock = clock_seconds_of(text);
    if (!clock || *offset_minutes < -LARGEST_OFFSET_MINUTES ||
        *offset_minutes > LARGEST_OFFSET_MINUTES) {
        return std::nullopt;
    }
    return Stamp(*clock, std::int64_t{*offset_minutes} * 60);
}

std::optional<Stamp> Stamp::read_after(std::string_view text, Moment not_before) {
    return read_local(text, not_before);
}

std::optional<Stamp> Stamp::read_local(std::string_view text, std::optional<Moment> not_before) {
    const std::optional<std::int64_t> clock = clock_seconds_of(text);
    if (!clock) {
        return std::nullopt;
    }
    // The offsets a day before and after cover any change of the clock at that reading; each
    // gives a reading where it is the offset in effect at the moment it yields.
    const std::int64_t before = offset_at(*clock - DAY_SECONDS);
    const std::int64_t after = offset_at(*clock + DAY_SECONDS);
    if (before == after) {
        // No change within a day on either side: the one offset holds at the reading's moment.
        return Stamp(*clock, before);
    }
    std::array<std::int64_t, 2> readings{};
    std::size_t count = 0;
    for (std::int64_t offset : {std::max(before, after), std::min(before, after)}) {
        if ((count == 0 || offset != readings[0]) && offset_at(*clock - offset) == offset) {
            readings[count++] = offset;
        }
    }
    if (count == 0) {
        // A reading that the clock skipped counts with the offset before the change.
        return Stamp(*clock, before);
    }
    // The larger offset gives the earlier moment.
    const bool second_fits = count == 2 && not_before && *clock - readings[0] < *not_before;
    return Stamp(*clock, readings[second_fits ? 1 : 0]);
}

Stamp Stamp::at(Moment moment) {
    const std::int64_t offset = offset_at(moment);
    return Stamp(moment + offset, offset);
}

Stamp Stamp::now() {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(wall_clock::now());
    return at(seconds.time_since_epoch().count());
}

Stamp::Fields Stamp::fields() const {
    using namespace std::chrono;
    const sys_seconds clock{seconds(clock_seconds_)};
    const sys_days midnight = floor<days>(clock);
    const year_month_day date(midnight);
    const hh_mm_ss<seconds> time(clock - midnight);
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()),
            static_cast<int>(time.seconds().count())};
}

std::string Stamp::text() const {
    const Fields shown = fields();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", shown.year, shown.month,
                  shown.day, shown.hour, shown.minute, shown.second);
    return text;
}

std::string Stamp::date_text() const {
    const Fields shown = fields();
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", shown.day, shown.month, shown.year);
    return text;
}

std::string Stamp::time_text() const {
    const Fields shown = fields();
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", shown.hour, shown.minute);
    return text;
}

int Stamp::offset_minutes() const {
    return static_cast<int>(offset_seconds_ / 60);
}

Moment Stamp::moment() const {
    return clock_seconds_ - offset_seconds_;
}

std::int64_t seconds_between(const Stamp& from, const Stamp& to) {
    return std::clamp<std::int64_t>(to.moment() - from.moment(), 0, LONGEST_SECONDS);
}

} // namespace time_stamp
