// `wartorium --import FILE` in team mode: the rows go to the team's server, and a server that
// cannot be reached fails the import with its German message, leaving the local file alone.
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/importing/command_line.h"
#include "core/settings.h"
#include "core/store/data_store.h"
#include "core/store/local_store.h"
#include "core/team/connection.h"
#include "core/team/server.h"
#include "support/team_database.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

class TeamCommandLineImportTest : public ::testing::Test {
protected:
    void SetUp() override { WARTORIUM_NEED_TEAM_SERVER(); }
    void TearDown() override {
        store::use(std::make_unique<store::LocalStore>());
        team::store_server(settings::store(), std::nullopt);
    }

    testing_support::TempDataDir data;
};

TEST_F(TeamCommandLineImportTest, TheRowsGoToTheServerAndAnAbsentServerFailsTheImport) {
    const std::filesystem::path file = data.root() / "kunden.csv";
    testing_support::write_file(file, "Firma;Name;AnyDesk-ID\r\nAare AG;Anna;123 456 789\r\n");
    testing_support::TeamDatabase database;
    team::store_server(settings::store(), database.server());

    std::ostringstream out;
    EXPECT_EQ(importing::run_command(file, out), 0) << out.str();
    EXPECT_TRUE(out.str().starts_with("Import in die Team-Datenbank")) << out.str();
    team::Connection server(database.server());
    const team::Result rows =
        server.exec("SELECT cu.name, co.type, co.address FROM customers cu JOIN connections co "
                    "ON co.customer_id = cu.id");
    ASSERT_EQ(rows.rows(), 1);
    EXPECT_EQ(rows.text(0, "name"), "Anna");
    EXPECT_EQ(rows.text(0, "type"), "anydesk");
    store::use(std::make_unique<store::LocalStore>());
    EXPECT_EQ(db::count_customers(), 0);

    // Nothing listens on port 1 of the loopback address.
    team::Server away;
    away.host = "127.0.0.1";
    away.port = 1;
    team::store_server(settings::store(), away);
    std::ostringstream failed;
    EXPECT_EQ(importing::run_command(file, failed), 1);
    EXPECT_TRUE(failed.str().starts_with(
        "Import fehlgeschlagen: Der Team-Server 127.0.0.1:1 ist nicht erreichbar"))
        << failed.str();
    EXPECT_EQ(db::count_customers(), 0);
}

} // namespace
