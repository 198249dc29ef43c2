// Where the file dialogs of the pages start: exports and imports in the folder last used for
// their kind, else in Documents; programs in the programs folder; never the working folder.
#include "app/common/qt_text.h"
#include "app/main_window.h"
#include "app/reports/reports_page.h"
#include "app/settings/settings_page.h"
#include "support/temp_data_dir.h"
#include "ui_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <nlohmann/json.hpp>

using prompts::Kind;

namespace {
// A path as the dialogs are given it, compared as the system compares paths.
QString comparable(const QString& path) {
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
#ifdef _WIN32
    return clean.toLower();
#else
    return clean;
#endif
}

QString comparable(const std::filesystem::path& path) {
    return comparable(path_to_qstring(path));
}
} // namespace

class StartFoldersTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;
    QString documents;

    QString last_start(Kind kind) const {
        const QList<prompts::Request> shown = env.boxes(kind);
        return shown.isEmpty() ? QString() : comparable(shown.last().text);
    }

private slots:
    void initTestCase() {
#ifdef _WIN32
        documents = comparable(qEnvironmentVariable("USERPROFILE") + "/Documents");
#else
        // A home of the test's own, with the Documents folder the desktop would make.
        const std::filesystem::path home = env.folder.root() / "home";
        std::filesystem::create_directories(home / "Documents");
        qputenv("HOME", QByteArray::fromStdString(home.string()));
        documents = comparable(home / "Documents");
#endif
        QVERIFY(!documents.startsWith(comparable(QDir::currentPath())));
    }
    void init() {
        env.reset();
    }

    void exports_and_imports_start_in_the_folder_last_used_for_their_kind() {
        MainWindow window;
        window.show();
        SettingsPage* settings_page = window.settings_page();
        ReportsPage* reports = window.reports();

        settings_page->exp_btn->click(); // cancelled: nothing is remembered
        QCOMPARE(last_start(Kind::SaveFile), comparable(documents + "/Wartorium.csv"));
        settings_page->imp_btn->click();
        QCOMPARE(last_start(Kind::OpenFile), documents);

        const std::filesystem::path exports = env.folder.root() / to_path("Exporte für Kunden");
        std::filesystem::create_directories(exports);
        env.answers[Kind::SaveFile] = path_to_qstring(exports / "kunden.csv");
        settings_page->exp_btn->click();
        QVERIFY(std::filesystem::exists(exports / "kunden.csv"));
        env.answers.clear();
        settings_page->exp_btn->click();
        QCOMPARE(last_start(Kind::SaveFile), comparable(exports / "Wartorium.csv"));
        settings_page->imp_btn->click();
        QCOMPARE(last_start(Kind::OpenFile), comparable(exports));

        // Reports keep a folder of their own, under their proposed names.
        reports->export_pdf();
        QCOMPARE(QFileInfo(last_start(Kind::SaveFile)).path(), documents);
        const std::filesystem::path report_folder = env.folder.root() / "Rapporte";
        std::filesystem::create_directories(report_folder);
        env.answers[Kind::SaveFile] = path_to_qstring(report_folder / to_path("März.csv"));
        reports->export_csv();
        env.answers.clear();
        reports->export_csv();
        QCOMPARE(QFileInfo(last_start(Kind::SaveFile)).path(), comparable(report_folder));
        QVERIFY(QFileInfo(last_start(Kind::SaveFile))
                    .fileName()
                    .startsWith(comparable(QStringLiteral("Rapport_"))));

        // Kept in the settings file, beside the other settings.
        const auto stored = nlohmann::ordered_json::parse(
            testing_support::read_file(paths::settings_path()), nullptr, false);
        QCOMPARE(comparable(QString::fromStdString(stored["last_folders"].value("customers", ""))),
                 comparable(exports));
        QCOMPARE(comparable(QString::fromStdString(stored["last_folders"].value("reports", ""))),
                 comparable(report_folder));
        QVERIFY(stored.contains("auto_backup"));

        // A folder that is gone: Documents again.
        std::filesystem::remove_all(exports);
        settings_page->exp_btn->click();
        QCOMPARE(last_start(Kind::SaveFile), comparable(documents + "/Wartorium.csv"));
    }

    void programs_are_chosen_from_the_programs_folder() {
        MainWindow window;
        SettingsPage* settings_page = window.settings_page();
        ui_test::button(settings_page, QStringLiteral("…"))->click();
#ifdef _WIN32
        const QString programs = comparable(qEnvironmentVariable("ProgramFiles"));
#else
        const QString programs = comparable(QStringLiteral("/usr/bin"));
#endif
        QCOMPARE(last_start(Kind::OpenFile), programs);
    }
};

QTEST_MAIN(StartFoldersTest)
#include "start_folders_test.moc"
