// The window of one technician on a real team server, beside the program of another: his
// change reaches the list by the server's notice, a save over it asks what to keep, and a
// login that may only read is offered no change.
#include "app/customers/customer_detail_pane.h"
#include "app/customers/customer_dialog.h"
#include "app/customers/customer_list_model.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/settings/settings_page.h"
#include "core/paths.h"
#include "core/store/data_store.h"
#include "core/store/local_store.h"
#include "core/team/connection.h"
#include "core/team/roles.h"
#include "core/team/team_stand.h"
#include "core/team/team_store.h"
#include "support/db_data.h"
#include "support/team_database.h"
#include "ui_test_support.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <filesystem>
#include <memory>

using testing_support::customer_named;

namespace {
// Far longer than a notice and a reload take: waited for, never timed.
constexpr int GENEROUS_MS = 15000;

QStringList listed(const MainWindow& window) {
    QStringList names;
    const QAbstractItemModel* model = window.customers->list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row, 0).data().toString();
    }
    return names;
}
} // namespace

class TeamWindowTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;
    std::unique_ptr<testing_support::TeamDatabase> database;
    std::string anna;
    std::string beat;
    std::string rita;
    // Beat's program on the same team database.
    std::unique_ptr<store::DataStore> beats;

    void _work_as(const std::string& role) {
        store::use(std::make_unique<team::TeamStore>(database->server(role)));
    }

private slots:
    void init() {
        env.reset();
        UI_TEST_NEED_TEAM_SERVER();
        database = std::make_unique<testing_support::TeamDatabase>();
        team::Connection owner(database->server());
        team::set_up_team(owner);
        anna = database->add_login_role("anna");
        beat = database->add_login_role("beat");
        rita = database->add_login_role("rita");
        team::admit_technician(owner, anna, team::Access::change);
        team::admit_technician(owner, beat, team::Access::change);
        team::admit_technician(owner, rita, team::Access::read);
        beats = std::make_unique<team::TeamStore>(database->server(beat));
    }
    void cleanup() {
        store::use(std::make_unique<store::LocalStore>());
        beats.reset();
        database.reset();
    }

    void another_technicians_change_reaches_the_list_and_the_search_stays() {
        beats->save_customer(customer_named("Aare AG"));
        _work_as(anna);
        MainWindow window;
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(listed(window), QStringList{"Aare AG"}, GENEROUS_MS);
        QLineEdit* search = window.customers->search;
        search->setFocus();
        QTest::keyClicks(search, "a");

        beats->save_customer(customer_named("Alpen GmbH"));
        QTRY_COMPARE_WITH_TIMEOUT(listed(window), (QStringList{"Aare AG", "Alpen GmbH"}),
                                  GENEROUS_MS);
        QCOMPARE(search->text(), QStringLiteral("a"));
        QVERIFY(search->hasFocus());
    }

    void a_save_over_another_technicians_change_asks_and_keeps_the_choice() {
        db::CustomerData data = customer_named("Aare AG");
        data.phone = "044 111";
        const db::Id cid = beats->save_customer(data);
        _work_as(anna);
        MainWindow window;
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(listed(window), QStringList{"Aare AG"}, GENEROUS_MS);
        env.answer = QStringLiteral("yes");

        ui_test::on_dialog<CustomerDialog>("Kunde bearbeiten", [&](CustomerDialog& dialog) {
            // Beat saves while Anna types.
            db::CustomerData his = customer_named("Aare AG");
            his.phone = "044 222";
            beats->save_customer(his, cid);
            dialog.phone->setText("044 333");
            ui_test::button(&dialog, "Speichern")->click();
        });
        ui_test::button(window.customers->detail->content(), "Bearbeiten")->click();

        QList<prompts::Request> asked;
        for (const prompts::Request& request : env.boxes(prompts::Kind::Question)) {
            if (!request.buttons.isEmpty()) {
                asked << request;
            }
        }
        QCOMPARE(asked.size(), 1);
        const QString beats_name = QString::fromStdString(beat);
        QCOMPARE(asked.first().text,
                 QStringLiteral("„Aare AG“ wurde inzwischen von %1 geändert.\n\n"
                                "Werte von %1 → deine:\nTelefon: 044 222 → 044 333")
                     .arg(beats_name));
        const db::Customer stored = *beats->get_customer(cid);
        QCOMPARE(QString::fromStdString(stored.phone), QStringLiteral("044 333"));
        QCOMPARE(QString::fromStdString(stored.updated_by), QString::fromStdString(anna));
    }

    void backup_now_copies_the_teams_data_and_keeps_them_as_the_stand() {
        beats->save_customer(customer_named("Aare AG"));
        _work_as(anna);
        MainWindow window;
        window.show();
        window.settings_page()->backup_now();
        QCOMPARE(env.boxes(prompts::Kind::Critical).size(), 0);
        std::vector<std::filesystem::path> made;
        for (const auto& entry : std::filesystem::directory_iterator(paths::backup_dir())) {
            made.push_back(entry.path());
        }
        QCOMPARE(made.size(), size_t{1});
        for (const std::filesystem::path& copy :
             {made.front(), team::stand_path(paths::user_data_dir())}) {
            SQLite::Database backup(copy.string(), SQLite::OPEN_READONLY);
            QCOMPARE(backup.execAndGet("SELECT group_concat(name) FROM customers").getString(),
                     std::string("Aare AG"));
        }
    }

    void a_reader_sees_everything_and_is_offered_no_change() {
        beats->save_customer(customer_named("Aare AG"));
        _work_as(rita);
        QVERIFY(!store::current().can_change());
        MainWindow window;
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(listed(window), QStringList{"Aare AG"}, GENEROUS_MS);
        for (const char* change : {"＋  Neuer Kunde", "Bearbeiten", "Löschen"}) {
            const QAbstractButton* found = ui_test::button(window.customers, change);
            QVERIFY2(!found || found->isHidden(), change);
        }
        QVERIFY(ui_test::button(window.customers->detail->content(), "Kontingent …"));
    }
};

QTEST_MAIN(TeamWindowTest)
#include "team_window_test.moc"
