#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "support/db_data.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using db::Id;
using testing_support::connection_to;
using testing_support::customer_named;

constexpr const char* ALL_FROM = "2000-01-01";
constexpr const char* ALL_TO = "9999-12-31";

class SessionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::init();
        db::CustomerData muster = customer_named("Hans Muster");
        muster.company = "Muster GmbH";
        hans = db::save_customer(muster);
        erna = db::save_customer(customer_named("Erna"));
        hans_conn = db::save_connection(hans, connection_to("anydesk", "123 456 789"));
    }

    // Inserts a session with fixed time stamps, which start_session cannot.
    static Id insert_session(Id cid, const std::string& started,
                             const std::optional<std::string>& ended) {
        SQLite::Database database = db::open_connection();
        SQLite::Statement insert(database, "INSERT INTO sessions (customer_id, conn_type, "
                                           "started, ended) VALUES (?, 'web', ?, ?)");
        insert.bind(1, cid);
        insert.bind(2, started);
        if (ended) {
            insert.bind(3, *ended);
        } else {
            insert.bind(3);
        }
        insert.exec();
        return database.getLastInsertRowid();
    }

    static std::vector<Id> ids(const std::vector<db::Session>& sessions) {
        std::vector<Id> result;
        for (const db::Session& session : sessions) {
            result.push_back(session.id);
        }
        return result;
    }

    testing_support::TempDataDir data_dir;
    Id hans = 0;
    Id erna = 0;
    Id hans_conn = 0;
};

TEST_F(SessionsTest, MinutesAreTheRoundedDurationAndZeroWhileRunning) {
    struct Case {
        std::string started;
        std::optional<std::string> ended;
        int minutes;
    };
    const std::vector<Case> cases = {
        {"2024-03-01T10:00:00", "2024-03-01T10:00:29", 0},
        {"2024-03-02T10:00:00", "2024-03-02T10:00:31", 1},
        {"2024-03-03T10:00:00", "2024-03-03T11:29:40", 90},
        {"2024-03-04T23:50:00", "2024-03-05T00:20:00", 30},
        {"2024-03-06T08:00:00", "2024-03-06T16:00:00", 480},
        {"2024-03-07T09:00:00", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.started + " to " + c.ended.value_or("running"));
        const Id sid = insert_session(hans, c.started, c.ended);
        const std::string day = c.started.substr(0, 10);
        const std::vector<db::Session> sessions = db::list_sessions(day, day);
        ASSERT_EQ(ids(sessions), std::vector<Id>{sid});
        EXPECT_EQ(sessions[0].minutes, c.minutes);
        EXPECT_EQ(sessions[0].ended, c.ended);
    }
}

TEST_F(SessionsTest, RangeCountsOnlyTheStartDayNewestFirst) {
    // Inserted out of time order: the list follows the start, not the id.
    const Id night = insert_session(erna, "2024-03-10T23:59:59", std::nullopt);
    const Id overnight = insert_session(hans, "2024-03-09T23:50:00", "2024-03-10T00:20:00");
    const Id next_day = insert_session(hans, "2024-03-11T08:00:00", "2024-03-11T09:00:00");
    const Id morning = insert_session(hans, "2024-03-10T00:00:00", "2024-03-10T00:05:00");

    struct Case {
        std::string from;
        std::string to;
        std::vector<Id> expected;
    };
    const std::vector<Case> cases = {
        {"2024-03-10", "2024-03-10", {night, morning}},
        {"2024-03-09", "2024-03-09", {overnight}},
        {"2024-03-09", "2024-03-11", {next_day, night, morning, overnight}},
        {"2024-03-11", "2024-03-10", {}},
        {"2024-03-12", "2024-12-31", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " to " + c.to);
        EXPECT_EQ(ids(db::list_sessions(c.from, c.to)), c.expected);
    }
}

TEST_F(SessionsTest, CustomerFilterKeepsOneCustomersSessionsWithNameAndCompany) {
    const Id hans_early = insert_session(hans, "2024-01-01T10:00:00", "2024-01-01T10:10:00");
    const Id erna_only = insert_session(erna, "2024-01-02T10:00:00", "2024-01-02T10:10:00");
    const Id hans_late = insert_session(hans, "2024-01-03T10:00:00", "2024-01-03T10:10:00");

    EXPECT_EQ(ids(db::list_sessions(ALL_FROM, ALL_TO, hans)),
              (std::vector<Id>{hans_late, hans_early}));
    EXPECT_EQ(ids(db::list_sessions(ALL_FROM, ALL_TO, erna)), std::vector<Id>{erna_only});
    const std::vector<Id> everyone{hans_late, erna_only, hans_early};
    EXPECT_EQ(ids(db::list_sessions(ALL_FROM, ALL_TO, 0)), everyone);
    EXPECT_EQ(ids(db::list_sessions(ALL_FROM, ALL_TO)), everyone);

    const std::vector<db::Session> sessions = db::list_sessions(ALL_FROM, ALL_TO);
    EXPECT_EQ(sessions[0].customer, "Hans Muster");
    EXPECT_EQ(sessions[0].company, "Muster GmbH");
    EXPECT_EQ(sessions[1].customer, "Erna");
    EXPECT_EQ(sessions[1].company, "");
}

TEST_F(SessionsTest, StartEndNoteAndDeleteFollowTheSessionsLife) {
    const Id sid = db::start_session(hans, hans_conn, "anydesk");
    std::vector<db::Session> sessions = db::list_sessions(ALL_FROM, ALL_TO);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].id, sid);
    EXPECT_EQ(sessions[0].customer_id, hans);
    EXPECT_EQ(sessions[0].connection_id, hans_conn);
    EXPECT_EQ(sessions[0].conn_type, "anydesk");
    EXPECT_EQ(sessions[0].started.size(), 19u);
    EXPECT_EQ(sessions[0].ended, std::nullopt);
    EXPECT_EQ(sessions[0].note, "");
    EXPECT_EQ(sessions[0].minutes, 0);

    // A note edited while the session runs is replaced by a note given at its end, and kept
    // by an end without one.
    db::update_session_note(sid, "Zwischenstand");
    sessions = db::list_sessions(ALL_FROM, ALL_TO);
    EXPECT_EQ(sessions[0].note, "Zwischenstand");
    EXPECT_EQ(sessions[0].ended, std::nullopt);
    db::end_session(sid, "Drucker eingerichtet");
    sessions = db::list_sessions(ALL_FROM, ALL_TO);
    ASSERT_TRUE(sessions[0].ended);
    EXPECT_GE(*sessions[0].ended, sessions[0].started);
    EXPECT_EQ(sessions[0].note, "Drucker eingerichtet");

    // Ending again sets a new end; an empty note keeps the stored one, a later note edit keeps
    // both stamps.
    db::end_session(sid);
    EXPECT_EQ(db::list_sessions(ALL_FROM, ALL_TO)[0].note, "Drucker eingerichtet");
    db::update_session_note(sid, "Nachtrag");
    const std::vector<db::Session> edited = db::list_sessions(ALL_FROM, ALL_TO);
    EXPECT_EQ(edited[0].note, "Nachtrag");
    EXPECT_EQ(edited[0].started, sessions[0].started);
    EXPECT_GE(edited[0].ended, sessions[0].ended);

    const Id without_connection = db::start_session(erna, std::nullopt, "web");
    db::delete_session(sid);
    // Ending or editing a deleted session neither fails nor brings it back.
    db::end_session(sid, "zu spät");
    db::update_session_note(sid, "zu spät");
    db::delete_session(sid);
    sessions = db::list_sessions(ALL_FROM, ALL_TO);
    ASSERT_EQ(ids(sessions), std::vector<Id>{without_connection});
    EXPECT_EQ(sessions[0].connection_id, std::nullopt);
}

TEST_F(SessionsTest, AnEndForOneSessionNeverLandsInAnotherThatHasItsIdNow) {
    const Id ran = insert_session(hans, "2026-12-21T09:00:00", std::nullopt);
    const std::optional<db::Session> read = db::get_session(ran);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->customer_id, hans);
    EXPECT_EQ(read->customer, "Hans Muster");
    EXPECT_EQ(read->started, "2026-12-21T09:00:00");
    EXPECT_EQ(db::get_session(ran + 1), std::nullopt);

    // What a restore of older data leaves: the id belongs to a session of another day.
    db::connect([&](SQLite::Database& database) {
        database.exec("DELETE FROM sessions");
        database.exec("INSERT INTO sessions (id, customer_id, conn_type, started, ended, note) "
                      "VALUES (" +
                      std::to_string(ran) + ", " + std::to_string(erna) +
                      ", 'web', '2026-12-02T14:00:00', '2026-12-02T14:30:00', 'alt')");
    });
    EXPECT_FALSE(db::end_same_session(ran, "2026-12-21T09:00:00", "2026-12-21T10:00:00", "heute"));
    const std::optional<db::Session> other = db::get_session(ran);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->ended, std::optional<std::string>("2026-12-02T14:30:00"));
    EXPECT_EQ(other->note, "alt");

    // The same session takes its end and note; an empty note keeps the stored one.
    EXPECT_TRUE(db::end_same_session(ran, "2026-12-02T14:00:00", "2026-12-02T14:40:00", ""));
    EXPECT_EQ(db::get_session(ran)->ended, std::optional<std::string>("2026-12-02T14:40:00"));
    EXPECT_EQ(db::get_session(ran)->note, "alt");
    db::delete_session(ran);
    EXPECT_FALSE(db::end_same_session(ran, "2026-12-02T14:00:00", "2026-12-02T14:50:00", "x"));
}

TEST_F(SessionsTest, InvoicedSessionsAreRefusedByEveryChangeUntilTheMarkIsRemoved) {
    const Id done = insert_session(hans, "2024-05-02T23:50:00", "2024-05-03T00:20:01");
    const Id other = insert_session(erna, "2024-05-02T10:00:00", "2024-05-02T10:10:00");
    const Id running = insert_session(erna, "2024-05-02T11:00:00", std::nullopt);

    // A running session cannot be marked; a second mark keeps the first stamp.
    EXPECT_EQ(db::set_invoiced({done, other, running}, true), 2);
    const std::string stamp = *db::list_sessions(ALL_FROM, ALL_TO)[0].invoiced_at;
    EXPECT_EQ(db::set_invoiced({done}, true), 0);

    const std::vector<db::Session> before = db::list_sessions(ALL_FROM, ALL_TO);
    EXPECT_EQ(before[0].id, done);
    EXPECT_EQ(before[0].invoiced_at, stamp);
    EXPECT_EQ(before[0].seconds, 30 * 60 + 1);
    EXPECT_EQ(before[1].seconds, std::nullopt);
    EXPECT_EQ(before[1].invoiced_at, std::nullopt);
    EXPECT_THROW(db::update_session_note(done, "neu"), db::SessionInvoiced);
    EXPECT_THROW(db::delete_session(done), db::SessionInvoiced);
    EXPECT_THROW(db::end_session(done, "neu"), db::SessionInvoiced);
    EXPECT_THROW(db::end_session_at(done, "2024-05-03T01:00:00"), db::SessionInvoiced);
    const std::vector<db::Session> after = db::list_sessions(ALL_FROM, ALL_TO);
    ASSERT_EQ(ids(after), ids(before));
    EXPECT_EQ(after[0].note, before[0].note);
    EXPECT_EQ(after[0].ended, before[0].ended);

    EXPECT_EQ(db::set_invoiced({done}, false), 1);
    db::update_session_note(done, "neu");
    db::end_session_at(done, "2024-05-03T01:00:00");
    const std::vector<db::Session> unmarked = db::list_sessions(ALL_FROM, ALL_TO);
    EXPECT_EQ(unmarked[0].note, "neu");
    EXPECT_EQ(unmarked[0].seconds, 70 * 60);
    EXPECT_EQ(unmarked[0].invoiced_at, std::nullopt);
    EXPECT_EQ(unmarked[2].invoiced_at, stamp);
    db::delete_session(done);
    EXPECT_EQ(ids(db::list_sessions(ALL_FROM, ALL_TO)), (std::vector<Id>{running, other}));
}

TEST_F(SessionsTest, RunningSessionsAreListedOldestFirstWithTheirCustomer) {
    const Id later = insert_session(erna, "2024-05-03T08:00:00", std::nullopt);
    insert_session(hans, "2024-05-02T08:00:00", "2024-05-02T09:00:00");
    const Id earlier = insert_session(hans, "2024-05-01T08:00:00", std::nullopt);
    const std::vector<db::Session> running = db::list_running_sessions();
    ASSERT_EQ(ids(running), (std::vector<Id>{earlier, later}));
    EXPECT_EQ(running[0].customer, "Hans Muster");
    EXPECT_EQ(running[0].company, "Muster GmbH");
}

} // namespace
