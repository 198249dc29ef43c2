#include "core/db/backup.h"
#include "core/db/csv.h"
#include "core/db/csv_format.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/full_export.h"
#include "core/db/hour_blocks.h"
#include "core/db/import_store.h"
#include "core/db/invoices.h"
#include "core/db/sessions.h"
#include "core/paths.h"
#include "core/team/connection.h"
#include "core/team/snapshot.h"
#include "core/team/snapshot_store.h"
#include "core/team/team_stand.h"
#include "core/team/team_store.h"
#include "platform/platform.h"
#include "support/db_data.h"
#include "support/db_lines.h"
#include "support/team_database.h"
#include "support/temp_data_dir.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using testing_support::connection_to;
using testing_support::read_file;
using testing_support::TeamDatabase;
using testing_support::TempDataDir;
using testing_support::write_file;

namespace {

// Rows of every table, with the ids, NULLs, texts of many lines and odd characters a copy may
// lose; the same SQL for SQLite and PostgreSQL.
const std::vector<std::string> ROWS = {
    "INSERT INTO customers (id, name, company, phone, email, tags, notes, favorite, created, "
    "updated, hourly_rate, street, postal_code, town, country) VALUES "
    "(1, 'Zürcher Treuhand', 'ZT AG', '044 123', 'zt@example.ch', 'treuhand, vip', "
    "'Notiz; mit Semikolon', 1, '2026-01-05T08:00:00', '2026-02-01T09:30:00', 15000, "
    "'Bahnhofstr. 1', '8001', 'Zürich', 'CH'), "
    "(2, 'ärztehaus', '', '', '', NULL, 'Zeile 1\nZeile 2', 0, '2026-01-06T08:00:00', "
    "'2026-01-06T08:00:00', NULL, '', '', '', ''), "
    "(4, 'Bauer', 'Bauer & Söhne \"GmbH\"', '', 'b@example.ch', 'handwerk', '', 0, "
    "'2026-01-07T08:00:00', '2026-01-07T08:00:00', 0, '', '', '', '')",
    "INSERT INTO connections (id, customer_id, type, address, label, username, password_enc) "
    "VALUES (1, 1, 'rdp', '10.0.0.5', 'Server', 'admin', 'sealed'), "
    "(2, 1, 'anydesk', '123 456 789', '', '', ''), "
    "(5, 4, 'ssh', 'host.example', 'Linux', 'root', '')",
    "INSERT INTO invoices (id, number, year, sequence, customer_id, created, due, range_from, "
    "range_to, net_cents, vat_rate, vat_cents, rounding_cents, total_cents, currency, state, "
    "paid_at, cancelled_at, snapshot) VALUES (1, '2026-0001', 2026, 1, 1, '2026-02-01', "
    "'2026-03-03', '2026-01-01', '2026-01-31', 30000, 810, 2430, 0, 32430, 'CHF', 'bezahlt', "
    "'2026-02-10', NULL, '{\"rate\":15000}')",
    "INSERT INTO sessions (id, customer_id, connection_id, conn_type, started, ended, note, "
    "invoiced_at, started_offset, ended_offset, quick_address, invoice_id) VALUES "
    "(1, 1, 1, 'rdp', '2026-01-10T09:00:00', '2026-01-10T11:00:00', 'Update', "
    "'2026-02-01T10:00:00', 60, 60, NULL, 1), "
    "(2, 4, 5, 'ssh', '2026-01-12T14:00:00', '2026-01-12T14:20:30', '', NULL, 60, 60, NULL, "
    "NULL), "
    "(3, NULL, NULL, 'anydesk', '2026-01-13T08:00:00', '2026-01-13T08:05:00', 'Schnell', "
    "NULL, 60, 60, '987 654 321', NULL), "
    "(7, 2, NULL, 'rdp', '2026-01-14T10:00:00', NULL, '', NULL, 60, NULL, NULL, NULL)",
    "INSERT INTO hour_blocks (id, customer_id, minutes, start_day, end_day, price_cents, "
    "created) VALUES (1, 4, 600, '2026-01-01', NULL, 100000, '2026-01-01T08:00:00')",
};

void fill_local(SQLite::Database& database) {
    for (const std::string& statement : ROWS) {
        database.exec(statement);
    }
}

void fill_team(team::Connection& connection) {
    for (const std::string& statement : ROWS) {
        connection.exec(statement);
    }
    // Rows inserted later take ids after the given ones, as in SQLite.
    for (const char* table : {"customers", "connections", "invoices", "sessions", "hour_blocks"}) {
        connection.exec(std::string("SELECT setval(pg_get_serial_sequence('") + table +
                        "', 'id'), (SELECT max(id) FROM " + table + "))");
    }
}

// Every row of every table of a local database file, each value with its storage class.
std::vector<std::string> table_rows(const std::filesystem::path& file) {
    SQLite::Database database = db::open_database(file, SQLite::OPEN_READONLY);
    std::vector<std::string> lines;
    for (const char* table :
         {"customers", "connections", "invoices", "sessions", "hour_blocks", "sqlite_sequence"}) {
        SQLite::Statement rows(database, std::string("SELECT * FROM ") + table + " ORDER BY 1");
        while (rows.executeStep()) {
            std::string line = table;
            for (int column = 0; column < rows.getColumnCount(); ++column) {
                const SQLite::Column value = rows.getColumn(column);
                line += value.isNull()      ? "|NULL"
                        : value.isInteger() ? "|" + value.getString()
                                            : "|'" + value.getString() + "'";
            }
            lines.push_back(line);
        }
    }
    return lines;
}

// The team's customers and connections as customer_lines shows the local ones.
std::vector<std::string> team_lines(team::Connection& connection) {
    const team::TemporarySnapshot snapshot(connection);
    const db::ReadingFile reading(snapshot.file());
    return testing_support::customer_lines();
}

class TeamSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        WARTORIUM_NEED_TEAM_SERVER();
        data = std::make_unique<TempDataDir>();
        database = std::make_unique<TeamDatabase>();
        team_store = std::make_unique<team::TeamStore>(database->server());
        owner = std::make_unique<team::Connection>(database->server());
        db::init();
    }

    // The same rows in the team database and in the local live database.
    void fill_both() {
        fill_team(*owner);
        SQLite::Database live = db::open_connection();
        fill_local(live);
    }

    std::filesystem::path in_data(const std::string& name) const {
        return data->data_dir() / platform::path_from_utf8(name);
    }

    // Whether both stores hold the same customers and connections, every field and password
    // included.
    void expect_same_address_books() {
        EXPECT_EQ(team_lines(*owner), testing_support::customer_lines());
        db::export_all(in_data("local.csv"));
        team_store->export_all(in_data("team.csv"));
        EXPECT_EQ(read_file(in_data("team.csv")), read_file(in_data("local.csv")));
    }

    std::unique_ptr<TempDataDir> data;
    std::unique_ptr<TeamDatabase> database;
    std::unique_ptr<team::TeamStore> team_store;
    std::unique_ptr<team::Connection> owner;
};

TEST_F(TeamSnapshotTest, RestoresAsTheLocalDataOfTheSameRowsAndIds) {
    fill_team(*owner);
    const std::filesystem::path snapshot = in_data("snapshot.db");
    team::write_snapshot(*owner, snapshot);
    EXPECT_FALSE(std::filesystem::exists(snapshot.string() + ".tmp"));

    const std::filesystem::path reference = in_data("reference.db");
    {
        SQLite::Database local =
            db::open_database(reference, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db::create_schema(local);
        fill_local(local);
    }
    EXPECT_EQ(table_rows(snapshot), table_rows(reference));

    const db::BackupContents contents = db::examine_backup(snapshot);
    EXPECT_EQ(contents.customers, 3);
    EXPECT_EQ(contents.sessions, 4);
    db::restore(snapshot);
    EXPECT_EQ(table_rows(paths::db_path()), table_rows(reference));

    // What the windows list of the restored data.
    std::vector<std::string> names;
    for (const db::Customer& customer : db::list_customers()) {
        names.push_back(customer.name + "/" + customer.last_session.value_or("-"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Zürcher Treuhand/2026-01-10T09:00:00",
                                               "ärztehaus/2026-01-14T10:00:00",
                                               "Bauer/2026-01-12T14:00:00"}));
    EXPECT_EQ(db::list_connections(1).size(), 2u);
    const std::vector<db::Session> sessions = db::list_sessions("2026-01-01", "2026-01-31");
    ASSERT_EQ(sessions.size(), 4u);
    const std::optional<db::Session> invoiced = db::get_session(1);
    ASSERT_TRUE(invoiced);
    EXPECT_EQ(invoiced->invoice_number, "2026-0001");
    EXPECT_EQ(db::list_sessions_without_customer("2026-01-01", "2026-01-31").size(), 1u);
    ASSERT_EQ(db::list_invoices().size(), 1u);
    EXPECT_EQ(db::list_invoices().front().state, db::InvoiceState::Paid);
    ASSERT_EQ(db::list_hour_blocks(4).size(), 1u);
    EXPECT_EQ(db::list_hour_blocks(4).front().minutes, 600);
}

TEST_F(TeamSnapshotTest, ExportsTheSameBytesAsTheLocalExportsOfTheSameRows) {
    fill_both();
    using Export = std::function<int(const std::filesystem::path&)>;
    const std::vector<std::pair<Export, Export>> exports = {
        {db::export_csv, [this](const auto& path) { return team_store->export_csv(path); }},
        {db::export_all, [this](const auto& path) { return team_store->export_all(path); }},
    };
    for (const auto& [local_export, team_export] : exports) {
        const int local_records = local_export(in_data("local.csv"));
        EXPECT_EQ(team_export(in_data("team.csv")), local_records);
        EXPECT_EQ(read_file(in_data("team.csv")), read_file(in_data("local.csv")));
    }
    EXPECT_EQ(db::export_csv(in_data("count.csv")), 4);
}

TEST_F(TeamSnapshotTest, AnImportWritesTheRowsOfTheLocalImportAfterASnapshotBackup) {
    fill_both();
    importing::Form form;
    importing::Customer known;
    known.data.name = "  zürcher treuhand ";
    known.data.company = "zt ag";
    known.connections = {connection_to("rdp", "10.0.0.5 "), connection_to("vnc", "10.0.0.6")};
    known.origin = "Zeile 2";
    importing::Customer fresh;
    fresh.data.name = "Neu";
    fresh.data.tags = "import";
    fresh.hourly_rate = 12000;
    fresh.address.town = "Bern";
    fresh.connections = {connection_to("ssh", "neu.example")};
    fresh.origin = "Zeile 3";
    form.customers = {known, fresh};
    form.skipped = {{"Zeile 4", "kein Name"}};

    for (const db::ExistingCustomers existing :
         {db::ExistingCustomers::Complete, db::ExistingCustomers::AlwaysNew}) {
        const std::filesystem::path folder = paths::backup_dir();
        const db::ImportOutcome local = db::write_import(form, existing, folder);
        const std::vector<std::string> before = team_lines(*owner);
        const db::ImportOutcome team = team_store->write_import(form, existing, folder);
        EXPECT_EQ(team.created, local.created);
        EXPECT_EQ(team.completed, local.completed);
        EXPECT_EQ(team.connections, local.connections);
        ASSERT_EQ(team.skipped.size(), local.skipped.size());
        for (std::size_t index = 0; index < team.skipped.size(); ++index) {
            EXPECT_EQ(team.skipped[index].reason, local.skipped[index].reason);
        }
        expect_same_address_books();

        // The copy before the import is the team's data as they were, as a local backup.
        EXPECT_NE(team.backup, local.backup);
        EXPECT_TRUE(team.backup.filename().string().starts_with("vor_import_"));
        EXPECT_EQ(team.backup.parent_path(), folder);
        const db::ReadingFile reading(team.backup);
        EXPECT_EQ(testing_support::customer_lines(), before);
    }
    EXPECT_EQ(db::count_customers(), 6);
}

TEST_F(TeamSnapshotTest, ACsvImportKeepsTheRecordsBeforeABadOneAsTheLocalImportDoes) {
    fill_both();
    const std::filesystem::path file = in_data("kunden.csv");
    write_file(file, "name;company;type;address\r\n"
                     "Meier;;rdp;10.1.1.1\r\n"
                     "meier;;vnc;10.1.1.2\r\n"
                     ";ohne Namen;;\r\n"
                     "Keller;K AG;;\r\n"
                     "Zuviel;;rdp;x;y\r\n"
                     "Danach;;;\r\n");
    EXPECT_THROW(db::import_csv(file), csv_format::FormatError);
    EXPECT_THROW(team_store->import_csv(file), csv_format::FormatError);
    expect_same_address_books();

    write_file(file, "name;company\r\nErster;\r\nZweiter;Z\r\n");
    EXPECT_EQ(team_store->import_csv(file), db::import_csv(file));
    expect_same_address_books();
}

TEST_F(TeamSnapshotTest, TheDaysBackupIsASnapshotNamedAndPrunedAsLocalAndKeptAsTheStand) {
    fill_team(*owner);
    const std::filesystem::path folder = paths::backup_dir();
    for (int day = 1; day <= db::BACKUP_KEEP; ++day) {
        write_file(folder / ("wartorium_2020-01-" + std::string(day < 10 ? "0" : "") +
                             std::to_string(day) + ".db"),
                   "alt");
    }
    const std::optional<std::filesystem::path> made =
        team::backup_day(database->server(), folder, data->data_dir());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->filename(), "wartorium_" + db::now_text().substr(0, 10) + ".db");
    EXPECT_TRUE(db::daily_backup_exists(folder));
    EXPECT_FALSE(std::filesystem::exists(folder / "wartorium_2020-01-01.db"));
    EXPECT_TRUE(std::filesystem::exists(folder / "wartorium_2020-01-02.db"));
    EXPECT_EQ(db::examine_backup(*made).customers, 3);

    const std::filesystem::path stand = team::stand_path(data->data_dir());
    EXPECT_EQ(read_file(stand), read_file(*made));
    EXPECT_EQ(std::filesystem::last_write_time(stand), std::filesystem::last_write_time(*made));
    EXPECT_EQ(team::backup_day(database->server(), folder, data->data_dir()), std::nullopt);
}

// A stand kept by the version before credential entries: opened, it gains what is read now.
TEST_F(TeamSnapshotTest, AStandOfAnEarlierVersionIsReadWithItsRows) {
    fill_both();
    team::keep_stand_of(*team_store, data->data_dir());
    {
        SQLite::Database stand(platform::path_to_utf8(team::stand_path(data->data_dir())),
                               SQLite::OPEN_READWRITE);
        stand.exec("DROP INDEX IF EXISTS idx_conn_credential");
        stand.exec("ALTER TABLE connections DROP COLUMN credential_id");
        stand.exec("DROP TABLE credentials");
    }
    const std::unique_ptr<team::SnapshotStore> offline =
        team::open_snapshot_store(data->data_dir());
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(offline->count_customers(), 3);
    ASSERT_TRUE(offline->get_connection(1));
    EXPECT_EQ(offline->get_connection(1)->credential_id, std::nullopt);
    EXPECT_TRUE(offline->list_credentials(1).empty());
}

TEST_F(TeamSnapshotTest, TheSnapshotStoreReadsTheKeptStandAndRefusesEveryChange) {
    EXPECT_EQ(team::open_snapshot_store(data->data_dir()), nullptr);
    fill_both();
    const db::Id admin =
        owner
            ->exec("INSERT INTO credentials (customer_id, name, username) VALUES (1, 'Admin', "
                   "'admin') RETURNING id")
            .integer(0, 0);
    owner->exec("UPDATE connections SET credential_id = $1 WHERE id = 1", {admin});
    team::keep_stand_of(*team_store, data->data_dir());
    // The local live data are another set of rows from here on.
    db::delete_customer(2);

    const std::unique_ptr<team::SnapshotStore> offline =
        team::open_snapshot_store(data->data_dir());
    ASSERT_NE(offline, nullptr);
    EXPECT_TRUE(std::regex_match(offline->stand(), std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d)")));
    EXPECT_TRUE(offline->is_team());
    EXPECT_FALSE(offline->can_change());
    EXPECT_EQ(offline->count_customers(), 3);
    EXPECT_EQ(offline->list_customers({}, {}, false).size(), 3u);
    ASSERT_TRUE(offline->get_customer(2));
    EXPECT_EQ(offline->get_customer(2)->notes, "Zeile 1\nZeile 2");
    EXPECT_EQ(offline->list_sessions("2026-01-01", "2026-01-31", {}).size(), 4u);
    EXPECT_EQ(offline->list_hour_blocks(4).size(), 1u);
    EXPECT_EQ(offline->list_invoices({}).size(), 1u);
    EXPECT_TRUE(offline->list_running_sessions().empty());
    ASSERT_EQ(offline->list_credentials(1).size(), 1u);
    EXPECT_EQ(offline->list_credentials(1)[0].username, "admin");
    EXPECT_EQ(offline->get_connection(1)->credential_id, admin);
    EXPECT_EQ(offline->credential_uses(admin).size(), 1u);
    offline->export_csv(in_data("offline.csv"));
    EXPECT_NE(read_file(in_data("offline.csv")).find("ärztehaus"), std::string::npos);

    const std::string told =
        "Der Team-Server ist nicht erreichbar: nur Lesen (Stand vom " + offline->stand() + ")";
    const time_stamp::Stamp now = time_stamp::Stamp::now();
    const std::vector<std::function<void()>> changes = {
        [&] { offline->save_customer(db::CustomerData(), {}); },
        [&] { offline->set_favorite(1, false); },
        [&] { offline->delete_customer(1, {}); },
        [&] { offline->save_connection(1, db::ConnectionData(), {}); },
        [&] { offline->save_credential(db::CredentialData(), {}); },
        [&] { offline->delete_credential(admin, {}); },
        [&] { offline->start_session(1, 1, "rdp"); },
        [&] { offline->end_session(7, ""); },
        [&] { offline->set_invoiced({2}, true); },
        [&] { offline->record_session(1, "rdp", now, now, ""); },
        [&] { offline->mark_paid(1, "2026-02-11"); },
        [&] { offline->delete_hour_block(1); },
        [&] { offline->import_csv(in_data("offline.csv")); },
    };
    for (const auto& change : changes) {
        try {
            change();
            ADD_FAILURE() << "a change was not refused";
        } catch (const team::TeamError& error) {
            EXPECT_EQ(error.what(), told);
            EXPECT_EQ(error.kind(), team::TeamError::Kind::unreachable);
        }
    }
    EXPECT_EQ(offline->count_customers(), 3);
    EXPECT_EQ(offline->list_sessions("2026-01-01", "2026-01-31", {}).size(), 4u);
    EXPECT_EQ(db::count_customers(), 2);
}

} // namespace
