// The team's data saved as a new local file: every row there, the passwords sealed again for
// this PC's account, one that cannot be opened left out and counted, and a failure that leaves
// the chosen file as it was.
#include "core/db/credentials.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/sessions.h"
#include "core/team/connection.h"
#include "core/team/team_into_local.h"
#include "core/team/team_store.h"
#include "core/vault.h"
#include "platform/platform.h"
#include "support/db_data.h"
#include "support/team_database.h"
#include "support/temp_data_dir.h"

#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using testing_support::connection_to;
using testing_support::customer_named;
using testing_support::set_env;

time_stamp::Stamp at(const std::string& text) {
    return *time_stamp::Stamp::read(text, 60);
}

std::string bytes_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class TeamIntoLocalTest : public ::testing::Test {
protected:
    void SetUp() override {
        WARTORIUM_NEED_TEAM_SERVER();
        set_env("XDG_CONFIG_HOME", platform::path_to_utf8(data.root() / "config"));
        db::init();
        database = std::make_unique<testing_support::TeamDatabase>();
        owner = std::make_unique<team::Connection>(database->server());
        anna_role = database->add_technician("anna", team::Access::change);
        mara_role = database->add_technician("mara", team::Access::change);
        anna_store = std::make_unique<team::TeamStore>(database->server(anna_role));
        // Argon2id's smallest work: the tests seal, they do not measure.
        anna_store->create_vault("Passphrase des Teams", {1, 8192});
        store::DataStore& anna = *anna_store;
        team::TeamStore mara(database->server(mara_role));
        praxis = anna.save_customer(customer_named("Praxis Süd"));
        db::ConnectionData rdp = connection_to("rdp", "srv01", "Büro");
        rdp.password_enc = vault::encrypt("Geheim-1", false);
        with_password = anna.save_connection(praxis, rdp);
        anna.save_connection(praxis, connection_to("vnc", "srv02"));
        db::CredentialData entry;
        entry.name = "Admin Praxis";
        entry.customer_id = praxis;
        entry.password_enc = vault::encrypt("Geheim-3", true);
        credential = anna.save_credential(entry);
        anna.record_session(praxis, "rdp", at("2026-03-03T10:00:00"), at("2026-03-03T11:00:00"),
                            "Anna");
        const db::Id maras = mara.save_customer(customer_named("Maras Kunde"), std::nullopt);
        mara.record_session(maras, "vnc", at("2026-03-04T10:00:00"), at("2026-03-04T10:30:00"),
                            "Mara");
    }

    void TearDown() override { set_env("XDG_CONFIG_HOME", std::nullopt); }

    testing_support::TempDataDir data;
    std::unique_ptr<testing_support::TeamDatabase> database;
    std::unique_ptr<team::Connection> owner;
    std::string anna_role;
    std::string mara_role;
    std::unique_ptr<team::TeamStore> anna_store;
    db::Id praxis = 0;
    db::Id with_password = 0;
    db::Id credential = 0;
};

TEST_F(TeamIntoLocalTest, EveryRowLandsInTheFileWithItsPasswordSealedForThisPc) {
    const std::filesystem::path file = data.root() / "Team Kopie.db";
    const team::SavedLocally saved = team::save_team_locally(*anna_store, file);
    EXPECT_EQ(saved.saved.customers, 2);
    EXPECT_EQ(saved.saved.connections, 2);
    EXPECT_EQ(saved.saved.credentials, 1);
    EXPECT_EQ(saved.saved.sessions, 2);
    EXPECT_EQ(saved.passwords_left_out, 0);
    EXPECT_EQ(team::saved_text(saved, file),
              "Team-Daten gespeichert in " + platform::path_to_utf8(file) +
                  ": 2 Kunden, 2 Verbindungen, 1 Zugangsdaten, 2 Sitzungen");

    const db::ReadingFile reading(file);
    std::vector<std::string> names;
    for (const db::Customer& customer : db::list_customers()) {
        names.push_back(customer.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Maras Kunde", "Praxis Süd"}));
    const std::optional<db::Connection> connection = db::get_connection(with_password);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->label, "Büro");
    EXPECT_EQ(vault::decrypt(connection->password_enc), "Geheim-1");
    const std::optional<db::Credential> entry = db::get_credential(credential);
    ASSERT_TRUE(entry);
    EXPECT_EQ(vault::decrypt(entry->password_enc), "Geheim-3");
    // Sealed anew here, not the team's value copied.
    EXPECT_NE(connection->password_enc,
              owner->exec("SELECT password_enc FROM connections WHERE id = $1", {with_password})
                  .text(0, 0));
    std::vector<std::string> notes;
    for (const db::Session& session : db::list_sessions("2026-03-01", "2026-03-31")) {
        notes.push_back(session.note);
        EXPECT_EQ(session.technician, "");
    }
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<std::string>{"Anna", "Mara"}));
}

TEST_F(TeamIntoLocalTest, APasswordThatCannotBeOpenedHereIsLeftOutAndCounted) {
    // Sealed for another account: no key of this PC opens it.
    owner->exec("UPDATE connections SET password_enc = 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA' "
                "WHERE id = $1",
                {with_password});
    const std::filesystem::path file = data.root() / "kopie.db";
    const team::SavedLocally saved = team::save_team_locally(*anna_store, file);
    EXPECT_EQ(saved.passwords_left_out, 1);
    EXPECT_NE(team::saved_text(saved, file)
                  .find("; 1 Passwort ließ sich hier nicht öffnen und fehlt in der Datei"),
              std::string::npos);
    const db::ReadingFile reading(file);
    const std::optional<db::Connection> connection = db::get_connection(with_password);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->address, "srv01");
    EXPECT_EQ(connection->password_enc, "");
}

TEST_F(TeamIntoLocalTest, AFailureLeavesTheChosenFileAsItWas) {
    const std::filesystem::path file = data.root() / "alt.db";
    { std::ofstream(file, std::ios::binary) << "alte Datei"; }
    owner->exec("REVOKE SELECT ON hour_blocks FROM wartorium_team");
    EXPECT_THROW(team::save_team_locally(*anna_store, file), team::TeamError);
    EXPECT_EQ(bytes_of(file), "alte Datei");
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(data.root())) {
        left.push_back(entry.path().filename());
    }
    EXPECT_EQ(std::count(left.begin(), left.end(), std::filesystem::path("alt.db.tmp")), 0);
}

} // namespace
