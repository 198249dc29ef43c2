// A change of the time zone while the program runs; Windows reads its zone at the start only,
// so only POSIX can show it within one test program.
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/sessions.h"
#include "core/wall_clock.h"
#include "platform/platform.h"
#include "support/db_data.h"
#include "support/local_zone.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

namespace {

using testing_support::utc;

TEST(PosixLocalTimeTest, AZoneChangeDuringASessionKeepsItsRealDurationAndBothClockReadings) {
    testing_support::TempDataDir data_dir;
    testing_support::LocalZone zone("Europe/Zurich");
    db::init();
    const db::Id cid = db::save_customer(testing_support::customer_named("Hans"));

    wall_clock::fix_now(utc(2026, 5, 4, 8, 0));
    const db::Id sid = db::start_session(cid, std::nullopt, "rdp");
    testing_support::set_env("TZ", "America/New_York");
    wall_clock::fix_now(utc(2026, 5, 4, 9, 0));
    db::end_session(sid, "im Flugzeug");

    const std::vector<db::Session> sessions = db::list_sessions("2026-05-04", "2026-05-04");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].started, "2026-05-04T10:00:00");
    EXPECT_EQ(sessions[0].started_offset, 120);
    EXPECT_EQ(sessions[0].ended, "2026-05-04T05:00:00");
    EXPECT_EQ(sessions[0].ended_offset, -240);
    EXPECT_EQ(sessions[0].minutes, 60);
    EXPECT_EQ(sessions[0].seconds, 3600);
    EXPECT_EQ(wall_clock::format(wall_clock::now(), "%H:%M"), "05:00");
}

// The offsets of a day are kept once learnt: asked in any order, the day of a change still
// answers each second with its own offset, also in a zone that changes at a quarter hour.
TEST(PosixLocalTimeTest, OffsetsAroundAChangeAreRightInAnyOrderOfAsking) {
    struct Case {
        const char* zone;
        std::time_t moment;
        long offset;
    };
    // Zurich: 2026-03-29 01:00 UTC to summer time. Kathmandu: 1986-01-01 +05:30 to +05:45 at
    // 18:30 UTC of the day before.
    const auto at_utc = [](int year, unsigned month, unsigned day, int hour, int minute) {
        return std::chrono::system_clock::to_time_t(utc(year, month, day, hour, minute));
    };
    const std::vector<Case> cases = {
        {"Europe/Zurich", at_utc(2026, 3, 29, 0, 0), 3600},
        {"Europe/Zurich", at_utc(2026, 3, 29, 0, 59) + 59, 3600},
        {"Europe/Zurich", at_utc(2026, 3, 29, 1, 0), 7200},
        {"Europe/Zurich", at_utc(2026, 3, 29, 23, 59), 7200},
        {"Europe/Zurich", at_utc(2026, 3, 28, 12, 0), 3600},
        {"Europe/Zurich", at_utc(2026, 3, 30, 12, 0), 7200},
        {"Asia/Kathmandu", at_utc(1985, 12, 31, 18, 29), 19800},
        {"Asia/Kathmandu", at_utc(1985, 12, 31, 18, 30), 20700},
        {"Asia/Kathmandu", at_utc(1985, 12, 31, 0, 0), 19800},
    };
    for (const bool backwards : {false, true}) {
        for (std::size_t index = 0; index < cases.size(); ++index) {
            const Case& at = cases[backwards ? cases.size() - 1 - index : index];
            testing_support::LocalZone zone(at.zone);
            EXPECT_EQ(platform::utc_offset_seconds(at.moment), at.offset)
                << at.zone << " " << at.moment << (backwards ? " backwards" : "");
        }
    }
}

} // namespace
