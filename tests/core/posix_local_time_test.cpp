// A change of the time zone while the program runs; Windows reads its zone at the start only,
// so only POSIX can show it within one test program.
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/sessions.h"
#include "core/wall_clock.h"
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

} // namespace
