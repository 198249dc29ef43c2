#include "core/store/end_kept.h"
#include "core/team/connection.h"
#include "core/team/kept_ends.h"
#include "core/team/team_store.h"
#include "support/stoppable_server.h"
#include "support/temp_data_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using db::Id;
using time_stamp::Stamp;

namespace {

// A data folder of its own for the kept ends.
class TeamKeptEndsTest : public testing_support::StoppableServerTest {
protected:
    const testing_support::TempDataDir data_dir;
};

TEST_F(TeamKeptEndsTest, EndsMadeWhileTheServerIsAwayAreKeptAndWrittenOnceWhenItIsBack) {
    team::TeamStore store(database->server());
    team::Connection owner(database->server());
    const Id customer = owner
                            .exec("INSERT INTO customers (name, created, updated) "
                                  "VALUES ('Erna', $1, $1) RETURNING id",
                                  {"2026-12-01T08:00:00"})
                            .integer(0, "id");
    const Id timed = store.start_session(customer, std::nullopt, "rdp");
    const Id by_id = store.start_session(customer, std::nullopt, "anydesk");
    const std::string started = store.get_session(timed)->started;
    const Stamp end = Stamp::at(Stamp::now().moment() + 600);

    stop_server();
    try {
        store.end_same_session(timed, started, end, "Drucker");
        FAIL() << "the server is stopped, yet the end was written";
    } catch (const store::EndKept& kept) {
        EXPECT_STREQ(kept.what(), "Ende gespeichert, wird übertragen, sobald der Team-Server "
                                  "wieder erreichbar ist");
    }
    EXPECT_THROW(store.end_session(by_id, "Netzwerk"), store::EndKept);
    ASSERT_EQ(team::read_kept_ends().size(), 2u);
    // Still away: nothing is written and nothing is lost.
    EXPECT_THROW(store.write_kept_ends(), team::TeamError);
    ASSERT_EQ(team::read_kept_ends().size(), 2u);

    start_server();
    // The first call that finds the server back writes them before it reads.
    EXPECT_TRUE(store.list_running_sessions().empty());
    const db::Session written = *store.get_session(timed);
    EXPECT_EQ(written.ended, end.text());
    EXPECT_EQ(written.ended_offset, end.offset_minutes());
    EXPECT_EQ(written.note, "Drucker");
    EXPECT_EQ(written.minutes, 10);
    EXPECT_EQ(store.get_session(by_id)->note, "Netzwerk");
    EXPECT_FALSE(std::filesystem::exists(team::kept_ends_path()));

    // The same end once more (the file could not be emptied after the writing): the session,
    // edited since, stays as it is.
    store.update_session_note(timed, "Drucker und Scanner");
    team::keep_end({store.technician() + "@" + owner.server_name() + "/" +
                        owner.exec("SELECT current_database() AS name").text(0, "name"),
                    timed, started, end.text(), end.offset_minutes(), "Drucker"});
    store.write_kept_ends();
    EXPECT_EQ(store.get_session(timed)->note, "Drucker und Scanner");
    EXPECT_TRUE(team::read_kept_ends().empty());
}

} // namespace
