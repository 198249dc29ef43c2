// What start-up does to keep the data: one program per data folder, and a damaged database
// that is neither backed up over the good backups nor left without a way out.
#include "app/customers_page.h"
#include "app/data_folder_lock.h"
#include "app/database_start.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "core/db/backup.h"
#include "core/db/customers.h"
#include "core/logfile.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QFile>
#include <QListView>
#include <QStatusBar>
#include <QtTest>
#include <set>

using prompts::Kind;
using testing_support::customer_named;

namespace {

// Damages pages in the middle of the live database, as a failing disk does, leaving its header.
void damage_middle_pages() {
    std::string bytes = testing_support::read_file(paths::db_path());
    QVERIFY(bytes.size() > 8 * 4096);
    std::fill(bytes.begin() + 3 * 4096, bytes.begin() + 6 * 4096, static_cast<char>(0xA5));
    testing_support::write_file(paths::db_path(), bytes);
}

void add_many_customers(const std::string& prefix) {
    for (int row = 0; row < 300; ++row) {
        db::save_customer(
            customer_named(prefix + " " + std::to_string(row) + std::string(200, '.')));
    }
}

std::filesystem::path today_backup() {
    return paths::backup_dir() / ("wartorium_" + db::_now().substr(0, 10) + ".db");
}

} // namespace

class StartupSafetyTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    void initTestCase() { logfile::setup(paths::log_path()); }

    void init() {
        env.reset();
        std::filesystem::remove_all(paths::backup_dir());
        std::filesystem::remove(paths::db_path().string() + ".before-restore");
    }

    void cleanup() { settings::set(settings::AUTO_BACKUP, false); }

    void a_second_program_on_the_data_folder_is_refused() {
        const std::unique_ptr<QLockFile> first = app::claim_data_folder();
        QVERIFY(first && first->isLocked());
        QVERIFY(env.requests.isEmpty());

        QVERIFY(!app::claim_data_folder());
        const QList<prompts::Request> told = env.boxes(Kind::Information);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].text, QStringLiteral("Wartorium läuft bereits."));
    }

    void a_lock_left_by_a_program_that_ended_is_taken_over() {
        const QString lock_path = path_to_qstring(paths::user_data_dir() / "wartorium.lock");
        QByteArray crashed;
        {
            // The lock file of a program that was killed: its content, with a process id that
            // runs no more.
            const std::unique_ptr<QLockFile> held = app::claim_data_folder();
            QFile file(lock_path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            crashed = file.readAll();
        }
        crashed = "2000000000" + crashed.mid(crashed.indexOf('\n'));
        QFile file(lock_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(crashed);
        file.close();

        const std::unique_ptr<QLockFile> taken = app::claim_data_folder();
        QVERIFY(taken && taken->isLocked());
        QVERIFY(env.requests.isEmpty());
    }

    void a_damaged_database_is_not_backed_up_and_the_newest_backup_is_offered() {
        settings::set(settings::AUTO_BACKUP, true);
        add_many_customers("Vorher");
        const std::filesystem::path older = db::backup_now();
        add_many_customers("Im neuesten Backup");
        const std::filesystem::path newest = db::backup_now();
        damage_middle_pages();
        const auto backups = [] {
            std::set<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(paths::backup_dir())) {
                files.insert(entry.path());
            }
            return files;
        };
        const auto before = backups();

        // Declined: the start goes on, and the day's backup copies and prunes nothing.
        env.answer = QStringLiteral("no");
        QVERIFY(!app::open_database_at_start());
        const QList<prompts::Request> questions = env.boxes(Kind::Question);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions[0].title, QStringLiteral("Datenbank beschädigt"));
        QVERIFY2(questions[0].text.startsWith("Die Datenbank ist beschädigt. Das neueste Backup "
                                              "ist „" +
                                              path_to_qstring(newest.filename()) +
                                              "“.\n\nJetzt wiederherstellen?") &&
                     questions[0].text.contains("\n\nMeldung des Systems: "),
                 qPrintable(questions[0].text));
        { MainWindow window; }
        QCOMPARE(backups(), before);
        QFile log(path_to_qstring(paths::log_path()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("[ERROR] Backup fehlgeschlagen\r\ndb::DamagedDatabase"));

        // Accepted: the newest backup comes back before any page reads the data.
        env.requests.clear();
        env.answer = QStringLiteral("yes");
        QVERIFY(!app::open_database_at_start());
        QCOMPARE(db::count_customers(), 600);
        QVERIFY(std::filesystem::exists(paths::db_path().string() + ".before-restore"));
        MainWindow window;
        QCOMPARE(window.customers->list->model()->rowCount(), 600);
        QVERIFY(env.boxes(Kind::Critical).isEmpty());
        QVERIFY2(std::filesystem::exists(today_backup()), "the restored data are backed up");
        QVERIFY(std::filesystem::exists(older));
    }

    void without_a_backup_the_user_is_told_and_nothing_is_changed() {
        settings::set(settings::AUTO_BACKUP, true);
        add_many_customers("Einziger Stand");
        damage_middle_pages();
        const std::string damaged = testing_support::read_file(paths::db_path());
        QVERIFY(!app::open_database_at_start());
        const QList<prompts::Request> told = env.boxes(Kind::Critical);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].title, QStringLiteral("Datenbank beschädigt"));
        QVERIFY2(told[0].text.startsWith("Die Datenbank ist beschädigt, und es gibt kein Backup"),
                 qPrintable(told[0].text));
        QVERIFY(env.boxes(Kind::Question).isEmpty());
        QCOMPARE(testing_support::read_file(paths::db_path()), damaged);
    }

    void without_the_daily_backup_due_nothing_is_checked() {
        add_many_customers("Beschädigt");
        damage_middle_pages();
        QVERIFY(!app::open_database_at_start()); // auto_backup off
        QVERIFY(env.requests.isEmpty());
    }

    void a_database_that_cannot_be_opened_offers_the_newest_backup_at_start() {
        db::save_customer(customer_named("Im Backup"));
        db::backup_now();
        testing_support::write_file(paths::db_path(), std::string(4096, 'x'));

        env.answer = QStringLiteral("no");
        const std::exception_ptr declined = app::open_database_at_start();
        QVERIFY(declined);
        QCOMPARE(env.boxes(Kind::Question).size(), 1);
        QCOMPARE(env.boxes(Kind::Question)[0].title, QStringLiteral("Datenbank beschädigt"));

        env.answer = QStringLiteral("yes");
        QVERIFY(!app::open_database_at_start());
        QCOMPARE(db::count_customers(), 1);
        QCOMPARE(testing_support::read_file(paths::db_path().string() + ".before-restore"),
                 std::string(4096, 'x'));
    }
};

QTEST_MAIN(StartupSafetyTest)
#include "startup_safety_test.moc"
