#include "core/db/database.h"
#include "core/db/session_queries.h"
#include "core/db/sessions.h"
#include "core/session_billing.h"
#include "core/team/connection.h"
#include "core/wall_clock.h"
#include "support/both_stores.h"
#include "support/local_zone.h"
#include "support/temp_data_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using db::Id;

constexpr const char* ALL_FROM = "2000-01-01";
constexpr const char* ALL_TO = "9999-12-31";

using Values = std::vector<std::optional<std::string>>;

std::optional<std::string> number(std::optional<int> value) {
    return value ? std::optional<std::string>(std::to_string(*value)) : std::nullopt;
}

class SessionsTest : public testing_support::BothStores {
protected:
    void SetUp() override {
        BothStores::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        if (is_team()) {
            team_ = std::make_unique<team::Connection>(team_database()->server());
        }
        hans = insert("INSERT INTO customers (name, company, created, updated) "
                      "VALUES ($1, $2, $3, $3)",
                      {"Hans Muster", "Muster GmbH", "2024-01-01T08:00:00"});
        erna = insert("INSERT INTO customers (name, created, updated) VALUES ($1, $2, $2)",
                      {"Erna", "2024-01-01T08:00:00"});
        hans_conn = add_connection(hans, "anydesk", "123 456 789");
    }

    // Inserts a row beside the store, as a restore or an older version left it; the values
    // go as text, which both databases turn into the columns' types.
    Id insert(const std::string& sql, const Values& values) {
        if (team_) {
            std::vector<team::Param> params(values.begin(), values.end());
            return team_->exec(sql + " RETURNING id", params).integer(0, "id");
        }
        SQLite::Database database = db::open_connection();
        SQLite::Statement statement(database, sql);
        for (std::size_t index = 0; index < values.size(); ++index) {
            const int place = static_cast<int>(index) + 1;
            if (values[index]) {
                statement.bind(place, *values[index]);
            } else {
                statement.bind(place);
            }
        }
        statement.exec();
        return database.getLastInsertRowid();
    }

    void exec(const std::string& sql) {
        if (team_) {
            team_->exec(sql);
        } else {
            db::with_database([&](SQLite::Database& database) { database.exec(sql); });
        }
    }

    Id add_connection(Id cid, const std::string& type, const std::string& address) {
        return insert("INSERT INTO connections (customer_id, type, address) VALUES ($1, $2, $3)",
                      {std::to_string(cid), type, address});
    }

    // Inserts a session with fixed time stamps, which start_session cannot; without offsets
    // as older versions wrote them.
    Id insert_session(Id cid, const std::string& started, const std::optional<std::string>& ended,
                      std::optional<int> started_offset = std::nullopt,
                      std::optional<int> ended_offset = std::nullopt) {
        return insert(
            "INSERT INTO sessions (customer_id, conn_type, started, ended, "
            "started_offset, ended_offset) VALUES ($1, 'web', $2, $3, $4, $5)",
            {std::to_string(cid), started, ended, number(started_offset), number(ended_offset)});
    }

    static std::vector<Id> ids(const std::vector<db::Session>& sessions) {
        std::vector<Id> result;
        for (const db::Session& session : sessions) {
            result.push_back(session.id);
        }
        return result;
    }

    Id hans = 0;
    Id erna = 0;
    Id hans_conn = 0;

private:
    // The team database as its owner sees it; none for the local file.
    std::unique_ptr<team::Connection> team_;
};

TEST_P(SessionsTest, MinutesAreTheRoundedDurationAndZeroWhileRunning) {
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
        const std::vector<db::Session> sessions = store().list_sessions(day, day);
        ASSERT_EQ(ids(sessions), std::vector<Id>{sid});
        EXPECT_EQ(sessions[0].minutes, c.minutes);
        EXPECT_EQ(sessions[0].ended, c.ended);
    }
}

TEST_P(SessionsTest, RangeCountsOnlyTheStartDayNewestFirst) {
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
        EXPECT_EQ(ids(store().list_sessions(c.from, c.to)), c.expected);
    }
}

TEST_P(SessionsTest, CustomerFilterKeepsOneCustomersSessionsWithNameAndCompany) {
    const Id hans_early = insert_session(hans, "2024-01-01T10:00:00", "2024-01-01T10:10:00");
    const Id erna_only = insert_session(erna, "2024-01-02T10:00:00", "2024-01-02T10:10:00");
    const Id hans_late = insert_session(hans, "2024-01-03T10:00:00", "2024-01-03T10:10:00");

    EXPECT_EQ(ids(store().list_sessions(ALL_FROM, ALL_TO, hans)),
              (std::vector<Id>{hans_late, hans_early}));
    EXPECT_EQ(ids(store().list_sessions(ALL_FROM, ALL_TO, erna)), std::vector<Id>{erna_only});
    const std::vector<Id> everyone{hans_late, erna_only, hans_early};
    EXPECT_EQ(ids(store().list_sessions(ALL_FROM, ALL_TO, 0)), everyone);
    EXPECT_EQ(ids(store().list_sessions(ALL_FROM, ALL_TO)), everyone);

    const std::vector<db::Session> sessions = store().list_sessions(ALL_FROM, ALL_TO);
    EXPECT_EQ(sessions[0].customer, "Hans Muster");
    EXPECT_EQ(sessions[0].company, "Muster GmbH");
    EXPECT_EQ(sessions[1].customer, "Erna");
    EXPECT_EQ(sessions[1].company, "");
}

TEST_P(SessionsTest, StartEndNoteAndDeleteFollowTheSessionsLife) {
    const Id sid = store().start_session(hans, hans_conn, "anydesk");
    std::vector<db::Session> sessions = store().list_sessions(ALL_FROM, ALL_TO);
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
    store().update_session_note(sid, "Zwischenstand");
    sessions = store().list_sessions(ALL_FROM, ALL_TO);
    EXPECT_EQ(sessions[0].note, "Zwischenstand");
    EXPECT_EQ(sessions[0].ended, std::nullopt);
    store().end_session(sid, "Drucker eingerichtet");
    sessions = store().list_sessions(ALL_FROM, ALL_TO);
    ASSERT_TRUE(sessions[0].ended);
    EXPECT_GE(*sessions[0].ended, sessions[0].started);
    EXPECT_EQ(sessions[0].note, "Drucker eingerichtet");

    // Ending again sets a new end; an empty note keeps the stored one, a later note edit keeps
    // both stamps.
    store().end_session(sid);
    EXPECT_EQ(store().list_sessions(ALL_FROM, ALL_TO)[0].note, "Drucker eingerichtet");
    store().update_session_note(sid, "Nachtrag");
    const std::vector<db::Session> edited = store().list_sessions(ALL_FROM, ALL_TO);
    EXPECT_EQ(edited[0].note, "Nachtrag");
    EXPECT_EQ(edited[0].started, sessions[0].started);
    EXPECT_GE(edited[0].ended, sessions[0].ended);

    const Id without_connection = store().start_session(erna, std::nullopt, "web");
    store().delete_session(sid);
    // Ending or editing a deleted session neither fails nor brings it back.
    store().end_session(sid, "zu spät");
    store().update_session_note(sid, "zu spät");
    store().delete_session(sid);
    sessions = store().list_sessions(ALL_FROM, ALL_TO);
    ASSERT_EQ(ids(sessions), std::vector<Id>{without_connection});
    EXPECT_EQ(sessions[0].connection_id, std::nullopt);
}

TEST_P(SessionsTest, AnEndForOneSessionNeverLandsInAnotherThatHasItsIdNow) {
    const Id ran = insert_session(hans, "2026-12-21T09:00:00", std::nullopt);
    const std::optional<db::Session> read = store().get_session(ran);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->customer_id, hans);
    EXPECT_EQ(read->customer, "Hans Muster");
    EXPECT_EQ(read->started, "2026-12-21T09:00:00");
    EXPECT_EQ(store().get_session(ran + 1), std::nullopt);

    // What a restore of older data leaves: the id belongs to a session of another day.
    exec("DELETE FROM sessions");
    exec("INSERT INTO sessions (id, customer_id, conn_type, started, ended, note) VALUES (" +
         std::to_string(ran) + ", " + std::to_string(erna) +
         ", 'web', '2026-12-02T14:00:00', '2026-12-02T14:30:00', 'alt')");
    EXPECT_FALSE(store().end_same_session(
        ran, "2026-12-21T09:00:00", *time_stamp::Stamp::read("2026-12-21T10:00:00"), "heute"));
    const std::optional<db::Session> other = store().get_session(ran);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->ended, std::optional<std::string>("2026-12-02T14:30:00"));
    EXPECT_EQ(other->note, "alt");

    // The same session takes its end and note; an empty note keeps the stored one.
    EXPECT_TRUE(store().end_same_session(ran, "2026-12-02T14:00:00",
                                         *time_stamp::Stamp::read("2026-12-02T14:40:00"), ""));
    EXPECT_EQ(store().get_session(ran)->ended, std::optional<std::string>("2026-12-02T14:40:00"));
    EXPECT_EQ(store().get_session(ran)->note, "alt");
    store().delete_session(ran);
    EXPECT_FALSE(store().end_same_session(ran, "2026-12-02T14:00:00",
                                          *time_stamp::Stamp::read("2026-12-02T14:50:00"), "x"));
}

TEST_P(SessionsTest, InvoicedSessionsAreRefusedByEveryChangeUntilTheMarkIsRemoved) {
    const Id done = insert_session(hans, "2024-05-02T23:50:00", "2024-05-03T00:20:01");
    const Id other = insert_session(erna, "2024-05-02T10:00:00", "2024-05-02T10:10:00");
    const Id running = insert_session(erna, "2024-05-02T11:00:00", std::nullopt);

    // A running session cannot be marked; a second mark keeps the first stamp.
    EXPECT_EQ(store().set_invoiced({done, other, running}, true), 2);
    const std::string stamp = *store().list_sessions(ALL_FROM, ALL_TO)[0].invoiced_at;
    EXPECT_EQ(store().set_invoiced({done}, true), 0);

    const std::vector<db::Session> before = store().list_sessions(ALL_FROM, ALL_TO);
    EXPECT_EQ(before[0].id, done);
    EXPECT_EQ(before[0].invoiced_at, stamp);
    EXPECT_EQ(before[0].seconds, 30 * 60 + 1);
    EXPECT_EQ(before[1].seconds, std::nullopt);
    EXPECT_EQ(before[1].invoiced_at, std::nullopt);
    EXPECT_THROW(store().update_session_note(done, "neu"), db::SessionInvoiced);
    EXPECT_THROW(store().delete_session(done), db::SessionInvoiced);
    EXPECT_THROW(store().end_session(done, "neu"), db::SessionInvoiced);
    EXPECT_THROW(store().end_session_at(done, *time_stamp::Stamp::read("2024-05-03T01:00:00")),
                 db::SessionInvoiced);
    const std::vector<db::Session> after = store().list_sessions(ALL_FROM, ALL_TO);
    ASSERT_EQ(ids(after), ids(before));
    EXPECT_EQ(after[0].note, before[0].note);
    EXPECT_EQ(after[0].ended, before[0].ended);

    EXPECT_EQ(store().set_invoiced({done}, false), 1);
    store().update_session_note(done, "neu");
    store().end_session_at(done, *time_stamp::Stamp::read("2024-05-03T01:00:00"));
    const std::vector<db::Session> unmarked = store().list_sessions(ALL_FROM, ALL_TO);
    EXPECT_EQ(unmarked[0].note, "neu");
    EXPECT_EQ(unmarked[0].seconds, 70 * 60);
    EXPECT_EQ(unmarked[0].invoiced_at, std::nullopt);
    EXPECT_EQ(unmarked[2].invoiced_at, stamp);
    store().delete_session(done);
    EXPECT_EQ(ids(store().list_sessions(ALL_FROM, ALL_TO)), (std::vector<Id>{running, other}));
}

TEST_P(SessionsTest, CorrectedRecordedAndDeletedTogetherWithInvoicedOnesRefused) {
    const Id done = insert_session(hans, "2024-05-02T10:00:00", "2024-05-02T10:10:00");
    const Id other = insert_session(erna, "2024-05-02T11:00:00", "2024-05-02T11:05:00");
    const Id invoiced = insert_session(erna, "2024-05-02T12:00:00", "2024-05-02T12:05:00");
    ASSERT_EQ(store().set_invoiced({invoiced}, true), 1);

    // Each corrected stamp keeps the offset it was typed with.
    store().correct_session(done, *time_stamp::Stamp::read("2024-05-02T09:50:00", 120),
                            *time_stamp::Stamp::read("2024-05-02T10:20:00", 60), "korrigiert");
    const std::optional<db::Session> corrected = store().get_session(done);
    ASSERT_TRUE(corrected);
    EXPECT_EQ(corrected->started, "2024-05-02T09:50:00");
    EXPECT_EQ(corrected->started_offset, 120);
    EXPECT_EQ(corrected->ended, std::optional<std::string>("2024-05-02T10:20:00"));
    EXPECT_EQ(corrected->ended_offset, 60);
    EXPECT_EQ(corrected->minutes, 90);
    EXPECT_EQ(corrected->note, "korrigiert");
    EXPECT_THROW(store().correct_session(invoiced,
                                         *time_stamp::Stamp::read("2024-05-02T08:00:00", 120),
                                         *time_stamp::Stamp::read("2024-05-02T09:00:00", 120), "x"),
                 db::SessionInvoiced);
    EXPECT_EQ(store().get_session(invoiced)->started, "2024-05-02T12:00:00");

    const Id call = store().record_session(
        erna, "Telefon", *time_stamp::Stamp::read("2024-05-03T08:00:00", 120),
        *time_stamp::Stamp::read("2024-05-03T08:25:00", 120), "Anruf");
    const std::optional<db::Session> recorded = store().get_session(call);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->customer, "Erna");
    EXPECT_EQ(recorded->conn_type, "Telefon");
    EXPECT_EQ(recorded->connection_id, std::nullopt);
    EXPECT_EQ(recorded->minutes, 25);
    EXPECT_EQ(recorded->note, "Anruf");

    // One invoiced session among them: none is deleted.
    EXPECT_THROW(store().delete_sessions({done, invoiced, other}), db::SessionInvoiced);
    EXPECT_EQ(store().list_sessions(ALL_FROM, ALL_TO).size(), 4U);
    store().delete_sessions({done, other});
    EXPECT_EQ(ids(store().list_sessions(ALL_FROM, ALL_TO)), (std::vector<Id>{call, invoiced}));
}

TEST_P(SessionsTest, TheNoteTypedSoFarIsKeptInTheSameRunningSessionOnly) {
    const Id running = insert_session(hans, "2024-05-02T10:00:00", std::nullopt);
    EXPECT_TRUE(store().keep_note(running, "2024-05-02T10:00:00", "Drucker"));
    EXPECT_EQ(store().get_session(running)->note, "Drucker");
    EXPECT_EQ(store().get_session(running)->ended, std::nullopt);
    // Another session under that id now (a restore): nothing is written.
    EXPECT_FALSE(store().keep_note(running, "2024-05-01T10:00:00", "falsch"));
    EXPECT_EQ(store().get_session(running)->note, "Drucker");
    EXPECT_FALSE(store().keep_note(running + 1, "2024-05-02T10:00:00", "falsch"));
}

TEST_P(SessionsTest, RunningSessionsAreListedOldestFirstWithTheirCustomer) {
    const Id later = insert_session(erna, "2024-05-03T08:00:00", std::nullopt);
    insert_session(hans, "2024-05-02T08:00:00", "2024-05-02T09:00:00");
    const Id earlier = insert_session(hans, "2024-05-01T08:00:00", std::nullopt);
    const std::vector<db::Session> running = store().list_running_sessions();
    ASSERT_EQ(ids(running), (std::vector<Id>{earlier, later}));
    EXPECT_EQ(running[0].customer, "Hans Muster");
    EXPECT_EQ(running[0].company, "Muster GmbH");
}

TEST_P(SessionsTest, AQuickConnectRunsWithoutCustomerUntilAssignedAndIsNeverInvoicedBefore) {
    const Id quick = store().start_quick_session("anydesk", "987 654 321");
    const Id other = store().start_quick_session("rdp", "srv01");
    const Id hans_session = store().start_session(hans, hans_conn, "anydesk");
    const std::string today = db::now_text().substr(0, 10);

    // Listed under "Ohne Kunde" with what was connected, among all sessions and on their own;
    // asked about as a running session like any other.
    const std::vector<db::Session> all = store().list_sessions(ALL_FROM, ALL_TO);
    ASSERT_EQ(all.size(), 3u);
    const db::Session listed = *store().get_session(quick);
    EXPECT_EQ(listed.customer_id, std::nullopt);
    EXPECT_EQ(listed.customer, "Ohne Kunde");
    EXPECT_EQ(listed.company, "");
    EXPECT_EQ(listed.conn_type, "anydesk");
    EXPECT_EQ(listed.quick_address, "987 654 321");
    EXPECT_EQ(listed.hourly_rate, std::nullopt);
    EXPECT_EQ(ids(store().list_sessions_without_customer(ALL_FROM, ALL_TO)).size(), 2u);
    EXPECT_TRUE(store().list_sessions_without_customer("2000-01-01", "2000-01-02").empty());
    EXPECT_EQ(ids(store().list_sessions(ALL_FROM, ALL_TO, hans)), std::vector<Id>{hans_session});
    EXPECT_EQ(store().list_running_sessions().size(), 3u);
    EXPECT_TRUE(store().has_sessions_without_customer());

    // Ended, it still cannot be marked as invoiced.
    store().end_session(quick, "Drucker");
    store().end_session(other);
    EXPECT_EQ(store().set_invoiced({quick, other}, true), 0);

    // Assigned once, with the connection stored for it; a second assignment changes nothing.
    EXPECT_TRUE(store().assign_session(quick, erna, std::nullopt));
    EXPECT_FALSE(store().assign_session(quick, hans, hans_conn));
    // No such customer: each database refuses it by its foreign key.
    EXPECT_THROW(store().assign_session(other, 999), std::runtime_error);
    const Id stored = add_connection(hans, "rdp", "srv01");
    EXPECT_TRUE(store().assign_session(other, hans, stored));
    const db::Session assigned = *store().get_session(quick);
    EXPECT_EQ(assigned.customer_id, erna);
    EXPECT_EQ(assigned.customer, "Erna");
    EXPECT_EQ(assigned.note, "Drucker");
    EXPECT_EQ(assigned.connection_id, std::nullopt);
    EXPECT_EQ(store().get_session(other)->connection_id, stored);
    std::vector<Id> of_hans = ids(store().list_sessions(today, today, hans));
    std::sort(of_hans.begin(), of_hans.end());
    EXPECT_EQ(of_hans, (std::vector<Id>{other, hans_session}));
    EXPECT_FALSE(store().has_sessions_without_customer());
    EXPECT_EQ(store().set_invoiced({quick, other}, true), 2);
}

TEST(LocalSessionsTest, RunningSessionsAreFoundThroughTheIndexOfSessionsWithoutAnEnd) {
    const testing_support::TempDataDir data_dir;
    db::init();
    SQLite::Database database = db::open_connection();
    SQLite::Statement plan(database,
                           std::string("EXPLAIN QUERY PLAN ") + db::LIST_RUNNING_SESSIONS_SQL);
    std::vector<std::string> steps;
    while (plan.executeStep()) {
        steps.push_back(plan.getColumn("detail").getString());
    }
    SCOPED_TRACE(::testing::PrintToString(steps));
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const std::string& step) {
        return step.starts_with("SCAN s USING INDEX idx_sess_running");
    }));
    EXPECT_FALSE(std::any_of(steps.begin(), steps.end(), [](const std::string& step) {
        return step.find("idx_sess_started") != std::string::npos ||
               step.find("TEMP B-TREE") != std::string::npos;
    }));
}

// Summer time in Zurich begins on 2026-03-29 at 02:00 (01:00 UTC) and ends on 2026-10-25 at
// 03:00 (01:00 UTC), when the hour from 02:00 comes twice.
class SessionTimeTest : public SessionsTest {
protected:
    void SetUp() override {
        testing_support::expect_central_european_time();
        SessionsTest::SetUp();
    }

    // The only session listed on its start day.
    db::Session listed(Id sid, const std::string& started) {
        const std::string day = started.substr(0, 10);
        const std::vector<db::Session> sessions = store().list_sessions(day, day);
        EXPECT_EQ(ids(sessions), std::vector<Id>{sid});
        return sessions.empty() ? db::Session() : sessions[0];
    }

    testing_support::LocalZone zone{"Europe/Zurich"};
};

TEST_P(SessionTimeTest, SessionsLastWhatTheyReallyLastedAcrossTheClockChanges) {
    using testing_support::utc;
    struct Case {
        const char* what;
        std::chrono::system_clock::time_point start;
        std::chrono::system_clock::time_point end;
        const char* started;
        int started_offset;
        const char* ended;
        int ended_offset;
        int minutes;
    };
    const std::vector<Case> cases = {
        {"spring change", utc(2026, 3, 28, 23, 30), utc(2026, 3, 29, 1, 30), "2026-03-29T00:30:00",
         60, "2026-03-29T03:30:00", 120, 120},
        {"autumn change", utc(2026, 10, 24, 23, 30), utc(2026, 10, 25, 2, 30),
         "2026-10-25T01:30:00", 120, "2026-10-25T03:30:00", 60, 180},
        {"summer 02:40 to winter 02:10", utc(2026, 10, 25, 0, 40), utc(2026, 10, 25, 1, 10),
         "2026-10-25T02:40:00", 120, "2026-10-25T02:10:00", 60, 30},
        {"first of the two hours", utc(2026, 10, 25, 0, 10), utc(2026, 10, 25, 0, 40),
         "2026-10-25T02:10:00", 120, "2026-10-25T02:40:00", 120, 30},
        {"second of the two hours", utc(2026, 10, 25, 1, 10), utc(2026, 10, 25, 1, 40),
         "2026-10-25T02:10:00", 60, "2026-10-25T02:40:00", 60, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wall_clock::fix_now(c.start);
        const Id sid = store().start_session(hans, hans_conn, "anydesk");
        wall_clock::fix_now(c.end);
        store().end_session(sid, "Drucker");
        const db::Session session = listed(sid, c.started);
        EXPECT_EQ(session.started, c.started);
        EXPECT_EQ(session.started_offset, c.started_offset);
        EXPECT_EQ(session.ended, c.ended);
        EXPECT_EQ(session.ended_offset, c.ended_offset);
        EXPECT_EQ(session.minutes, c.minutes);
        EXPECT_EQ(session.seconds, c.minutes * 60);
        EXPECT_EQ(billing::bill(session.seconds, session.hourly_rate, billing::Settings()).minutes,
                  c.minutes);
        store().delete_session(sid);
    }
}

TEST_P(SessionTimeTest, StoredRowsOfOlderVersionsAndOfAnotherZoneCountTheirRealDuration) {
    struct Case {
        const char* what;
        const char* started;
        std::optional<int> started_offset;
        const char* ended;
        std::optional<int> ended_offset;
        int minutes;
    };
    const std::vector<Case> cases = {
        {"spring change, old row", "2026-03-29T00:30:00", {}, "2026-03-29T03:30:00", {}, 120},
        {"autumn change, old row", "2026-10-25T01:30:00", {}, "2026-10-25T03:30:00", {}, 180},
        // The end is the first 02:10 after the start, the second one.
        {"summer 02:40 to winter 02:10, old row",
         "2026-10-25T02:40:00",
         {},
         "2026-10-25T02:10:00",
         {},
         30},
        {"an hour west during the session", "2026-05-04T10:00:00", 120, "2026-05-04T10:00:00", 60,
         60},
        {"from New York to Zurich", "2026-05-04T10:00:00", -240, "2026-05-04T17:00:00", 120, 60},
        {"old start, new end", "2026-10-25T01:30:00", {}, "2026-10-25T02:10:00", 60, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Id sid = insert_session(hans, c.started, c.ended, c.started_offset, c.ended_offset);
        const db::Session session = listed(sid, c.started);
        EXPECT_EQ(session.minutes, c.minutes);
        EXPECT_EQ(session.seconds, c.minutes * 60);
        EXPECT_FALSE(session.time_unreadable);
        store().delete_session(sid);
    }
}

TEST_P(SessionTimeTest, UnreadableTimesBillNothingAndAbsurdDurationsAreBounded) {
    struct Case {
        const char* started;
        const char* ended;
        std::optional<int> ended_offset;
        // Nothing: the time is unreadable.
        std::optional<int> minutes;
    };
    constexpr int LONGEST_MINUTES = time_stamp::LONGEST_SECONDS / 60;
    const std::vector<Case> cases = {
        {"2026-12-01T09:00", "2026-12-01T09:30", {}, 30},
        {"2026-12-01T09:00:00.5", "2026-12-01T09:45:00.9", {}, 45},
        {"2026-12-01 09:00:00", "2026-12-01 10:00:00", {}, 60},
        {"2026-12-01T09:00:00", "2026-12-01T08:00:00", {}, 0},
        {"2026-12-01T09:00:00", "9999-12-31T23:59:59", {}, LONGEST_MINUTES},
        {"2026-12-01T09:00:00", "9999-12-31T23:59:59", 60, LONGEST_MINUTES},
        {"2026-12-01T09:00:00", "später", {}, std::nullopt},
        {"2026-12-01T09:00:00", "2026-12-01T25:00:00", {}, std::nullopt},
        {"2026-12-01T09:00:00", "2026-12-01T09:30:00", 5000, std::nullopt},
    };
    billing::Settings settings;
    settings.rules.minimum_minutes = 15;
    settings.hourly_rate = 120'00;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.started) + " to " + c.ended);
        const Id sid = insert_session(hans, c.started, c.ended, std::nullopt, c.ended_offset);
        const db::Session session = listed(sid, c.started);
        const billing::Billed billed =
            billing::bill(session.seconds, session.hourly_rate, settings);
        EXPECT_EQ(session.time_unreadable, !c.minutes);
        EXPECT_EQ(session.minutes, c.minutes.value_or(0));
        if (c.minutes) {
            EXPECT_EQ(session.seconds, *c.minutes * std::int64_t{60});
            // A session of no time bills nothing, not even the minimum.
            EXPECT_EQ(billed.minutes, *c.minutes == 0 ? 0 : std::max(*c.minutes, 15));
        } else {
            EXPECT_EQ(session.seconds, std::nullopt);
            EXPECT_EQ(billed.minutes, 0);
        }
        EXPECT_GE(billed.amount.value_or(0), 0);
        store().delete_session(sid);
    }
}

WARTORIUM_ON_BOTH_STORES(SessionsTest);
WARTORIUM_ON_BOTH_STORES(SessionTimeTest);

} // namespace
