// What start-up does to keep the data: one program per data folder, and a damaged database
// that is neither backed up over the good backups nor left without a way out.
#include "app/common/qt_text.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/startup/data_folder_lock.h"
#include "app/startup/database_start.h"
#include "core/db/backup.h"
#include "core/db/customers.h"
#include "core/logfile.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QFile>
#include <QListView>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>
#include <cctype>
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

// The lock file of a program that runs, or ran, on another computer of a shared data folder.
constexpr const char* ANOTHER_COMPUTER =
    "computer=BUERO-PC-2\nprocess=4711\nstarted=2026-12-20T08:15:00\n";

QString lock_file_line() {
    return "Sperrdatei: " + path_to_qstring(paths::lock_path());
}

QByteArray swapped_case(QByteArray name) {
    for (char& c : name) {
        c = std::islower(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(c))
                                                        : static_cast<char>(std::tolower(c));
    }
    return name;
}

std::filesystem::path today_backup() {
    return paths::backup_dir() / ("wartorium_" + db::now_text().substr(0, 10) + ".db");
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
        std::filesystem::remove_all(paths::lock_path());
    }

    void cleanup() { settings::set(settings::AUTO_BACKUP, false); }

    void a_second_program_on_the_data_folder_is_refused() {
        const app::DataFolderClaim first = app::claim_data_folder();
        QVERIFY(first.may_start && first.lock);
        QVERIFY(env.requests.isEmpty());

        const app::DataFolderClaim second = app::claim_data_folder();
        QVERIFY(!second.may_start && !second.lock);
        const QList<prompts::Request> told = env.boxes(Kind::Information);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].text, "Wartorium läuft bereits.\n\n" + lock_file_line());
    }

    void a_program_running_on_another_computer_is_named() {
        const std::unique_ptr<platform::LockedFile> held =
            platform::try_lock_file(paths::lock_path());
        QVERIFY(held);
        held->write(ANOTHER_COMPUTER);

        QVERIFY(!app::claim_data_folder().may_start);
        const QList<prompts::Request> told = env.boxes(Kind::Information);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].text, "Wartorium läuft bereits.\n\nEs läuft auf dem Computer "
                               "„BUERO-PC-2“ seit 20.12.2026 08:15.\n\n" +
                                   lock_file_line());
        QVERIFY(env.boxes(Kind::Question).isEmpty());
    }

    void a_program_holds_the_folder_until_it_is_killed() {
        QProcess holder;
        holder.start(path_to_qstring(platform::executable_dir() / "lock_holder"), {});
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("bereit"));

        QVERIFY(!app::claim_data_folder().may_start);
        QCOMPARE(env.boxes(Kind::Information).size(), 1);
        QCOMPARE(env.boxes(Kind::Information)[0].text,
                 "Wartorium läuft bereits.\n\n" + lock_file_line());

        // Killed as by a crash: whatever its lock file still says, the folder is free.
        holder.kill();
        QVERIFY(holder.waitForFinished(30000));
        env.requests.clear();
        const app::DataFolderClaim taken = app::claim_data_folder();
        QVERIFY(taken.may_start && taken.lock);
        QVERIFY(env.requests.isEmpty());
    }

    void a_program_started_from_here_does_not_keep_the_lock() {
        app::DataFolderClaim first = app::claim_data_folder();
        QVERIFY(first.lock);
        // Lives on for a while, as a remote session started from the program may.
        platform::spawn(platform::path_to_utf8(platform::executable_dir() / "lock_holder"),
                        {"idle"});
        // Linux wakes the starting process before the new one has closed the descriptors it
        // must not keep; a moment later only an inherited lock would still be held.
        QTest::qWait(500);
        first.lock.reset();
        QVERIFY(app::claim_data_folder().may_start);
        QVERIFY(env.requests.isEmpty());
    }

    void a_lock_no_running_program_holds_is_taken_over_data() {
        QTest::addColumn<QByteArray>("content");
        const QByteArray here = QByteArray::fromStdString(platform::computer_name());
        const QByteArray pid = QByteArray::number(qulonglong(platform::process_id()));
        // Under Wine every start, on Windows now and then, gets the id of the crashed program.
        QTest::newRow("this very process")
            << "computer=" + here + "\nprocess=" + pid + "\nstarted=2026-12-21T09:00:00\n";
        QTest::newRow("a process that ended")
            << "computer=" + here + "\nprocess=2000000000\nstarted=2026-12-21T09:00:00\n";
        QTest::newRow("this computer in other letters")
            << "computer=" + swapped_case(here) + "\nprocess=" + pid + "\n";
        QTest::newRow("empty, killed before it was written") << QByteArray();
        QTest::newRow("garbage") << QByteArray(600, '\xA5') + "\n=\ncomputer\n\0\n";
        QTest::newRow("the previous version's lock file")
            << pid + "\nWartorium\n" + here + "\n0b5f3b1e-6c1a-4d5e-9f1e-2f3a4b5c6d7e\n";
    }

    void a_lock_no_running_program_holds_is_taken_over() {
        QFETCH(QByteArray, content);
        testing_support::write_file(paths::lock_path(), content.toStdString());

        const app::DataFolderClaim taken = app::claim_data_folder();
        QVERIFY(taken.may_start && taken.lock);
        QVERIFY(env.requests.isEmpty());
        QVERIFY(!platform::try_lock_file(paths::lock_path()));
        // Replaced whole by this program's record, nothing of the old content left behind.
        const QString record = to_qstring(testing_support::read_file(paths::lock_path()));
        const QRegularExpression ours(
            "^computer=" + QRegularExpression::escape(to_qstring(platform::computer_name())) +
            "\nprocess=" + QString::number(platform::process_id()) +
            "\nstarted=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$");
        QVERIFY2(ours.match(record).hasMatch(), qPrintable(record));
    }

    void a_lock_of_another_computer_is_taken_over_only_when_the_user_agrees() {
        testing_support::write_file(paths::lock_path(), ANOTHER_COMPUTER);

        env.answer = QStringLiteral("no");
        const app::DataFolderClaim declined = app::claim_data_folder();
        QVERIFY(!declined.may_start && !declined.lock);
        const QList<prompts::Request> asked = env.boxes(Kind::Question);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].title, QStringLiteral("Datenordner gesperrt"));
        QVERIFY(asked[0].destructive);
        QVERIFY2(asked[0].text.startsWith("Laut der Sperrdatei „" +
                                          path_to_qstring(paths::lock_path()) +
                                          "“ arbeitet Wartorium auf dem Computer „BUERO-PC-2“ "
                                          "seit 20.12.2026 08:15 mit diesem Datenordner.") &&
                     asked[0].text.endsWith("Sperre übernehmen und Wartorium hier starten?"),
                 qPrintable(asked[0].text));
        QCOMPARE(testing_support::read_file(paths::lock_path()), std::string(ANOTHER_COMPUTER));

        env.requests.clear();
        env.answer = QStringLiteral("yes");
        const app::DataFolderClaim taken = app::claim_data_folder();
        QVERIFY(taken.may_start && taken.lock);
        QCOMPARE(env.boxes(Kind::Question).size(), 1);
        QVERIFY(testing_support::read_file(paths::lock_path())
                    .starts_with("computer=" + platform::computer_name() + "\n"));
    }

    void a_folder_in_the_place_of_the_lock_file_is_named_with_what_to_do() {
        std::filesystem::create_directories(paths::lock_path() / "Notizen");

        QVERIFY(!app::claim_data_folder().may_start);
        QVERIFY(env.boxes(Kind::Information).isEmpty());
        const QList<prompts::Request> told = env.boxes(Kind::Critical);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].text.startsWith("Wartorium kann nicht starten: „" +
                                         path_to_qstring(paths::lock_path()) +
                                         "“ ist ein Ordner.") &&
                     told[0].text.contains("verschiebe ihn oder benenne ihn um"),
                 qPrintable(told[0].text));
        QVERIFY(std::filesystem::is_directory(paths::lock_path() / "Notizen"));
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

        // The start opens the file as it is; the check comes with the day's backup, beside the
        // window. Declined: the window goes on, and the backup copies and prunes nothing.
        env.answer = QStringLiteral("no");
        QVERIFY(!app::open_database_at_start());
        QVERIFY(env.boxes(Kind::Question).isEmpty());
        {
            MainWindow window;
            window.show();
            QSignalSpy checked(&window, &MainWindow::start_checked);
            QVERIFY(checked.wait(20000));
        }
        const QList<prompts::Request> questions = env.boxes(Kind::Question);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions[0].title, QStringLiteral("Datenbank beschädigt"));
        QVERIFY2(questions[0].text.startsWith("Die Datenbank ist beschädigt. Das neueste Backup "
                                              "ist „" +
                                              path_to_qstring(newest.filename()) +
                                              "“.\n\nJetzt wiederherstellen?") &&
                     questions[0].text.contains("\n\nMeldung des Systems: "),
                 qPrintable(questions[0].text));
        QCOMPARE(backups(), before);
        QFile log(path_to_qstring(paths::log_path()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("[ERROR] Backup fehlgeschlagen\r\ndb::DamagedDatabase"));

        // Accepted: the newest backup comes back, the window shows it and backs it up.
        env.requests.clear();
        env.answer = QStringLiteral("yes");
        MainWindow window;
        window.show();
        QSignalSpy checked(&window, &MainWindow::start_checked);
        QVERIFY(checked.wait(20000));
        QCOMPARE(env.boxes(Kind::Question).size(), 1);
        QCOMPARE(db::count_customers(), 600);
        QVERIFY(std::filesystem::exists(paths::db_path().string() + ".before-restore"));
        QTRY_COMPARE(window.customers->list->model()->rowCount(), 600);
        ui_test::wait_for_daily_backup(window);
        QVERIFY2(std::filesystem::exists(today_backup()), "the restored data are backed up");
        QVERIFY(std::filesystem::exists(older));
    }

    void without_a_backup_the_user_is_told_and_nothing_is_changed() {
        settings::set(settings::AUTO_BACKUP, true);
        add_many_customers("Einziger Stand");
        damage_middle_pages();
        const std::string damaged = testing_support::read_file(paths::db_path());
        QVERIFY(!app::open_database_at_start());
        {
            MainWindow window;
            window.show();
            QSignalSpy checked(&window, &MainWindow::start_checked);
            QVERIFY(checked.wait(20000));
        }
        QList<prompts::Request> told = env.boxes(Kind::Critical);
        // The list met the damage first and said so; the offer names it.
        told.removeIf([](const prompts::Request& box) { return box.title == "Datenbank"; });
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
        QVERIFY(!app::open_database_at_start());
        MainWindow window; // auto_backup off
        window.show();
        QSignalSpy checked(&window, &MainWindow::start_checked);
        QVERIFY(checked.wait(5000));
        QVERIFY(env.boxes(Kind::Question).isEmpty());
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
