// Where and when the backups are made while the window runs: the day's backup when a day
// begins, the chosen backup folder, and the data folder standing in for one not reachable.
#include "app/main_window.h"
#include "app/settings/settings_page.h"
#include "core/backup_place.h"
#include "core/db/customers.h"
#include "core/logfile.h"
#include "core/wall_clock.h"
#include "platform/platform.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QDir>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <chrono>

using prompts::Kind;

namespace {
std::filesystem::path daily_in(const std::filesystem::path& folder) {
    return folder / ("wartorium_" + db::now_text().substr(0, 10) + ".db");
}

// Runs the check that the window's timer makes once a minute.
void check_the_day(MainWindow& window) {
    QTimer* check = window.findChild<QTimer*>("dailyBackup");
    QVERIFY(check && check->isActive());
    QMetaObject::invokeMethod(check, "timeout");
    ui_test::wait_for_daily_backup(window);
}

QAbstractButton* named_button(const QWidget* root, const QString& name) {
    for (QAbstractButton* candidate : ui_test::widgets<QAbstractButton>(root)) {
        if (candidate->accessibleName() == name) {
            return candidate;
        }
    }
    return nullptr;
}

int files_in(const std::filesystem::path& folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}
} // namespace

class DailyBackupTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;
    std::filesystem::path nas;

    SettingsPage* page(MainWindow& window) {
        window.show();
        window.nav->button(2)->click();
        return window.settings_page();
    }

private slots:
    void initTestCase() { logfile::setup(paths::log_path()); }

    void init() {
        env.reset();
        std::filesystem::remove_all(paths::backup_dir());
        nas = env.folder.root() / "NAS";
        std::filesystem::remove_all(nas);
        std::filesystem::create_directories(nas);
        settings::set(backup_place::FOLDER_KEY, settings::Value());
        settings::set(settings::AUTO_BACKUP, true);
        db::save_customer(testing_support::customer_named("Anna Aebi"));
    }

    void cleanup() {
        wall_clock::fix_now(std::nullopt);
        settings::set(settings::AUTO_BACKUP, false);
        settings::set(backup_place::FOLDER_KEY, settings::Value());
    }

    void a_window_left_open_makes_the_backup_of_each_new_day() {
        MainWindow window;
        ui_test::wait_for_daily_backup(window);
        const std::filesystem::path first = daily_in(paths::backup_dir());
        QVERIFY(std::filesystem::exists(first));
        check_the_day(window);
        QCOMPARE(files_in(paths::backup_dir()), 1);

        for (int days = 1; days <= 2; ++days) {
            wall_clock::fix_now(std::chrono::system_clock::now() +
                                std::chrono::hours(24 * days + 1));
            const std::filesystem::path next = daily_in(paths::backup_dir());
            QVERIFY(next != first);
            QVERIFY(!std::filesystem::exists(next));
            check_the_day(window);
            QVERIFY(std::filesystem::exists(next));
            check_the_day(window);
            QCOMPARE(files_in(paths::backup_dir()), 1 + days);
        }

        // Switched off, a new day makes nothing; switched on again, that day's backup follows.
        settings::set(settings::AUTO_BACKUP, false);
        wall_clock::fix_now(std::chrono::system_clock::now() + std::chrono::hours(24 * 3 + 1));
        check_the_day(window);
        QCOMPARE(files_in(paths::backup_dir()), 3);
        settings::set(settings::AUTO_BACKUP, true);
        check_the_day(window);
        QVERIFY(std::filesystem::exists(daily_in(paths::backup_dir())));
    }

    void backups_go_to_the_chosen_folder_and_to_the_data_folder_while_it_is_away() {
        settings::set(backup_place::FOLDER_KEY, platform::path_to_utf8(nas));
        MainWindow window;
        ui_test::wait_for_daily_backup(window);
        QVERIFY(std::filesystem::exists(daily_in(nas)));
        QVERIFY(!std::filesystem::exists(daily_in(paths::backup_dir())));
        QVERIFY(window.statusBar()->currentMessage().isEmpty());
        page(window)->backup_now();
        QCOMPARE(files_in(nas), 2);
        QVERIFY(env.boxes(Kind::Warning).isEmpty());

        // The drive is gone over night: the next day's backup is made in the data folder, and
        // the toast and the log say why.
        std::filesystem::remove_all(nas);
        wall_clock::fix_now(std::chrono::system_clock::now() + std::chrono::hours(25));
        check_the_day(window);
        QVERIFY(std::filesystem::exists(daily_in(paths::backup_dir())));
        QVERIFY(!std::filesystem::exists(nas));
        const QString told = window.statusBar()->currentMessage();
        QVERIFY2(told.startsWith(QStringLiteral("Der Backup-Ordner „%1“ ist nicht erreichbar")
                                     .arg(QString::fromStdString(platform::path_to_utf8(nas)))),
                 qPrintable(told));
        QVERIFY(testing_support::read_file(paths::log_path()).find("ist nicht erreichbar") !=
                std::string::npos);

        // "Backup jetzt" does the same and says so in a box.
        page(window)->backup_now();
        const QList<prompts::Request> warnings = env.boxes(Kind::Warning);
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings[0].title, QStringLiteral("Backup"));
        QVERIFY(warnings[0].text.contains("ist nicht erreichbar"));
        QCOMPARE(files_in(paths::backup_dir()), 2);
    }

    void the_backup_folder_is_chosen_typed_and_cleared_on_the_settings_page() {
        settings::set(settings::AUTO_BACKUP, false);
        MainWindow window;
        SettingsPage* settings_page = page(window);
        QLineEdit* field = settings_page->backup_folder;
        QVERIFY(field->text().isEmpty());

        env.answers[Kind::Folder] = QString::fromStdString(nas.string());
        named_button(settings_page, "Backup-Ordner wählen")->click();
        QCOMPARE(field->text(), QDir::toNativeSeparators(QString::fromStdString(nas.string())));
        QCOMPARE(backup_place::current(settings::store()).folder, nas);
        QVERIFY(env.boxes(Kind::Warning).isEmpty());
        settings_page->backup_now();
        QCOMPARE(files_in(nas), 1);

        // A folder that is not there is stored, with a box that says where backups go now.
        const std::filesystem::path usb = env.folder.root() / "USB" / "Backups";
        field->setText(QString::fromStdString(usb.string()));
        QMetaObject::invokeMethod(field, "editingFinished");
        const QList<prompts::Request> warnings = env.boxes(Kind::Warning);
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings[0].title, QStringLiteral("Backup-Ordner"));
        QVERIFY(warnings[0].text.contains(QString::fromStdString(paths::backup_dir().string())));
        QCOMPARE(*backup_place::chosen(settings::store()), usb);

        // An emptied field gives the data folder again.
        field->clear();
        QMetaObject::invokeMethod(field, "editingFinished");
        QCOMPARE(backup_place::chosen(settings::store()), std::nullopt);
        QCOMPARE(env.boxes(Kind::Warning).size(), 1);

        MainWindow next;
        QVERIFY(page(next)->backup_folder->text().isEmpty());
    }
};

QTEST_MAIN(DailyBackupTest)
#include "daily_backup_test.moc"
