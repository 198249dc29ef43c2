// The settings' "Team" section: the server saved and loaded as the member `team`, the password
// only sealed, and "Verbindung prüfen", "Team einrichten" and "Techniker aufnehmen" against the
// test server, with German answers for what cannot be done; in team mode the moves between the
// local file and the team, each after a question.
#include "app/settings/team_group.h"
#include "core/db/customers.h"
#include "core/settings.h"
#include "core/store/local_store.h"
#include "core/team/connection.h"
#include "core/team/roles.h"
#include "core/team/schema.h"
#include "core/team/server_password.h"
#include "core/team/team_store.h"
#include "support/db_data.h"
#include "support/team_database.h"
#include "ui_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <nlohmann/json.hpp>

namespace {
// The fields as a technician fills them in for this server.
void fill(TeamGroup& group, const team::Server& server) {
    group.team_mode->setChecked(true);
    group.host->setText(QString::fromStdString(server.host));
    group.port->setValue(server.port.value_or(0));
    group.database->setText(QString::fromStdString(server.database));
    group.user->setText(QString::fromStdString(server.user));
    group.sslmode->setCurrentText(QStringLiteral("disable"));
}

std::string settings_bytes() {
    return testing_support::read_file(paths::settings_path());
}
} // namespace

class TeamGroupTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    void init() {
        env.reset();
        settings::store().remove(team::SETTING);
        settings::store().remove(team::PASSWORD_SETTING);
    }

    void the_server_is_saved_and_loaded_and_the_password_only_sealed() {
        const QString secret = QStringLiteral("Grüße-Pa$$wort-42");
        {
            TeamGroup group;
            QVERIFY(group.local_mode->isChecked());
            QCOMPARE(group.sslmode->currentText(), QStringLiteral("prefer"));
            QVERIFY(!group.forget_password->isEnabled());
            fill(group, team::Server{"10.0.0.5", 5433, "firma", "anna", "", ""});
            group.sslmode->setCurrentText(QStringLiteral("verify-full"));
            group.password->setText(secret);
            group.apply->click();
            QVERIFY(group.result->text().contains(QStringLiteral("nächsten Start")));
            QVERIFY(group.password->text().isEmpty());
            QVERIFY(group.forget_password->isEnabled());
        }
        const std::string bytes = settings_bytes();
        QVERIFY2(bytes.find("Pa$$wort") == std::string::npos, bytes.c_str());
        QVERIFY2(bytes.find("Grüße") == std::string::npos, bytes.c_str());
        const auto file = nlohmann::ordered_json::parse(bytes);
        QCOMPARE(QString::fromStdString(file.at("team").dump()),
                 QStringLiteral(R"({"host":"10.0.0.5","port":5433,"database":"firma",)"
                                R"("user":"anna","sslmode":"verify-full"})"));
        QCOMPARE(QString::fromStdString(team::stored_password(settings::store())), secret);

        {
            TeamGroup group;
            QVERIFY(group.team_mode->isChecked());
            QCOMPARE(group.host->text(), QStringLiteral("10.0.0.5"));
            QCOMPARE(group.port->value(), 5433);
            QCOMPARE(group.database->text(), QStringLiteral("firma"));
            QCOMPARE(group.user->text(), QStringLiteral("anna"));
            QCOMPARE(group.sslmode->currentText(), QStringLiteral("verify-full"));
            QVERIFY(group.password->text().isEmpty());
            // Back to local mode: the server goes, the sealed password stays until removed.
            group.local_mode->setChecked(true);
            group.apply->click();
            QVERIFY(!settings::get(team::SETTING));
            QVERIFY(team::has_password(settings::store()));
            group.forget_password->click();
            QVERIFY(!team::has_password(settings::store()));
            QVERIFY(!group.forget_password->isEnabled());
        }
        QVERIFY(settings_bytes().find("team") == std::string::npos);
    }

    void an_unusable_member_or_server_is_told_in_german() {
        settings::set(team::SETTING, settings::Value{{"port", "5432"}});
        TeamGroup group;
        QVERIFY(group.team_mode->isChecked());
        QVERIFY2(group.result->text().contains(QStringLiteral("„team.port“ muss eine Zahl")),
                 qPrintable(group.result->text()));

        // Port 1 of the loopback address: nothing listens there.
        fill(group, team::Server{"127.0.0.1", 1, "firma", "anna", "", ""});
        group.check->click();
        QVERIFY2(group.result->text().startsWith(
                     QStringLiteral("Der Team-Server 127.0.0.1:1 ist nicht erreichbar: ")),
                 qPrintable(group.result->text()));
        group.technician->clear();
        group.admit->click();
        QCOMPARE(group.result->text(), QStringLiteral("Gib die Login-Rolle des Technikers an."));
        // The typed server replaces the unusable member.
        group.apply->click();
        QCOMPARE(settings::get(team::SETTING)->at("port").get<int>(), 1);
    }

    void check_set_up_and_admission_on_the_test_server() {
        UI_TEST_NEED_TEAM_SERVER();
        testing_support::TeamDatabase database;
        const team::Server owner = database.server();
        TeamGroup group;
        fill(group, owner);
        const QString superuser = qEnvironmentVariable("PGUSER");

        group.check->click();
        QCOMPARE(group.result->text(),
                 QStringLiteral("Team: verbunden als %1, noch ohne Schema – «Team einrichten» "
                                "legt es an")
                     .arg(superuser));
        group.set_up->click();
        QVERIFY2(group.result->text().startsWith(QStringLiteral("Team eingerichtet auf ")) &&
                     group.result->text().contains(
                         QStringLiteral(": Schema %1 angelegt, ").arg(team::SCHEMA_VERSION)),
                 qPrintable(group.result->text()));
        group.set_up->click();
        QVERIFY2(group.result->text().contains(
                     QStringLiteral(": Schema %1 war schon da, Gruppe wartorium_team (darf "
                                    "ändern) war schon da, Gruppe wartorium_readers (nur lesen) "
                                    "war schon da;")
                         .arg(team::SCHEMA_VERSION)),
                 qPrintable(group.result->text()));
        group.check->click();
        QCOMPARE(group.result->text(), QStringLiteral("Team: verbunden als %1, Schema %2")
                                           .arg(superuser)
                                           .arg(team::SCHEMA_VERSION));

        const std::string lena = database.add_login_role("lena");
        group.technician->setText(QString::fromStdString(" " + lena + " "));
        group.access->setCurrentText(QStringLiteral("nur lesen"));
        group.admit->click();
        QCOMPARE(group.result->text(),
                 QStringLiteral("„%1“ ist im Team und darf nur lesen.").arg(lena.c_str()));
        team::Connection as_lena(database.server(lena));
        QVERIFY(!team::can_change(as_lena));

        // Lena herself may neither set up the team nor admit anyone.
        group.user->setText(QString::fromStdString(lena));
        group.check->click();
        QCOMPARE(group.result->text(),
                 QStringLiteral("Team: verbunden als %1, Schema %2 (nur lesen)")
                     .arg(lena.c_str())
                     .arg(team::SCHEMA_VERSION));
        for (QPushButton* refused : {group.set_up, group.admit}) {
            refused->click();
            QVERIFY2(
                group.result->text().contains(QStringLiteral(" erlaubt „%1“ ").arg(lena.c_str())),
                qPrintable(group.result->text()));
        }
    }

    void the_moves_between_the_file_and_the_team_ask_first_and_tell_what_they_did() {
        {
            TeamGroup group;
            QVERIFY(group.move_in->isHidden());
            QVERIFY(group.save_locally->isHidden());
        }
        UI_TEST_NEED_TEAM_SERVER();
        testing_support::TeamDatabase database;
        const std::string reader = database.add_technician("lena", team::Access::read);
        const std::string writer = database.add_technician("tom", team::Access::change);
        team::Connection owner(database.server());
        db::save_customer(testing_support::customer_named("Praxis Süd"));
        struct LocalAgain {
            ~LocalAgain() { store::use(std::make_unique<store::LocalStore>()); }
        } local_again;

        store::use(std::make_unique<team::TeamStore>(database.server(reader)));
        {
            TeamGroup group;
            QVERIFY(group.move_in->isHidden());
            QVERIFY(!group.save_locally->isHidden());
        }

        store::use(std::make_unique<team::TeamStore>(database.server(writer)));
        TeamGroup group;
        QVERIFY(!group.move_in->isHidden());
        const auto team_customers = [&owner] {
            return owner.exec("SELECT count(*) AS n FROM customers").integer(0, "n");
        };
        env.answer = QStringLiteral("no");
        group.move_in->click();
        QCOMPARE(env.boxes(prompts::Kind::Question).size(), 1);
        QCOMPARE(env.boxes(prompts::Kind::Question).front().title,
                 QStringLiteral("Lokale Daten ins Team übernehmen"));
        QVERIFY(group.result->text().isEmpty());
        QCOMPARE(team_customers(), 0);

        env.answer = QStringLiteral("yes");
        group.move_in->click();
        QCOMPARE(group.result->text(), QStringLiteral("1 Kunde übernommen"));
        group.move_in->click();
        QCOMPARE(group.result->text(),
                 QStringLiteral("Nichts Neues übernommen; 1 Kunde war schon im Team"));
        QCOMPARE(team_customers(), 1);

        const QString file = QString::fromStdString((env.folder.root() / "Team Kopie.db").string());
        env.answers[prompts::Kind::SaveFile] = file;
        env.answer = QStringLiteral("no");
        group.save_locally->click();
        QVERIFY(env.boxes(prompts::Kind::SaveFile).isEmpty());
        QVERIFY(!std::filesystem::exists(file.toStdString()));
        env.answer = QStringLiteral("yes");
        group.save_locally->click();
        QCOMPARE(group.result->text(),
                 QStringLiteral("Team-Daten gespeichert in %1: 1 Kunde").arg(file));
        QVERIFY(std::filesystem::exists(file.toStdString()));

        // The local data file itself is not replaced.
        env.answers[prompts::Kind::SaveFile] = QString::fromStdString(paths::db_path().string());
        group.save_locally->click();
        QVERIFY2(group.result->text().contains(
                     QStringLiteral("Das ist die Datei, mit der Wartorium lokal arbeitet")),
                 qPrintable(group.result->text()));
        QCOMPARE(db::count_customers(), 1);
    }
};

QTEST_MAIN(TeamGroupTest)
#include "team_group_test.moc"
