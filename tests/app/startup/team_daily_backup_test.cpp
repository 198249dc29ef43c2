// The day's backup in team mode: a snapshot of the server's data in the usual folder, kept as
// the newest stand in the data folder; a start without the server makes none.
#include "app/startup/daily_backup.h"
#include "core/db/backup.h"
#include "core/db/customers.h"
#include "core/logfile.h"
#include "core/store/data_store.h"
#include "core/store/local_store.h"
#include "core/team/snapshot_store.h"
#include "core/team/team_stand.h"
#include "core/team/team_store.h"
#include "support/db_data.h"
#include "support/team_database.h"
#include "ui_test_support.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <memory>

class TeamDailyBackupTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;
    std::unique_ptr<testing_support::TeamDatabase> database;

    // Runs the day's backup as the window starts it, and waits for it.
    static void run_daily_backup() {
        QWidget painted;
        DailyBackup backup;
        QSignalSpy finished(&backup, &DailyBackup::finished);
        QSignalSpy checked(&backup, &DailyBackup::checked_at_start);
        backup.start_after_first_paint(painted);
        painted.show();
        QTRY_VERIFY_WITH_TIMEOUT(checked.size() == 1 && !backup.busy(), 20000);
        QCOMPARE(checked.front().front().toString(), QString());
    }

private slots:
    void initTestCase() { logfile::setup(paths::log_path()); }

    void init() {
        env.reset();
        std::filesystem::remove_all(paths::backup_dir());
        std::filesystem::remove(team::stand_path(paths::user_data_dir()));
        settings::set(settings::AUTO_BACKUP, true);
        // The local file holds other data than the team's.
        db::save_customer(testing_support::customer_named("Nur lokal"));
        db::save_customer(testing_support::customer_named("Auch nur lokal"));
    }

    void cleanup() {
        // The team store ends before its database is dropped.
        store::use(std::make_unique<store::LocalStore>());
        database.reset();
    }

    void the_team_data_are_backed_up_and_kept_as_the_stand() {
        if (const auto missing = testing_support::team_server_missing()) {
            if (testing_support::team_server_required()) {
                QFAIL(missing->c_str());
            }
            QSKIP(missing->c_str());
        }
        database = std::make_unique<testing_support::TeamDatabase>();
        store::use(std::make_unique<team::TeamStore>(database->server()));
        team::Connection(database->server())
            .exec("INSERT INTO customers (name, created, updated) VALUES ('Im Team', "
                  "'2026-01-05T08:00:00', '2026-01-05T08:00:00')");

        run_daily_backup();
        if (QTest::currentTestFailed()) {
            return;
        }
        const std::filesystem::path made =
            paths::backup_dir() / ("wartorium_" + db::now_text().substr(0, 10) + ".db");
        QVERIFY(std::filesystem::exists(made));
        QCOMPARE(db::examine_backup(made).customers, 1);
        const std::filesystem::path stand = team::stand_path(paths::user_data_dir());
        QVERIFY(std::filesystem::exists(stand));
        QCOMPARE(db::examine_backup(stand).customers, 1);
    }

    void a_start_on_the_kept_stand_makes_no_backup() {
        const std::filesystem::path stand = team::stand_path(paths::user_data_dir());
        db::backup_now();
        std::filesystem::rename(db::newest_backup().value(), stand);
        store::use(team::open_snapshot_store(paths::user_data_dir()));

        run_daily_backup();
        QVERIFY(!db::daily_backup_exists());
    }
};

QTEST_MAIN(TeamDailyBackupTest)
#include "team_daily_backup_test.moc"
