// A restore in team mode: the backup becomes the local data, the team's data stay as they are,
// and the page says so.
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/settings/settings_page.h"
#include "core/db/backup.h"
#include "core/db/customers.h"
#include "core/store/data_store.h"
#include "core/store/local_store.h"
#include "core/team/snapshot_store.h"
#include "core/team/team_stand.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QListView>
#include <QTest>
#include <memory>

using prompts::Kind;
using testing_support::customer_named;

class TeamRestoreTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    void init() { env.reset(); }

    void cleanup() { store::use(std::make_unique<store::LocalStore>()); }

    void a_backup_now_without_the_server_is_refused_and_copies_nothing() {
        db::save_customer(customer_named("Im Team"));
        std::filesystem::copy_file(paths::db_path(), team::stand_path(paths::user_data_dir()),
                                   std::filesystem::copy_options::overwrite_existing);
        store::use(team::open_snapshot_store(paths::user_data_dir()));
        MainWindow window;
        window.settings_page()->backup_now();
        const QList<prompts::Request> failed = env.boxes(Kind::Critical);
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed[0].text.contains("Der Team-Server ist nicht erreichbar: ein Backup der "
                                         "Team-Daten geht erst wieder, wenn er erreichbar ist."),
                 qPrintable(failed[0].text));
        QVERIFY(!std::filesystem::exists(paths::backup_dir()) ||
                std::filesystem::is_empty(paths::backup_dir()));
        // The stand is the next test's to make; nothing holds it open any more.
        store::use(std::make_unique<store::LocalStore>());
        std::filesystem::remove(team::stand_path(paths::user_data_dir()));
    }

    void a_restore_in_team_mode_replaces_the_local_data_only() {
        db::save_customer(customer_named("Im Backup"));
        const std::filesystem::path backup = db::backup_now();
        // The team's data as a start without the server reads them: two customers.
        db::save_customer(customer_named("Im Team"));
        const std::filesystem::path stand = team::stand_path(paths::user_data_dir());
        std::filesystem::copy_file(paths::db_path(), stand,
                                   std::filesystem::copy_options::overwrite_existing);
        db::save_customer(customer_named("Nur lokal"));
        store::use(team::open_snapshot_store(paths::user_data_dir()));

        MainWindow window;
        window.show();
        window.nav->button(2)->click();
        QCOMPARE(window.customers->list->model()->rowCount(), 2);
        env.answers[Kind::OpenFile] = QString::fromStdString(backup.string());
        window.settings_page()->restore();

        const QList<prompts::Request> asked = env.boxes(Kind::Question);
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].text.endsWith("\n\nIm Team-Modus werden nur die lokalen Daten ersetzt; "
                                       "auf dem Team-Server ändert sich nichts."));
        QCOMPARE(env.boxes(Kind::Critical).size(), 0);
        const QList<prompts::Request> told = env.boxes(Kind::Information);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].text.startsWith(
                     "Im Team-Modus ändert die Wiederherstellung nichts auf dem Team-Server: das "
                     "Backup wurde als lokale Daten wiederhergestellt. Die Daten von vorher "
                     "liegen in der Sicherungskopie\n"),
                 qPrintable(told[0].text));
        QCOMPARE(db::count_customers(), 1);
        QCOMPARE(store::current().count_customers(), 2);
        QCOMPARE(window.customers->list->model()->rowCount(), 2);
    }
};

QTEST_MAIN(TeamRestoreTest)
#include "team_restore_test.moc"
