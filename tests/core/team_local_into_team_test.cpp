// The local file taken into a team that holds another technician's data already: new ids with
// the links between the rows kept, sessions for the technician who moves them, nothing twice,
// nothing at all when a row fails or an invoice number is the team's already.
#include "core/billing_settings.h"
#include "core/crypto/team_key.h"
#include "core/db/database.h"
#include "core/invoice_settings.h"
#include "core/store/local_store.h"
#include "core/team/connection.h"
#include "core/team/local_into_team.h"
#include "core/team/team_store.h"
#include "core/vault.h"
#include "platform/platform.h"
#include "support/db_data.h"
#include "support/team_database.h"
#include "support/temp_data_dir.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

namespace {

using testing_support::connection_to;
using testing_support::customer_named;
using testing_support::set_env;

const std::string PASSPHRASE = "Passphrase des Teams";
// Argon2id's smallest work: the tests seal, they do not measure.
constexpr team_key::Limits QUICK = {1, 8192};

time_stamp::Stamp at(const std::string& text) {
    return *time_stamp::Stamp::read(text, 60);
}

// The credential entries of the local schema, made here while this file's schema lacks them.
void give_local_credentials(SQLite::Database& local) {
    local.exec("CREATE TABLE IF NOT EXISTS credentials (id INTEGER PRIMARY KEY AUTOINCREMENT, "
               "customer_id INTEGER REFERENCES customers(id) ON DELETE CASCADE, name TEXT NOT "
               "NULL, username TEXT DEFAULT '', password_enc TEXT DEFAULT '')");
    if (local
            .execAndGet("SELECT count(*) FROM pragma_table_info('connections') "
                        "WHERE name = 'credential_id'")
            .getInt() == 0) {
        local.exec("ALTER TABLE connections ADD COLUMN credential_id INTEGER REFERENCES "
                   "credentials(id) ON DELETE SET NULL");
    }
}

class LocalIntoTeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        WARTORIUM_NEED_TEAM_SERVER();
        set_env("XDG_CONFIG_HOME", platform::path_to_utf8(data.root() / "config"));
        db::init();
        database = std::make_unique<testing_support::TeamDatabase>();
        owner = std::make_unique<team::Connection>(database->server());
        anna_role = database->add_technician("anna", team::Access::change);
        mara_role = database->add_technician("mara", team::Access::change);
        auto maras = std::make_unique<team::TeamStore>(database->server(mara_role));
        maras->create_vault(PASSPHRASE, QUICK);
        mara = std::move(maras);
        anna = std::make_unique<team::TeamStore>(database->server(anna_role));
        anna->unlock(PASSPHRASE);
        invoicing.vat_rate = 810;
        // Mara's customers come first: the moved ones get other ids than in the file.
        for (const char* name : {"Mara Eins", "Mara Zwei", "Mara Drei"}) {
            mara_customer = mara->save_customer(customer_named(name));
        }
        mara->save_connection(mara_customer, connection_to("vnc", "10.1.1.1", "Maras"));
        mara->record_session(mara_customer, "vnc", at("2026-03-02T08:00:00"),
                             at("2026-03-02T09:00:00"), "Mara");
    }

    void TearDown() override { set_env("XDG_CONFIG_HOME", std::nullopt); }

    team::MovedIntoTeam move() {
        SQLite::Database file = db::open_connection();
        return anna->move_local_into_team(file);
    }

    std::int64_t team_count(const std::string& table) {
        return owner->exec("SELECT count(*) AS n FROM " + table).integer(0, "n");
    }

    testing_support::TempDataDir data;
    std::unique_ptr<testing_support::TeamDatabase> database;
    std::unique_ptr<team::Connection> owner;
    std::string anna_role;
    std::string mara_role;
    std::unique_ptr<store::DataStore> mara;
    std::unique_ptr<team::TeamStore> anna;
    db::Id mara_customer = 0;
    store::LocalStore local_store;
    store::DataStore& local = local_store;
    billing::Settings billing;
    billing::InvoiceSettings invoicing;
};

TEST_F(LocalIntoTeamTest, RowsGetNewIdsTheirLinksAndThisTechnician) {
    local.delete_customer(local.save_customer(customer_named("Gone")));
    const db::Id praxis = local.save_customer(customer_named("Praxis O'Brien; DROP TABLE x"));
    local.set_hourly_rate(praxis, 120'00);
    db::ConnectionData rdp = connection_to("rdp", "srv01", "Büro");
    rdp.password_enc = vault::encrypt("Geheim-1", false);
    const db::Id connection = local.save_connection(praxis, rdp);
    const db::Id running = local.start_session(praxis, connection, "rdp");
    const db::Id billed = local.record_session(praxis, "rdp", at("2026-03-03T10:00:00"),
                                               at("2026-03-03T11:00:00"), "Server neu");
    const db::Invoice invoice = local.create_invoice(praxis, "2026-03-01", "2026-03-31", {billed},
                                                     billing, invoicing, "2026-03-10", {});
    local.save_hour_block(praxis, {600, "2026-01-01", std::nullopt, 1000'00}, std::nullopt);
    local.start_quick_session("anydesk", "123 456 789");
    {
        SQLite::Database file = db::open_connection();
        give_local_credentials(file);
        file.exec("INSERT INTO credentials (customer_id, name, username, password_enc) VALUES (" +
                  std::to_string(praxis) + ", 'Domäne', 'admin', '" +
                  vault::encrypt("Geheim-2", true) + "')");
        file.exec("UPDATE connections SET credential_id = last_insert_rowid()");
    }

    const team::MovedIntoTeam moved = move();
    EXPECT_EQ(moved.copied.customers, 1);
    EXPECT_EQ(moved.copied.credentials, 1);
    EXPECT_EQ(moved.copied.connections, 1);
    EXPECT_EQ(moved.copied.invoices, 1);
    EXPECT_EQ(moved.copied.sessions, 3);
    EXPECT_EQ(moved.copied.hour_blocks, 1);
    EXPECT_EQ(moved.already.total(), 0);
    EXPECT_EQ(team::moved_text(moved), "1 Kunde, 1 Verbindung, 1 Zugangsdaten, 3 Sitzungen, "
                                       "1 Rechnung, 1 Kontingent übernommen");

    const team::Result row = owner->exec(
        "SELECT cu.id, cu.hourly_rate, co.id AS connection, co.label, cr.name AS credential, "
        "i.number, i.customer_id = cu.id AS invoice_linked, "
        "(SELECT count(*) FROM sessions s WHERE s.customer_id = cu.id AND s.technician = $1 "
        " AND s.connection_id = co.id AND s.ended IS NULL) AS running, "
        "(SELECT count(*) FROM sessions s WHERE s.invoice_id = i.id AND s.technician = $1 "
        " AND s.note = 'Server neu') AS billed, "
        "(SELECT count(*) FROM hour_blocks h WHERE h.customer_id = cu.id) AS blocks "
        "FROM customers cu JOIN connections co ON co.customer_id = cu.id "
        "JOIN credentials cr ON cr.id = co.credential_id AND cr.customer_id = cu.id "
        "JOIN invoices i ON i.customer_id = cu.id WHERE cu.name = 'Praxis O''Brien; DROP TABLE x'",
        {anna_role});
    ASSERT_EQ(row.rows(), 1);
    EXPECT_NE(row.integer(0, "id"), praxis);
    EXPECT_NE(row.integer(0, "connection"), connection);
    EXPECT_EQ(row.integer(0, "hourly_rate"), 120'00);
    EXPECT_EQ(row.text(0, "label"), "Büro");
    EXPECT_EQ(row.text(0, "credential"), "Domäne");
    EXPECT_EQ(row.text(0, "number"), invoice.number);
    EXPECT_TRUE(row.boolean(0, "invoice_linked"));
    EXPECT_EQ(row.integer(0, "running"), 1) << running;
    EXPECT_EQ(row.integer(0, "billed"), 1);
    EXPECT_EQ(row.integer(0, "blocks"), 1);
    EXPECT_EQ(owner
                  ->exec("SELECT technician FROM sessions WHERE quick_address = '123 456 789' "
                         "AND customer_id IS NULL")
                  .text(0, "technician"),
              anna_role);
    // The passwords open in the team to what was stored locally.
    const db::Connection in_team = *mara->get_connection(row.integer(0, "connection"));
    EXPECT_TRUE(team_key::is_team_token(in_team.password_enc));
    EXPECT_EQ(mara->open_password(in_team), "Geheim-1");
    const db::Credential entry = *mara->get_credential(*in_team.credential_id);
    EXPECT_TRUE(team_key::is_team_token(entry.password_enc));
    EXPECT_EQ(mara->open_password(entry), "Geheim-2");
    // Mara's rows are as they were.
    EXPECT_EQ(mara->get_customer(mara_customer)->name, "Mara Drei");
    EXPECT_EQ(owner->exec("SELECT technician FROM sessions WHERE note = 'Mara'").text(0, 0),
              mara_role);
    EXPECT_EQ(team_count("customers"), 4);
}

TEST_F(LocalIntoTeamTest, ASecondRunTakesOnlyWhatIsNewAndLinksItToWhatWasMoved) {
    const db::Id praxis = local.save_customer(customer_named("Praxis"));
    const db::Id connection = local.save_connection(praxis, connection_to("rdp", "srv01"));
    local.record_session(praxis, "rdp", at("2026-03-03T10:00:00"), at("2026-03-03T11:00:00"),
                         "Erste");
    move();
    const team::MovedIntoTeam again = move();
    EXPECT_EQ(again.copied.total(), 0);
    EXPECT_EQ(again.already.customers, 1);
    EXPECT_EQ(again.already.connections, 1);
    EXPECT_EQ(again.already.sessions, 1);
    EXPECT_EQ(team::moved_text(again),
              "Nichts Neues übernommen; 1 Kunde, 1 Verbindung, 1 Sitzung waren schon im Team");
    EXPECT_EQ(team_count("customers"), 4);
    EXPECT_EQ(team_count("sessions"), 2);

    local.save_customer(customer_named("Neu"));
    local.start_session(praxis, connection, "rdp");
    const team::MovedIntoTeam third = move();
    EXPECT_EQ(third.copied.customers, 1);
    EXPECT_EQ(third.copied.sessions, 1);
    EXPECT_EQ(third.copied.connections, 0);
    EXPECT_EQ(team::moved_text(third), "1 Kunde, 1 Sitzung übernommen; 1 Kunde, 1 Verbindung, "
                                       "1 Sitzung waren schon im Team");
    const team::Result praxis_sessions = owner->exec(
        "SELECT count(*) AS n, count(*) FILTER (WHERE s.ended IS NULL AND co.customer_id = cu.id) "
        "AS running FROM sessions s JOIN customers cu ON cu.id = s.customer_id "
        "LEFT JOIN connections co ON co.id = s.connection_id WHERE cu.name = 'Praxis'");
    EXPECT_EQ(praxis_sessions.integer(0, "n"), 2);
    EXPECT_EQ(praxis_sessions.integer(0, "running"), 1);

    // A row the team deleted since is taken again.
    owner->exec("DELETE FROM customers WHERE name = 'Neu'");
    EXPECT_EQ(move().copied.customers, 1);
    EXPECT_EQ(team_count("customers"), 5);
}

TEST_F(LocalIntoTeamTest, MoreSessionsThanOneStatementTakesArriveEachOnce) {
    const db::Id praxis = local.save_customer(customer_named("Praxis"));
    constexpr int MANY = 12'000;
    {
        SQLite::Database file = db::open_connection();
        file.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  std::to_string(MANY) +
                  ") INSERT INTO sessions (customer_id, conn_type, started, ended, note) "
                  "SELECT " +
                  std::to_string(praxis) +
                  ", 'rdp', '2026-03-03T10:00:00', '2026-03-03T11:00:00', 'Nr. ' || i FROM n");
    }
    EXPECT_EQ(move().copied.sessions, MANY);
    const team::Result sessions = owner->exec(
        "SELECT count(*) AS n, count(DISTINCT s.note) AS notes, count(DISTINCT s.id) AS ids "
        "FROM sessions s JOIN customers cu ON cu.id = s.customer_id WHERE cu.name = 'Praxis' "
        "AND s.technician = $1",
        {anna_role});
    EXPECT_EQ(sessions.integer(0, "n"), MANY);
    EXPECT_EQ(sessions.integer(0, "notes"), MANY);
    EXPECT_EQ(sessions.integer(0, "ids"), MANY);
    EXPECT_EQ(move().already.sessions, MANY);
    EXPECT_EQ(team_count("sessions"), MANY + 1);
}

TEST_F(LocalIntoTeamTest, AFailureOnTheLastTableLeavesTheTeamAsItWas) {
    const db::Id praxis = local.save_customer(customer_named("Praxis"));
    local.save_connection(praxis, connection_to("rdp", "srv01"));
    local.record_session(praxis, "rdp", at("2026-03-03T10:00:00"), at("2026-03-03T11:00:00"), "");
    local.save_hour_block(praxis, {600, "2026-01-01", std::nullopt, 1000'00}, std::nullopt);
    {
        // A damaged value the server does not take, in the last table moved.
        SQLite::Database file = db::open_connection();
        file.exec("UPDATE hour_blocks SET minutes = 'viel'");
    }
    EXPECT_THROW(move(), team::TeamError);
    EXPECT_EQ(team_count("customers"), 3);
    EXPECT_EQ(team_count("connections"), 1);
    EXPECT_EQ(team_count("sessions"), 1);
    EXPECT_EQ(team_count("moved_rows"), 0);

    {
        SQLite::Database file = db::open_connection();
        file.exec("UPDATE hour_blocks SET minutes = 600");
    }
    const team::MovedIntoTeam moved = move();
    EXPECT_EQ(moved.copied.customers, 1);
    EXPECT_EQ(moved.copied.hour_blocks, 1);
    EXPECT_EQ(moved.already.total(), 0);
}

TEST_F(LocalIntoTeamTest, AnInvoiceNumberTheTeamGaveIsRefusedAndNothingMoves) {
    mara->set_hourly_rate(mara_customer, 100'00);
    const db::Id mara_billed = mara->record_session(mara_customer, "vnc", at("2026-03-04T08:00:00"),
                                                    at("2026-03-04T09:00:00"), "");
    const std::string number =
        mara->create_invoice(mara_customer, "2026-03-01", "2026-03-31", {mara_billed}, billing,
                             invoicing, "2026-03-10", {})
            .number;
    const db::Id praxis = local.save_customer(customer_named("Praxis"));
    local.set_hourly_rate(praxis, 100'00);
    const db::Id billed = local.record_session(praxis, "rdp", at("2026-03-03T10:00:00"),
                                               at("2026-03-03T11:00:00"), "");
    ASSERT_EQ(local
                  .create_invoice(praxis, "2026-03-01", "2026-03-31", {billed}, billing, invoicing,
                                  "2026-03-10", {})
                  .number,
              number);
    try {
        move();
        FAIL() << "moved an invoice number twice";
    } catch (const team::TeamError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("Die Rechnung " + number + " hat eine Nummer, die das Team auf "),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("Es wurde nichts übernommen."), std::string::npos) << text;
    }
    EXPECT_EQ(team_count("customers"), 3);
    EXPECT_EQ(team_count("invoices"), 1);
    EXPECT_EQ(team_count("moved_rows"), 0);
}

} // namespace
