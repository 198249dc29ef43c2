#include "core/db/backup.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/hour_blocks.h"
#include "core/db/sessions.h"
#include "core/paths.h"
#include "core/time_stamp.h"
#include "platform/platform.h"
#include "support/both_stores.h"
#include "support/db_data.h"
#include "support/store_rows.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using db::Id;
using testing_support::customer_named;

db::HourBlockData data(std::int64_t minutes, std::string start,
                       std::optional<std::string> end = std::nullopt,
                       std::int64_t price_cents = 1200'00) {
    db::HourBlockData made;
    made.minutes = minutes;
    made.start = std::move(start);
    made.end = std::move(end);
    made.price_cents = price_cents;
    return made;
}

class HourBlocksTest : public testing_support::BothStores {
protected:
    void SetUp() override {
        BothStores::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        rows = std::make_unique<testing_support::StoreRows>(team_database());
    }

    std::unique_ptr<testing_support::StoreRows> rows;
};

class HourBlockStoreTest : public ::testing::Test {
protected:
    void SetUp() override { db::init(); }

    testing_support::TempDataDir data_dir;
};

TEST_P(HourBlocksTest, BlocksAreSavedListedOldestFirstChangedAndDeleted) {
    const Id anna = rows->add_customer("Anna");
    const Id beat = rows->add_customer("Beat");
    const Id later =
        store().save_hour_block(anna, data(600, "2026-03-01", "2026-12-31", 1100'00), std::nullopt);
    const Id sooner = store().save_hour_block(anna, data(300, "2026-01-01"), std::nullopt);
    store().save_hour_block(beat, data(60, "2025-01-01"), std::nullopt);

    std::vector<db::HourBlock> blocks = store().list_hour_blocks(anna);
    ASSERT_EQ(blocks.size(), 2U);
    EXPECT_EQ(blocks[0].id, sooner);
    EXPECT_EQ(blocks[0].end, std::nullopt);
    EXPECT_EQ(blocks[1].id, later);
    EXPECT_EQ(blocks[1].customer_id, anna);
    EXPECT_EQ(blocks[1].minutes, 600);
    EXPECT_EQ(blocks[1].start, "2026-03-01");
    EXPECT_EQ(blocks[1].end, "2026-12-31");
    EXPECT_EQ(blocks[1].price_cents, 1100'00);
    EXPECT_EQ(blocks[1].created.size(), 19U);

    EXPECT_EQ(store().save_hour_block(anna, data(450, "2025-12-01"), later), later);
    blocks = store().list_hour_blocks(anna);
    ASSERT_EQ(blocks.size(), 2U);
    EXPECT_EQ(blocks[0].id, later);
    EXPECT_EQ(blocks[0].minutes, 450);
    EXPECT_EQ(blocks[0].end, std::nullopt);

    store().delete_hour_block(later);
    blocks = store().list_hour_blocks(anna);
    ASSERT_EQ(blocks.size(), 1U);
    EXPECT_EQ(blocks[0].id, sooner);
    EXPECT_EQ(store().list_hour_blocks(beat).size(), 1U);
}

TEST_P(HourBlocksTest, AnUnusableBlockIsRefusedWithAReasonAndWritesNothing) {
    const Id anna = rows->add_customer("Anna");
    const Id kept = store().save_hour_block(anna, data(60, "2026-01-01"), std::nullopt);
    const std::pair<const char*, db::HourBlockData> refused[] = {
        {"no time", data(0, "2026-01-01")},
        {"no day", data(60, "2026-02-30")},
        {"an end that is no day", data(60, "2026-01-01", "31.12.2026")},
        {"an end before the start", data(60, "2026-02-01", "2026-01-31")},
        {"a price below zero", data(60, "2026-01-01", std::nullopt, -1)},
    };
    for (const auto& [what, given] : refused) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(db::hour_block_problem(given));
        EXPECT_THROW(store().save_hour_block(anna, given, std::nullopt), db::HourBlockRefused);
        EXPECT_THROW(store().save_hour_block(anna, given, kept), db::HourBlockRefused);
    }
    const std::vector<db::HourBlock> blocks = store().list_hour_blocks(anna);
    ASSERT_EQ(blocks.size(), 1U);
    EXPECT_EQ(blocks[0].minutes, 60);
    EXPECT_EQ(db::hour_block_problem(data(60, "2026-01-01", "2026-01-01", 0)), std::nullopt);
}

TEST_F(HourBlockStoreTest, DeletingACustomerDeletesItsBlocks) {
    const Id anna = db::save_customer(customer_named("Anna"));
    const Id beat = db::save_customer(customer_named("Beat"));
    db::save_hour_block(anna, data(60, "2026-01-01"));
    db::save_hour_block(beat, data(60, "2026-01-01"));

    db::delete_customer(anna);

    SQLite::Database database = db::open_connection();
    EXPECT_EQ(database.execAndGet("SELECT COUNT(*) FROM hour_blocks").getInt(), 1);
    EXPECT_EQ(db::list_hour_blocks(beat).size(), 1U);
}

TEST_P(HourBlocksTest, TheHistoryHoldsTheSessionsSinceTheFirstBlockStarts) {
    const Id anna = rows->add_customer("Anna");
    const Id beat = rows->add_customer("Beat");
    const auto worked = [this](Id cid, const char* start, const char* end) {
        return rows->add_session(cid, start, end);
    };
    worked(anna, "2025-12-31T23:50:00", "2026-01-01T00:20:00");
    const Id first_day = worked(anna, "2026-01-01T08:00:00", "2026-01-01T09:00:00");
    const Id later = worked(anna, "2026-03-01T08:00:00", "2026-03-01T09:00:00");
    worked(beat, "2026-02-01T08:00:00", "2026-02-01T09:00:00");
    store().save_hour_block(anna, data(600, "2026-02-01"), std::nullopt);
    store().save_hour_block(anna, data(600, "2026-01-01"), std::nullopt);

    const db::BlockHistory history = store().block_history(anna);
    ASSERT_EQ(history.blocks.size(), 2U);
    ASSERT_EQ(history.sessions.size(), 2U);
    EXPECT_EQ(history.sessions[0].id, later);
    EXPECT_EQ(history.sessions[1].id, first_day);
    EXPECT_EQ(history.sessions[1].seconds, 3600);

    store().delete_hour_block(history.blocks[0].id);
    store().delete_hour_block(history.blocks[1].id);
    EXPECT_TRUE(store().block_history(anna).sessions.empty());
}

// A database as the version before hour blocks left it.
void write_database_without_blocks(const std::filesystem::path& file) {
    SQLite::Database old(platform::path_to_utf8(file),
                         SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db::create_schema(old);
    old.exec("DROP TABLE hour_blocks");
    old.exec("INSERT INTO customers (id, name, created, updated) VALUES (7, 'Hans', "
             "'2024-01-02T08:00:00', '2024-01-02T08:00:00')");
}

TEST_F(HourBlockStoreTest, AnOlderDatabaseAndARestoredOlderBackupTakeBlocks) {
    std::filesystem::remove(paths::db_path());
    write_database_without_blocks(paths::db_path());
    db::init();
    db::save_hour_block(7, data(60, "2026-01-01"));
    EXPECT_EQ(db::list_hour_blocks(7).size(), 1U);

    const std::filesystem::path older = data_dir.root() / "alt.db";
    write_database_without_blocks(older);
    db::restore(older);
    EXPECT_TRUE(db::list_hour_blocks(7).empty());
    db::save_hour_block(7, data(120, "2026-01-01"));

    // A backup with blocks brings them back.
    const std::filesystem::path with_blocks = db::backup_now();
    db::delete_customer(7);
    db::restore(with_blocks);
    const std::vector<db::HourBlock> restored = db::list_hour_blocks(7);
    ASSERT_EQ(restored.size(), 1U);
    EXPECT_EQ(restored[0].minutes, 120);
}

WARTORIUM_ON_BOTH_STORES(HourBlocksTest);

} // namespace
