// The team vault on a real server: the key wrapped by the passphrase, the passwords sealed for
// their rows, kept keys of two technicians, a new passphrase, a new key.
#include "core/base64.h"
#include "core/crypto/team_key.h"
#include "core/settings.h"
#include "core/team/connection.h"
#include "core/team/roles.h"
#include "core/team/snapshot_store.h"
#include "core/team/team_key_keeping.h"
#include "core/team/team_store.h"
#include "core/team/team_vault.h"
#include "core/vault.h"
#include "platform/platform.h"
#include "support/db_data.h"
#include "support/team_database.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

using testing_support::connection_to;
using testing_support::customer_named;
using testing_support::TeamDatabase;

namespace {

constexpr team_key::Limits QUICK{1, 8192};
const std::string PASSPHRASE = "Team-Passphrase-Omega ä";

class TeamVaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        WARTORIUM_NEED_TEAM_SERVER();
        database = std::make_unique<TeamDatabase>();
        owner = std::make_unique<team::Connection>(database->server());
        anna_role = database->add_technician("anna", team::Access::change);
        ben_role = database->add_technician("ben", team::Access::change);
        anna = std::make_unique<team::TeamStore>(database->server(anna_role));
        ben = std::make_unique<team::TeamStore>(database->server(ben_role));
        customer = anna->save_customer(customer_named("Muster AG"), {});
    }

    db::Id save_password(team::TeamStore& store, const std::string& plain,
                         const std::string& address) {
        db::ConnectionData data = connection_to("rdp", address);
        data.password_enc = vault::encrypt(plain, true);
        return store.save_connection(customer, data, {});
    }

    std::string stored(db::Id conn) {
        return owner->exec("SELECT password_enc FROM connections WHERE id = $1", {conn}).text(0, 0);
    }

    std::string opened_by(team::TeamStore& store, db::Id conn) {
        return store.open_password(store.get_connection(conn).value());
    }

    testing_support::TempDataDir data_dir;
    std::unique_ptr<TeamDatabase> database;
    std::unique_ptr<team::Connection> owner;
    std::string anna_role;
    std::string ben_role;
    std::unique_ptr<team::TeamStore> anna;
    std::unique_ptr<team::TeamStore> ben;
    db::Id customer = 0;
};

TEST_F(TeamVaultTest, WithoutAVaultNoPasswordIsStored) {
    EXPECT_EQ(anna->vault_key_id(), std::nullopt);
    try {
        save_password(*anna, "Geheim", "srv1");
        FAIL() << "saved without a vault";
    } catch (const team::TeamError& error) {
        EXPECT_NE(std::string(error.what()).find("„Team-Passphrase festlegen“"), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(anna->list_connections(customer).empty());
    // A connection without a password needs no vault.
    EXPECT_GT(anna->save_connection(customer, connection_to("ssh", "host"), {}), 0);
}

TEST_F(TeamVaultTest, SettingUpSealsThePasswordsThatOpenHereAndNamesTheOthers) {
    // Stored before the vault: one local token of this PC, one of another PC.
    const auto insert = [&](const std::string& label, const std::string& value) {
        return owner
            ->exec("INSERT INTO connections (customer_id, type, address, label, password_enc) "
                   "VALUES ($1, 'rdp', 'x', $2, $3) RETURNING id",
                   {customer, label, value})
            .integer(0, 0);
    };
    const db::Id here = insert("Hier", vault::encrypt("Von früher", true));
    const db::Id elsewhere = insert("Anderswo", "bm90IG91cnM=");

    const team::VaultMade made = anna->create_vault(PASSPHRASE, QUICK);
    EXPECT_EQ(made.passwords.sealed, 1);
    EXPECT_EQ(made.passwords.not_opened, std::vector<std::string>{"Muster AG: Anderswo"});
    EXPECT_TRUE(team_key::is_team_token(stored(here)));
    EXPECT_EQ(stored(elsewhere), "bm90IG91cnM=");
    EXPECT_EQ(opened_by(*anna, here), "Von früher");
    EXPECT_EQ(anna->vault_key_id(), made.key.id);
    EXPECT_TRUE(anna->has_current_key());
    // Only once.
    EXPECT_THROW(ben->create_vault("andere", QUICK), team::TeamError);
    EXPECT_EQ(anna->vault_key_id(), made.key.id);
}

TEST_F(TeamVaultTest, ASecondTechnicianOpensWhatTheFirstSealed) {
    anna->create_vault(PASSPHRASE, QUICK);
    const db::Id conn = save_password(*anna, "Geheim 1ä", "srv1");
    EXPECT_TRUE(stored(conn).starts_with("wt1:"));

    // Ben's program has no key yet: nothing opens, nothing is stored.
    try {
        opened_by(*ben, conn);
        FAIL() << "opened without the key";
    } catch (const platform::OsError& error) {
        EXPECT_STREQ(error.what(),
                     "Die Team-Passphrase wurde auf diesem PC noch nicht eingegeben.");
    }
    try {
        save_password(*ben, "Neu", "srv2");
        FAIL() << "saved without the key";
    } catch (const team::TeamError& error) {
        EXPECT_NE(std::string(error.what()).find("gib die Team-Passphrase ein"), std::string::npos)
            << error.what();
    }
    try {
        ben->unlock("falsch");
        FAIL() << "a wrong passphrase opened the key";
    } catch (const team::WrongPassphrase& error) {
        EXPECT_STREQ(error.what(), "Die Passphrase stimmt nicht.");
    }

    // Ben enters it; his settings keep the key for the next start.
    const std::filesystem::path ben_settings = data_dir.root() / "ben" / "settings.json";
    std::filesystem::create_directories(ben_settings.parent_path());
    {
        settings::Store settings(ben_settings);
        team::keep_key(settings, database->server(ben_role), ben->unlock(PASSPHRASE), false);
    }
    const std::string file = testing_support::read_file(ben_settings);
    EXPECT_EQ(file.find(PASSPHRASE), std::string::npos);
    settings::Store settings(ben_settings);
    team::TeamStore next_start(database->server(ben_role));
    next_start.use_key(team::kept_key(settings, database->server(ben_role)));
    EXPECT_TRUE(next_start.has_current_key());
    EXPECT_EQ(opened_by(next_start, conn), "Geheim 1ä");
    // Another server's key is none of this one's, nor is a member of another shape.
    team::Server other = database->server(ben_role);
    other.database += "_andere";
    EXPECT_EQ(team::kept_key(settings, other), std::nullopt);
    for (const char* damaged : {R"({"server": 5})", R"([1])", R"({"key_id": null})"}) {
        settings::Store broken(data_dir.root() / "ben" / "broken.json");
        broken.set(team::KEY_SETTING, nlohmann::json::parse(damaged));
        EXPECT_EQ(team::kept_key(broken, database->server(ben_role)), std::nullopt) << damaged;
    }

    // Ben's save is sealed too, and opens for Anna; the stored value kept stays as it is.
    const db::Id by_ben = save_password(next_start, "Von Ben", "srv3");
    EXPECT_EQ(opened_by(*anna, by_ben), "Von Ben");
    db::ConnectionData kept = connection_to("rdp", "srv3 neu");
    kept.password_enc = stored(by_ben);
    next_start.save_connection(customer, kept, by_ben);
    EXPECT_EQ(stored(by_ben), kept.password_enc);
}

TEST_F(TeamVaultTest, AValueCopiedToAnotherRowDoesNotOpen) {
    anna->create_vault(PASSPHRASE, QUICK);
    const db::Id first = save_password(*anna, "Erstes", "srv1");
    const db::Id second = save_password(*anna, "Zweites", "srv2");
    owner->exec("UPDATE connections SET password_enc = $1 WHERE id = $2", {stored(first), second});
    EXPECT_THROW(opened_by(*anna, second), platform::OsError);
    EXPECT_EQ(opened_by(*anna, first), "Erstes");
}

TEST_F(TeamVaultTest, ANewPassphraseKeepsTheKeyAndEveryPassword) {
    anna->create_vault(PASSPHRASE, QUICK);
    ben->unlock(PASSPHRASE);
    const db::Id one = save_password(*anna, "Eins", "srv1");
    const db::Id two = save_password(*ben, "Zwei", "srv2");
    const std::string key_id = anna->vault_key_id().value();
    const std::string one_before = stored(one);

    EXPECT_THROW(anna->change_passphrase("falsch", "Neue Passphrase", QUICK),
                 team::WrongPassphrase);
    EXPECT_NO_THROW(anna->unlock(PASSPHRASE));
    anna->change_passphrase(PASSPHRASE, "Neue Passphrase", {2, 16384});

    EXPECT_THROW(anna->unlock(PASSPHRASE), team::WrongPassphrase);
    EXPECT_EQ(anna->unlock("Neue Passphrase").id, key_id);
    EXPECT_EQ(team::read_vault(*owner)->wrapped.limits, (team_key::Limits{2, 16384}));
    EXPECT_EQ(stored(one), one_before);
    // Ben's kept key is the same key: nothing to enter again.
    EXPECT_TRUE(ben->has_current_key());
    EXPECT_EQ(opened_by(*ben, one), "Eins");
    EXPECT_EQ(opened_by(*anna, two), "Zwei");
}

TEST_F(TeamVaultTest, RemovingATechnicianMakesANewKeyThatHisOldOneCannotOpen) {
    anna->create_vault(PASSPHRASE, QUICK);
    const team::KeptKey bens_old = ben->unlock(PASSPHRASE);
    const db::Id conn = save_password(*ben, "Vor der Trennung", "srv1");
    const db::Id shared = owner
                              ->exec("INSERT INTO credentials (name, password_enc) "
                                     "VALUES ('Domäne', '') RETURNING id")
                              .integer(0, 0);
    owner->exec("UPDATE credentials SET password_enc = $1 WHERE id = $2",
                {team_key::seal(bens_old.key, "Domänen-Passwort",
                                team_key::row_identity("credentials", shared)),
                 shared});

    // A technician may not take another out of the groups: the message says who may.
    try {
        anna->remove_technician(ben_role, "Neue Passphrase", QUICK);
        FAIL() << "a technician revoked another";
    } catch (const team::TeamError& error) {
        EXPECT_NE(std::string(error.what()).find("nur der Besitzer der Datenbank"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(anna->vault_key_id(), bens_old.id);

    team::TeamStore by_owner(database->server());
    by_owner.unlock(PASSPHRASE);
    EXPECT_EQ(by_owner.team_logins(), (std::vector<std::string>{anna_role, ben_role}));
    const team::Rotated rotated = by_owner.remove_technician(ben_role, "Neue Passphrase", QUICK);
    EXPECT_EQ(rotated.passwords.sealed, 2);
    EXPECT_TRUE(rotated.passwords.not_opened.empty());
    EXPECT_NE(rotated.key.id, bens_old.id);
    EXPECT_EQ(by_owner.team_logins(), std::vector<std::string>{anna_role});

    // The old key opens nothing now, and Anna is asked for the new passphrase.
    EXPECT_EQ(
        team_key::open(bens_old.key, stored(conn), team_key::row_identity("connections", conn)),
        std::nullopt);
    EXPECT_FALSE(anna->has_current_key());
    EXPECT_THROW(anna->unlock(PASSPHRASE), team::WrongPassphrase);
    anna->unlock("Neue Passphrase");
    EXPECT_EQ(opened_by(*anna, conn), "Vor der Trennung");
    const std::string credential =
        owner->exec("SELECT password_enc FROM credentials WHERE id = $1", {shared}).text(0, 0);
    EXPECT_EQ(team::open_row_password(rotated.key, "credentials", shared, credential),
              "Domänen-Passwort");
}

TEST_F(TeamVaultTest, ANewKeyThatFailsHalfwayLeavesTheOldKeyAndEveryValue) {
    anna->create_vault(PASSPHRASE, QUICK);
    const db::Id conn = save_password(*anna, "Eins", "srv1");
    save_password(*anna, "Zwei", "srv2");
    const team::KeptKey key = anna->unlock(PASSPHRASE);
    const db::Id shared = owner
                              ->exec("INSERT INTO credentials (name, password_enc) "
                                     "VALUES ('Domäne', $1) RETURNING id",
                                     {"wt1:placeholder"})
                              .integer(0, 0);
    owner->exec(
        "UPDATE credentials SET password_enc = $1 WHERE id = $2",
        {team_key::seal(key.key, "D", team_key::row_identity("credentials", shared)), shared});
    // The credentials are written after the connections: their write fails.
    owner->exec(R"(CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'kaputt'; END $$)");
    owner->exec("CREATE TRIGGER refuse BEFORE UPDATE ON credentials FOR EACH ROW "
                "EXECUTE FUNCTION refuse()");
    const auto all_values = [&] {
        std::map<std::string, std::string> values;
        const team::Result rows =
            owner->exec("SELECT 'c' || id AS row, password_enc FROM connections UNION ALL "
                        "SELECT 'k' || id, password_enc FROM credentials UNION ALL "
                        "SELECT 'v', key_id || wrapped_key || salt FROM team_vault");
        for (int row = 0; row < rows.rows(); ++row) {
            values[rows.text(row, 0)] = rows.text(row, 1);
        }
        return values;
    };
    const auto before = all_values();

    team::TeamStore by_owner(database->server());
    by_owner.unlock(PASSPHRASE);
    EXPECT_THROW(by_owner.remove_technician(ben_role, "Neue Passphrase", QUICK), team::TeamError);
    EXPECT_EQ(all_values(), before);
    EXPECT_TRUE(anna->has_current_key());
    EXPECT_EQ(opened_by(*anna, conn), "Eins");
    EXPECT_NO_THROW(anna->unlock(PASSPHRASE));
}

// Every text of every table, read after saves through the store, holds no clear password, no
// passphrase and no team key; every stored password is a team token.
TEST_F(TeamVaultTest, TheServerHoldsNoSecret) {
    const team::VaultMade made = anna->create_vault(PASSPHRASE, QUICK);
    ben->unlock(PASSPHRASE);
    const std::vector<std::string> passwords = {"Klartext-Alpha-1", "Klartext-Beta-2ü",
                                                "Klartext-Gamma-3"};
    const db::Id first = save_password(*anna, passwords[0], "srv1");
    save_password(*ben, passwords[1], "srv2");
    db::ConnectionData changed = connection_to("rdp", "srv1");
    changed.password_enc = vault::encrypt(passwords[2], true);
    anna->save_connection(customer, changed, first);
    db::CredentialData entry;
    entry.name = "Admin Praxis";
    entry.username = "admin";
    const std::string entry_password = "Klartext-Delta-4";
    entry.password_enc = vault::encrypt(entry_password, true);
    const db::Id entry_id = ben->save_credential(entry, std::nullopt);
    anna->change_passphrase(PASSPHRASE, PASSPHRASE + " 2", QUICK);
    EXPECT_EQ(anna->open_password(*anna->get_credential(entry_id)), entry_password);

    const std::vector<std::string> secrets = {passwords[0],
                                              passwords[1],
                                              passwords[2],
                                              entry_password,
                                              PASSPHRASE,
                                              made.key.key,
                                              base64::encode(made.key.key)};
    const team::Result columns = owner->exec(
        "SELECT table_name, column_name FROM information_schema.columns WHERE table_schema = "
        "current_schema() AND data_type IN ('text', 'bytea', 'character varying') "
        "ORDER BY 1, 2");
    ASSERT_GT(columns.rows(), 20);
    int values = 0;
    for (int column = 0; column < columns.rows(); ++column) {
        const std::string table = columns.text(column, 0);
        const std::string name = columns.text(column, 1);
        const team::Result rows = owner->exec("SELECT " + owner->identifier(name) +
                                              "::text AS value FROM " + owner->identifier(table) +
                                              " WHERE " + owner->identifier(name) + " IS NOT NULL");
        for (int row = 0; row < rows.rows(); ++row) {
            const std::string value = rows.text(row, 0);
            ++values;
            for (const std::string& secret : secrets) {
                EXPECT_EQ(value.find(secret), std::string::npos) << table << "." << name;
            }
            if (name == "password_enc" && !value.empty()) {
                EXPECT_TRUE(team_key::is_team_token(value)) << table << "." << name;
            }
        }
    }
    EXPECT_GT(values, 30);
    EXPECT_EQ(opened_by(*ben, first), passwords[2]);
}

// The team's kept stand, read while the server is away, opens the team tokens with the kept key.
TEST(TeamSnapshotPasswordTest, TheKeptStandOpensTeamTokensWithTheKeptKey) {
    const team::KeptKey key(team_key::make_key_id(), team_key::make_key());
    db::Connection connection;
    connection.id = 7;
    connection.password_enc =
        team_key::seal(key.key, "Geheim", team_key::row_identity("connections", 7));
    team::SnapshotStore stand("team-stand.db", "21.12.2026 18:05");
    EXPECT_THROW(stand.open_password(connection), platform::OsError);
    stand.use_key(key);
    EXPECT_EQ(stand.open_password(connection), "Geheim");
    connection.id = 8;
    EXPECT_THROW(stand.open_password(connection), platform::OsError);
}

} // namespace
