#include "core/team/connection.h"
#include "core/team/kept_ends.h"
#include "core/team/roles.h"
#include "core/team/team_store.h"
#include "support/team_database.h"
#include "support/temp_data_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using db::Id;
using testing_support::TeamDatabase;

namespace {

constexpr const char* ALL_FROM = "2000-01-01";
constexpr const char* ALL_TO = "9999-12-31";

std::vector<Id> ids(const std::vector<db::Session>& sessions) {
    std::vector<Id> result;
    for (const db::Session& session : sessions) {
        result.push_back(session.id);
    }
    return result;
}

// Two technicians of one team, each with a store of his own login.
class TeamSessionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WARTORIUM_NEED_TEAM_SERVER();
        database = std::make_unique<TeamDatabase>();
        owner = std::make_unique<team::Connection>(database->server());
        anna_role = database->add_technician("anna", team::Access::change);
        beat_role = database->add_technician("beat", team::Access::change);
        anna = std::make_unique<team::TeamStore>(database->server(anna_role));
        beat = std::make_unique<team::TeamStore>(database->server(beat_role));
        muster = owner
                     ->exec("INSERT INTO customers (name, company, created, updated) "
                            "VALUES ('Hans Muster', 'Muster GmbH', $1, $1) RETURNING id",
                            {"2026-12-01T08:00:00"})
                     .integer(0, "id");
    }

    Id insert_running(const std::string& started) {
        return owner
            ->exec("INSERT INTO sessions (customer_id, conn_type, started, started_offset) "
                   "VALUES ($1, 'rdp', $2, 60) RETURNING id",
                   {muster, started})
            .integer(0, "id");
    }

    const testing_support::TempDataDir data_dir;
    std::unique_ptr<TeamDatabase> database;
    std::unique_ptr<team::Connection> owner;
    std::string anna_role;
    std::string beat_role;
    std::unique_ptr<team::TeamStore> anna;
    std::unique_ptr<team::TeamStore> beat;
    Id muster = 0;
};

TEST_F(TeamSessionsTest, EachTechnicianRunsHisOwnSessionsAndSeesTheOthersNewestFirst) {
    const Id of_anna = anna->start_session(muster, std::nullopt, "anydesk");
    const Id of_beat = beat->start_session(muster, std::nullopt, "rdp");
    const Id quick_of_beat = beat->start_quick_session("anydesk", "987 654 321");

    EXPECT_EQ(ids(anna->list_running_sessions()), std::vector<Id>{of_anna});
    EXPECT_EQ(ids(beat->list_running_sessions()), (std::vector<Id>{of_beat, quick_of_beat}));

    // Started within the same second, the later one first.
    const std::vector<db::Session> seen_by_anna = anna->others_running_sessions();
    ASSERT_EQ(ids(seen_by_anna), (std::vector<Id>{quick_of_beat, of_beat}));
    EXPECT_EQ(seen_by_anna[0].technician, beat_role);
    EXPECT_EQ(seen_by_anna[0].customer, db::NO_CUSTOMER);
    EXPECT_EQ(seen_by_anna[1].technician, beat_role);
    EXPECT_EQ(seen_by_anna[1].customer, "Hans Muster");
    EXPECT_EQ(seen_by_anna[1].company, "Muster GmbH");
    const std::vector<db::Session> seen_by_beat = beat->others_running_sessions();
    ASSERT_EQ(ids(seen_by_beat), std::vector<Id>{of_anna});
    EXPECT_EQ(seen_by_beat[0].technician, anna_role);

    // Ended, a session is no longer seen running by either; the log names who worked.
    anna->end_session(of_anna, "Drucker");
    EXPECT_TRUE(anna->list_running_sessions().empty());
    EXPECT_EQ(ids(beat->others_running_sessions()), std::vector<Id>{});
    const std::optional<db::Session> ended = beat->get_session(of_anna);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->technician, anna_role);
    EXPECT_EQ(ended->note, "Drucker");
    EXPECT_EQ(anna->list_sessions(ALL_FROM, ALL_TO, std::nullopt).size(), 3u);
}

TEST_F(TeamSessionsTest, KeptEndsLandOnlyInTheSameRunningSessionAndOnlyOnce) {
    const Id running = insert_running("2026-12-21T09:00:00");
    const Id by_id = insert_running("2026-12-21T09:30:00");
    const Id restarted = insert_running("2026-12-21T10:00:00");
    const Id ended_meanwhile = insert_running("2026-12-21T10:30:00");
    owner->exec("UPDATE sessions SET ended = '2026-12-21T10:45:00', note = 'schon' WHERE id = $1",
                {ended_meanwhile});

    // What anna's store kept while the server was away, and an end of another team.
    const std::string team = anna_role + "@" + owner->server_name() + "/" +
                             owner->exec("SELECT current_database() AS name").text(0, "name");
    const std::vector<team::KeptEnd> kept = {
        {team, running, "2026-12-21T09:00:00", "2026-12-21T11:00:00", 60, "Drucker"},
        {team, by_id, std::nullopt, "2026-12-21T11:05:00", 60, ""},
        {team, restarted, "2026-12-20T10:00:00", "2026-12-21T11:10:00", 60, "falsch"},
        {team, ended_meanwhile, "2026-12-21T10:30:00", "2026-12-21T11:15:00", 60, "spät"},
        {"jemand@anderswo:5432/team", running, std::nullopt, "2026-12-21T12:00:00", 60, "fremd"},
    };
    for (const team::KeptEnd& end : kept) {
        team::keep_end(end);
    }
    anna->write_kept_ends();

    const auto ended = [&](Id sid) { return anna->get_session(sid)->ended; };
    EXPECT_EQ(ended(running), std::optional<std::string>("2026-12-21T11:00:00"));
    EXPECT_EQ(anna->get_session(running)->ended_offset, 60);
    EXPECT_EQ(anna->get_session(running)->note, "Drucker");
    EXPECT_EQ(anna->get_session(running)->minutes, 120);
    EXPECT_EQ(ended(by_id), std::optional<std::string>("2026-12-21T11:05:00"));
    EXPECT_EQ(ended(restarted), std::nullopt);
    EXPECT_EQ(ended(ended_meanwhile), std::optional<std::string>("2026-12-21T10:45:00"));
    EXPECT_EQ(anna->get_session(ended_meanwhile)->note, "schon");
    // Only the other team's end is left; beat's store and a new start of anna's leave it.
    EXPECT_EQ(team::read_kept_ends(), std::vector<team::KeptEnd>{kept.back()});
    beat->write_kept_ends();
    team::TeamStore again(database->server(anna_role));
    EXPECT_EQ(ended(running), std::optional<std::string>("2026-12-21T11:00:00"));
    EXPECT_EQ(team::read_kept_ends(), std::vector<team::KeptEnd>{kept.back()});
}

TEST_F(TeamSessionsTest, AKeptFileThatCannotBeReadIsNamedInGermanAndLeftAsItIs) {
    const std::filesystem::path file = team::kept_ends_path();
    const std::string broken = "{\"ends\": [{\"session\": ";
    std::ofstream(file, std::ios::binary) << broken;
    try {
        anna->write_kept_ends();
        FAIL() << "a broken file of kept ends was read";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Die aufbewahrten Sitzungsenden in „"),
                  std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find("sind nicht lesbar"), std::string::npos)
            << error.what();
    }
    std::ifstream read(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(read), {}), broken);
}

} // namespace
