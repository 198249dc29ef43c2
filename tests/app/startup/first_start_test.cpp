// The two steps at the end of the main window's construction: the start-up backup and the
// first-start offer to take over the predecessor's database.
#include "app/common/qt_text.h"
#include "app/main_window.h"
#include "core/db/customers.h"
#include "core/logfile.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QStatusBar>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <map>
#include <optional>

namespace {

// Long enough for the 400 ms single shot of the offer.
constexpr int OFFER_WAIT_MS = 700;

std::string today() {
    return db::now_text().substr(0, 10);
}

} // namespace

class FirstStartTest : public QObject {
    Q_OBJECT

    static constexpr const char* HOME_VARIABLES[] = {"HOME", "USERPROFILE"};
    std::map<std::string, std::optional<std::string>> saved_homes;

private slots:
    void initTestCase() {
        logfile::setup(paths::log_path());
        for (const char* name : HOME_VARIABLES) {
            saved_homes[name] = platform::env(name);
        }
    }

    void init() {
        env.reset();
        settings::set(settings::LEGACY_ASKED, false);
        settings::set(settings::AUTO_BACKUP, false);
        std::filesystem::remove_all(home());
        std::filesystem::create_directories(home());
        // The home folder is named by HOME on Linux and by USERPROFILE on Windows.
        for (const char* name : HOME_VARIABLES) {
            testing_support::set_env(name, platform::path_to_utf8(home()));
        }
        std::filesystem::remove_all(paths::backup_dir());
    }

    void cleanup() {
        for (const char* name : HOME_VARIABLES) {
            testing_support::set_env(name, saved_homes.at(name));
        }
    }

    void yesTakesTheFirstCandidateOverAndToasts() {
        make_legacy(home() / "Desktop" / "Alt" / "fernliste.db",
                    "('Hans', '123', 'TeamViewer', NULL), ('Anna', '456', NULL, 'Notiz')");
        make_legacy(home() / "Desktop" / "Neu" / "dist" / "fernliste.db",
                    "('Zweite', '9', '', '')");

        MainWindow window;
        window.show();
        QTRY_COMPARE(env.boxes(prompts::Kind::Question).size(), 1);
        const prompts::Request question = env.boxes(prompts::Kind::Question).front();
        QCOMPARE(question.title, QStringLiteral("Altes Wartorium gefunden"));
        const QString path =
            QDir::toNativeSeparators(path_to_qstring(home() / "Desktop" / "Alt" / "fernliste.db"));
        QCOMPARE(question.text, QStringLiteral("Es wurde ein altes Wartorium gefunden:\n") + path +
                                    QStringLiteral("\n\nKunden jetzt übernehmen?"));
        QCOMPARE(db::count_customers(), 2);
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("2 Kunden übernommen"));
        QVERIFY(settings::store().get_bool(settings::LEGACY_ASKED, false));
    }

    void noSetsTheFlagAndNoLaterStartAsks() {
        make_legacy(home() / "Desktop" / "Alt" / "fernliste.db", "('Hans', '123', NULL, NULL)");
        env.answer = QStringLiteral("no");
        {
            MainWindow window;
            QTRY_COMPARE(env.boxes(prompts::Kind::Question).size(), 1);
        }
        QCOMPARE(db::count_customers(), 0);
        QVERIFY(settings::store().get_bool(settings::LEGACY_ASKED, false));

        MainWindow later;
        QTest::qWait(OFFER_WAIT_MS);
        QCOMPARE(env.boxes(prompts::Kind::Question).size(), 1);
    }

    void unwritableSettingsEndTheOfferQuietly() {
        make_legacy(home() / "Desktop" / "Alt" / "fernliste.db", "('Hans', '123', NULL, NULL)");
        // A folder in the settings file's place makes every write fail.
        std::filesystem::remove(paths::settings_path());
        std::filesystem::create_directory(paths::settings_path());
        {
            MainWindow window;
            QTest::qWait(OFFER_WAIT_MS);
        }
        std::filesystem::remove(paths::settings_path());
        QVERIFY(env.boxes(prompts::Kind::Question).isEmpty());
        QVERIFY(env.boxes(prompts::Kind::Critical).isEmpty());
        QCOMPARE(db::count_customers(), 0);
    }

    void withoutCandidateTheFlagIsSetAllTheSame() {
        MainWindow window;
        QTest::qWait(OFFER_WAIT_MS);
        QVERIFY(env.requests.isEmpty());
        QVERIFY(settings::store().get_bool(settings::LEGACY_ASKED, false));
    }

    void databaseWithCustomersAsksNothingAndLeavesTheFlag() {
        make_legacy(home() / "Desktop" / "Alt" / "fernliste.db", "('Hans', '123', NULL, NULL)");
        db::save_customer(testing_support::customer_named("Bestand"));
        MainWindow window;
        QTest::qWait(OFFER_WAIT_MS);
        QVERIFY(env.requests.isEmpty());
        QVERIFY(!settings::store().get_bool(settings::LEGACY_ASKED, false));
    }

    void failedTakeoverIsToldAndKeepsTheRowsBefore() {
        make_legacy(home() / "Desktop" / "Alt" / "fernliste.db",
                    "('Hans', '123', NULL, NULL), ('Ohne Adresse', NULL, NULL, NULL), "
                    "('Nie', '789', NULL, NULL)");
        MainWindow window;
        QTRY_COMPARE(env.boxes(prompts::Kind::Critical).size(), 1);
        const prompts::Request box = env.boxes(prompts::Kind::Critical).front();
        QCOMPARE(box.title, QStringLiteral("Import"));
        QVERIFY2(box.text.startsWith("Altes Wartorium konnte nicht übernommen werden:\nNOT NULL"),
                 qPrintable(box.text));
        QCOMPARE(db::count_customers(), 2);
        QVERIFY(window.statusBar()->currentMessage().isEmpty());
    }

    void startupBackupFollowsTheSetting() {
        const auto daily = paths::backup_dir() / ("wartorium_" + today() + ".db");
        const auto start = [] {
            MainWindow window;
            window.show();
            ui_test::wait_for_daily_backup(window);
        };
        start();
        QVERIFY(!std::filesystem::exists(daily));

        settings::set(settings::AUTO_BACKUP, true);
        start();
        QVERIFY(std::filesystem::exists(daily));
    }

    void failedStartupBackupIsLoggedAndTheWindowIsBuilt() {
        settings::set(settings::AUTO_BACKUP, true);
        // A file where the backups folder belongs.
        std::filesystem::remove_all(paths::backup_dir());
        testing_support::write_file(paths::user_data_dir() / "Backups", "kein Ordner");

        MainWindow window;
        QVERIFY(window.customers != nullptr);
        window.show();
        ui_test::wait_for_daily_backup(window);
        std::filesystem::remove(paths::user_data_dir() / "Backups");

        const QStringList log =
            QString::fromStdString(testing_support::read_file(paths::log_path()))
                .split(QStringLiteral("\r\n"));
        const qsizetype record =
            log.indexOf(QRegularExpression(".*\\[ERROR\\] Backup fehlgeschlagen$"));
        QVERIFY2(record >= 0, qPrintable(log.join('\n')));
        QVERIFY2(log.value(record + 1).contains("filesystem_error"), qPrintable(log.join('\n')));
        QVERIFY2(log.value(record + 2).contains("Backups"), qPrintable(log.join('\n')));
    }

private:
    std::filesystem::path home() const { return env.folder.root() / "home"; }

    // A legacy database with the given rows (name, remote_id, connection_type, notes).
    static void make_legacy(const std::filesystem::path& file, const std::string& rows) {
        std::filesystem::create_directories(file.parent_path());
        SQLite::Database legacy(platform::path_to_utf8(file),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        legacy.exec("CREATE TABLE customers (name TEXT, remote_id, connection_type TEXT, notes)");
        legacy.exec("INSERT INTO customers VALUES " + rows);
    }

    ui_test::Environment env;
};

QTEST_MAIN(FirstStartTest)
#include "first_start_test.moc"
