// A stored time stamp: the local wall-clock reading as text (YYYY-MM-DDTHH:MM:SS) with the
// offset from UTC in effect then, so that a duration is the real time that passed, across the
// changes of summer time and of the time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace time_stamp {

// Seconds since 1970-01-01 00:00 UTC.
using Moment = std::int64_t;

// The longest duration that counts; a longer one (an end in the year 9999) counts as this.
inline constexpr std::int64_t LONGEST_SECONDS = std::int64_t{366} * 24 * 3600;

// The furthest offset from UTC that a stored stamp may carry, in minutes.
inline constexpr int LARGEST_OFFSET_MINUTES = 18 * 60;

class Stamp {
public:
    struct Fields {
        int year;
        int month;
        int day;
        int hour;
        int minute;
        int second;
    };

    // Reads YYYY-MM-DDTHH:MM:SS, also without the seconds, with a fraction of the second (cut
    // off) or with a blank for the "T". With the offset stored beside it (minutes east of
    // UTC); without one by the local rules of that day: of an hour that comes twice the first
    // reading, an hour that is skipped with the offset before it. Nothing for any other text
    // and for an offset beyond LARGEST_OFFSET_MINUTES.
    static std::optional<Stamp> read(std::string_view text,
                                     std::optional<int> offset_minutes = std::nullopt);
    // The same without an offset for a stamp known to be no earlier than `not_before` (the end
    // of a session, the next record of a log): of an hour that comes twice the first reading
    // not before it.
    static std::optional<Stamp> read_after(std::string_view text, Moment not_before);
    // The local clock at the moment.
    static Stamp at(Moment moment);
    // wall_clock::now(), the fraction of the second cut off.
    static Stamp now();

    // The clock reading as YYYY-MM-DDTHH:MM:SS, "DD.MM.YYYY" and "HH:MM".
    std::string text() const;
    std::string date_text() const;
    std::string time_text() const;
    Fields fields() const;
    // Minutes east of UTC, as stored beside the text.
    int offset_minutes() const;
    Moment moment() const;

private:
    Stamp(std::int64_t clock_seconds, std::int64_t offset_seconds);
    static std::optional<Stamp> read_local(std::string_view text, std::optional<Moment> not_before);

    // The clock reading counted in seconds since 1970 as if it were UTC.
    std::int64_t clock_seconds_;
    std::int64_t offset_seconds_;
};

// The real seconds from one stamp to the other: 0 when `to` is not later, LONGEST_SECONDS at
// most.
std::int64_t seconds_between(const Stamp& from, const Stamp& to);

} // namespace time_stamp
