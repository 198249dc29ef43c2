#include "core/time_stamp.h"
#include "core/wall_clock.h"
#include "support/local_zone.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using testing_support::utc;
using testing_support::utc_seconds;
using time_stamp::Stamp;

class TimeStampTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::expect_central_european_time(); }

    testing_support::LocalZone zone{"Europe/Zurich"};
};

// Summer time in Zurich begins on 2026-03-29 at 02:00 (01:00 UTC) and ends on 2026-10-25 at
// 03:00 (01:00 UTC), when the hour from 02:00 comes twice.
TEST_F(TimeStampTest, DurationsCountRealTimeAcrossClockAndZoneChanges) {
    struct Case {
        const char* what;
        const char* from;
        std::optional<int> from_offset;
        const char* to;
        std::optional<int> to_offset;
        std::int64_t seconds;
    };
    const std::vector<Case> cases = {
        {"spring change", "2026-03-29T00:30:00", 60, "2026-03-29T03:30:00", 120, 2 * 3600},
        {"spring change, old stamps",
         "2026-03-29T00:30:00",
         {},
         "2026-03-29T03:30:00",
         {},
         2 * 3600},
        {"skipped hour, old stamp", "2026-03-29T02:30:00", {}, "2026-03-29T04:00:00", {}, 1800},
        {"autumn change", "2026-10-25T01:30:00", 120, "2026-10-25T03:30:00", 60, 3 * 3600},
        {"autumn change, old stamps",
         "2026-10-25T01:30:00",
         {},
         "2026-10-25T03:30:00",
         {},
         3 * 3600},
        {"summer 02:40 to winter 02:10", "2026-10-25T02:40:00", 120, "2026-10-25T02:10:00", 60,
         1800},
        {"summer 02:10 to winter 02:40", "2026-10-25T02:10:00", 120, "2026-10-25T02:40:00", 60,
         90 * 60},
        {"to a zone one hour west", "2026-05-04T10:00:00", 120, "2026-05-04T10:00:00", 60, 3600},
        {"from New York to Zurich", "2026-05-04T10:00:00", -240, "2026-05-04T17:00:00", 120, 3600},
        {"end before start", "2026-05-04T10:00:00", 120, "2026-05-04T09:30:00", 120, 0},
        {"end in the year 9999", "2026-12-01T09:00:00", 60, "9999-12-31T23:59:59", 60,
         time_stamp::LONGEST_SECONDS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Stamp> from = Stamp::read(c.from, c.from_offset);
        const std::optional<Stamp> to = Stamp::read(c.to, c.to_offset);
        ASSERT_TRUE(from && to);
        EXPECT_EQ(time_stamp::seconds_between(*from, *to), c.seconds);
    }
}

TEST_F(TimeStampTest, StampsWithoutOffsetAreReadByTheLocalRulesOfTheirDay) {
    struct Case {
        const char* text;
        // Read as a stamp no earlier than this moment, when given.
        std::optional<std::chrono::system_clock::time_point> not_before;
        int offset_minutes;
        std::chrono::system_clock::time_point moment;
    };
    const std::vector<Case> cases = {
        {"2026-01-15T12:00:00", {}, 60, utc(2026, 1, 15, 11, 0)},
        {"2026-07-15T12:00:00", {}, 120, utc(2026, 7, 15, 10, 0)},
        // The hour that comes twice: its first reading, unless the stamp is known to be later.
        {"2026-10-25T02:30:00", {}, 120, utc(2026, 10, 25, 0, 30)},
        {"2026-10-25T02:10:00", utc(2026, 10, 25, 0, 40), 60, utc(2026, 10, 25, 1, 10)},
        {"2026-10-25T02:50:00", utc(2026, 10, 25, 0, 40), 120, utc(2026, 10, 25, 0, 50)},
        {"2026-10-25T02:10:00", utc(2026, 10, 25, 5, 0), 60, utc(2026, 10, 25, 1, 10)},
        // The skipped hour counts with the offset before it.
        {"2026-03-29T02:30:00", {}, 60, utc(2026, 3, 29, 1, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Stamp> read =
            c.not_before ? Stamp::read_after(c.text, utc_seconds(*c.not_before))
                         : Stamp::read(c.text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->offset_minutes(), c.offset_minutes);
        EXPECT_EQ(read->moment(), utc_seconds(c.moment));
        EXPECT_EQ(read->text(), c.text);
    }
}

TEST_F(TimeStampTest, TheClockAtAMomentCarriesTheOffsetThenInEffect) {
    struct Case {
        std::chrono::system_clock::time_point moment;
        const char* text;
        int offset_minutes;
    };
    const std::vector<Case> cases = {
        {utc(2026, 3, 29, 0, 59, 59), "2026-03-29T01:59:59", 60},
        {utc(2026, 3, 29, 1, 0), "2026-03-29T03:00:00", 120},
        {utc(2026, 10, 25, 0, 30), "2026-10-25T02:30:00", 120},
        {utc(2026, 10, 25, 1, 30), "2026-10-25T02:30:00", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Stamp stamp = Stamp::at(utc_seconds(c.moment));
        EXPECT_EQ(stamp.text(), c.text);
        EXPECT_EQ(stamp.offset_minutes(), c.offset_minutes);
        EXPECT_EQ(Stamp::read(stamp.text(), stamp.offset_minutes())->moment(),
                  utc_seconds(c.moment));
    }
    // The fixed clock, the fraction of the second cut off.
    wall_clock::fix_now(utc(2026, 10, 25, 1, 30) + std::chrono::milliseconds(999));
    EXPECT_EQ(Stamp::now().text(), "2026-10-25T02:30:00");
    EXPECT_EQ(Stamp::now().offset_minutes(), 60);
}

TEST_F(TimeStampTest, WrittenAndImportedFormsAreReadAndAnythingElseIsNot) {
    const std::vector<std::pair<const char*, const char*>> readable = {
        {"2026-12-01T09:00:00", "2026-12-01T09:00:00"},
        {"2026-12-01T09:00", "2026-12-01T09:00:00"},
        {"2026-12-01T09:00:00.5", "2026-12-01T09:00:00"},
        {"2026-12-01T09:00:59.999", "2026-12-01T09:00:59"},
        {"2026-12-01 09:00:00", "2026-12-01T09:00:00"},
        {"2024-02-29T23:59:59", "2024-02-29T23:59:59"},
        {"9999-12-31T23:59:59", "9999-12-31T23:59:59"},
    };
    for (const auto& [text, shown] : readable) {
        SCOPED_TRACE(text);
        const std::optional<Stamp> stamp = Stamp::read(text, 60);
        ASSERT_TRUE(stamp);
        EXPECT_EQ(stamp->text(), shown);
    }
    for (const char* text :
         {"", "gestern", "05.03.2024 23:50", "2026-02-29T10:00:00", "2026-13-01T10:00:00",
          "2026-12-01T24:00:00", "2026-12-01T09:60", "2026-12-01T09:00:60", "2026-12-01T09:0",
          "2026-12-01T09:00:", "2026-12-01T09:00:00.", "2026-12-01T09:00:00Z",
          "2026-12-01X09:00:00", "2026-12-01T09:00:00 ", "+026-12-01T09:00:00"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Stamp::read(text));
        EXPECT_FALSE(Stamp::read(text, 60));
    }
    // Offsets beyond any zone's.
    EXPECT_FALSE(Stamp::read("2026-12-01T09:00:00", 18 * 60 + 1));
    EXPECT_FALSE(Stamp::read("2026-12-01T09:00:00", -18 * 60 - 1));
    EXPECT_TRUE(Stamp::read("2026-12-01T09:00:00", -18 * 60));
}

} // namespace
