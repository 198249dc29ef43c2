// The start's choice of the data store: the team's server when `team` names a usable one, with
// the password the vault keeps; else a German box and the local file for this run.
#include "app/common/password_unlock.h"
#include "app/common/team_status.h"
#include "app/main_window.h"
#include "app/startup/store_choice.h"
#include "core/db/customers.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/store/data_store.h"
#include "core/store/local_store.h"
#include "core/team/connection.h"
#include "core/team/roles.h"
#include "core/team/server_password.h"
#include "core/team/team_key_keeping.h"
#include "core/team/team_stand.h"
#include "core/team/team_store.h"
#include "support/db_data.h"
#include "support/team_database.h"
#include "ui_test_support.h"

#include <QTest>
#include <memory>

class StoreChoiceTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

    QList<prompts::Request> warnings() const { return env.boxes(prompts::Kind::Warning); }

    // A technician of the team, named with his password in the settings; his login role.
    static std::string configure_technician(testing_support::TeamDatabase& database) {
        const std::string anna = database.add_technician("anna", team::Access::change);
        team::store_server(settings::store(), database.server(anna));
        team::store_password(settings::store(), "Geheim", false);
        return anna;
    }

private slots:
    void init() {
        env.reset();
        settings::store().remove(team::SETTING);
        settings::store().remove(team::PASSWORD_SETTING);
    }
    void cleanup() { store::use(std::make_unique<store::LocalStore>()); }

    void an_unusable_team_setting_falls_back_to_the_local_file_with_a_message() {
        struct Case {
            const char* member;
            const char* password;
            QString told;
        };
        const Case cases[] = {
            {R"({"port": "5432"})", "", QStringLiteral("„team.port“ muss eine Zahl")},
            // Nothing listens on port 1 of the loopback address.
            {R"({"host": "127.0.0.1", "port": 1})", "",
             QStringLiteral("Der Team-Server 127.0.0.1:1 ist nicht erreichbar: ")},
            {R"({"host": "127.0.0.1", "port": 1})", "bm90IHNlYWxlZA==",
             QStringLiteral("Gib das Passwort des Team-Servers in den Einstellungen")},
        };
        for (const Case& with : cases) {
            env.requests.clear();
            settings::set(team::SETTING, settings::Value::parse(with.member));
            settings::set(team::PASSWORD_SETTING, with.password);
            app::choose_store_at_start();
            QVERIFY(!store::current().is_team());
            QCOMPARE(warnings().size(), 1);
            const QString text = warnings().first().text;
            QVERIFY2(text.contains(with.told), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Wartorium arbeitet bei diesem Start lokal")),
                     qPrintable(text));
        }
        // The local window shows nothing of a team.
        MainWindow window;
        QVERIFY(!window.findChild<TeamStatus*>());
    }

    void a_server_away_shows_the_kept_stand_read_only() {
        db::save_customer(testing_support::customer_named("Aare AG"));
        team::keep_stand(paths::db_path(), paths::user_data_dir());
        settings::set(team::SETTING, settings::Value::parse(R"({"host": "127.0.0.1", "port": 1})"));
        app::choose_store_at_start();
        QVERIFY(store::current().is_team());
        QVERIFY(!store::current().can_change());
        QCOMPARE(store::current().list_customers().size(), size_t{1});
        QCOMPARE(warnings().size(), 1);
        const QString text = warnings().first().text;
        QVERIFY2(text.contains(QStringLiteral("Der Team-Server 127.0.0.1:1 ist nicht erreichbar")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Wartorium zeigt den Stand vom ")) &&
                     text.contains(QStringLiteral(" nur zum Lesen")),
                 qPrintable(text));
        std::filesystem::remove(team::stand_path(paths::user_data_dir()));
    }

    void local_mode_asks_nothing() {
        app::choose_store_at_start();
        QVERIFY(!store::current().is_team());
        QVERIFY(env.requests.isEmpty());
    }

    void a_usable_server_becomes_the_store_and_a_newer_schema_does_not() {
        UI_TEST_NEED_TEAM_SERVER();
        testing_support::TeamDatabase database;
        team::Connection owner(database.server());
        const std::string anna = configure_technician(database);

        app::choose_store_at_start();
        QVERIFY(env.requests.isEmpty());
        QVERIFY(store::current().is_team());
        QCOMPARE(store::current().technician(), anna);
        QVERIFY(store::current().can_change());

        // A failure other than an absent server: a schema this program does not know.
        store::use(std::make_unique<store::LocalStore>());
        owner.exec("INSERT INTO schema_version (version, applied) VALUES (99, 'später')");
        app::choose_store_at_start();
        QVERIFY(!store::current().is_team());
        QCOMPARE(warnings().size(), 1);
        QVERIFY2(warnings().first().text.contains(QStringLiteral("Schema 99")),
                 qPrintable(warnings().first().text));
    }

    // The lock over the stored passwords opens with the team's passphrase once the team's
    // store is in use.
    void the_team_passphrase_opens_the_password_lock() {
        UI_TEST_NEED_TEAM_SERVER();
        testing_support::TeamDatabase database;
        const std::string anna = configure_technician(database);
        {
            team::TeamStore first(database.server(anna));
            const team::VaultMade made = first.create_vault("Satz des Teams", {1, 8192});
            team::keep_key(settings::store(), database.server(anna), made.key, false);
        }

        app::choose_store_at_start();
        QVERIFY(store::current().is_team());
        QVERIFY(env.requests.isEmpty());
        if (app::unlock_description().contains(QStringLiteral("Windows"))) {
            app::set_team_passphrase_check({});
            team::forget_key(settings::store());
            QSKIP("the account's password opens the lock here");
        }
        QCOMPARE(app::unlock_description(),
                 QStringLiteral("Entsperrt wird mit der Team-Passphrase."));
        env.answers[prompts::Kind::Text] = QStringLiteral("falscher Satz");
        QVERIFY(!app::unlock_stored_passwords(nullptr));
        env.answers[prompts::Kind::Text] = QStringLiteral("Satz des Teams");
        QVERIFY(app::unlock_stored_passwords(nullptr));
        QCOMPARE(env.boxes(prompts::Kind::Text).value(0).text, QStringLiteral("Team-Passphrase:"));
        app::set_team_passphrase_check({});
        team::forget_key(settings::store());
    }
};

QTEST_MAIN(StoreChoiceTest)
#include "store_choice_test.moc"
