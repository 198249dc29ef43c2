// The settings page: program paths stored at once and trimmed, the auto-backup switch, the data
// actions with their dialogs, messages and refreshes, and a clear box for every failure.
#include "app/customers_page.h"
#include "app/main_window.h"
#include "app/settings_page.h"
#include "core/db/backup.h"
#include "core/db/customers.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <map>
#include <nlohmann/json.hpp>

using testing_support::Record;
using testing_support::Recorders;

using prompts::Kind;
using testing_support::customer_named;

namespace {
QLineEdit* path_edit(const SettingsPage* page, const std::string& kind) {
    for (const auto& [key, edit] : page->path_edits) {
        if (key == kind) {
            return edit;
        }
    }
    return nullptr;
}

// Types the text into the line or spin box and leaves it with Return, as the user does.
template <class Field> void type_path(Field* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
    } else {
        QTest::keyClicks(edit, text);
    }
    QTest::keyClick(edit, Qt::Key_Return);
}

// The settings file as it is on disk.
nlohmann::ordered_json settings_file() {
    return nlohmann::ordered_json::parse(testing_support::read_file(paths::settings_path()));
}

void make_legacy_db(const std::filesystem::path& file) {
    SQLite::Database legacy(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    legacy.exec("CREATE TABLE customers (name TEXT, remote_id TEXT, connection_type TEXT, "
                "notes TEXT)");
    legacy.exec("INSERT INTO customers VALUES ('Alt AG', '123 456 789', 'AnyDesk', NULL), "
                "('Alt GmbH', '987654321', 'TeamViewer', 'Server')");
}
} // namespace

class SettingsPageTest : public QObject {
    Q_OBJECT

    // One data folder for the whole program: the settings store keeps the first one it saw.
    ui_test::Environment env;
    std::filesystem::path program_files;

    SettingsPage* page(MainWindow& window) {
        window.show();
        window.nav->button(2)->click();
        return window.settings_page();
    }

    QList<prompts::Request> boxes(Kind kind) const { return env.boxes(kind); }

private slots:
    void initTestCase() {
        // The known install locations are looked up under these bases, read at the first search.
        program_files = env.folder.root() / "Programme";
        std::filesystem::create_directories(program_files / "AnyDesk");
        testing_support::write_file(program_files / "AnyDesk" / "AnyDesk.exe", "");
        qputenv("ProgramFiles", QByteArray::fromStdString(program_files.string()));
        qputenv("ProgramFiles(x86)",
                QByteArray::fromStdString((env.folder.root() / "leer").string()));
    }

    void init() {
        env.reset();
        settings::set(settings::PATHS, settings::Value::object());
        settings::set(settings::AUTO_BACKUP, false);
    }

    void rows_show_stored_paths_and_found_programs_and_write_nothing() {
        settings::set(settings::PATHS, {{"teamviewer", "C:\\Tools\\TeamViewer.exe"}});
        const std::string file_before = testing_support::read_file(paths::settings_path());
        MainWindow window;
        SettingsPage* settings_page = page(window);
        QCOMPARE(testing_support::read_file(paths::settings_path()), file_before);

        auto* form = settings_page->findChild<QFormLayout*>();
        QStringList labels;
        QStringList placeholders;
        for (int row = 0; row < form->rowCount(); ++row) {
            labels << qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget())
                          ->text();
            QLayout* field = form->itemAt(row, QFormLayout::FieldRole)->layout();
            QCOMPARE(field->itemAt(0)->widget(), settings_page->path_edits[row].second);
            placeholders << settings_page->path_edits[row].second->placeholderText();
        }
        QCOMPARE(labels, (QStringList{"AnyDesk", "TeamViewer", "RustDesk", "HopToDesk", "VNC"}));
        const QString not_found = QStringLiteral("nicht gefunden – Pfad wählen");
        QCOMPARE(placeholders,
                 (QStringList{
                     QString::fromStdString((program_files / "AnyDesk" / "AnyDesk.exe").string()),
                     not_found, not_found, not_found, not_found}));
        QCOMPARE(path_edit(settings_page, "teamviewer")->text(),
                 QStringLiteral("C:\\Tools\\TeamViewer.exe"));
        QCOMPARE(path_edit(settings_page, "anydesk")->text(), QString());
    }

    void paths_are_stored_trimmed_at_once_and_emptied_ones_removed() {
        MainWindow window;
        SettingsPage* settings_page = page(window);
        QLineEdit* anydesk = path_edit(settings_page, "anydesk");
        QLineEdit* vnc = path_edit(settings_page, "vnc");

        type_path(anydesk, "  C:\\Tools\\AnyDesk.exe ");
        type_path(vnc, "D:\\VNC\\vncviewer.exe");
        QCOMPARE(anydesk->text(), QStringLiteral("  C:\\Tools\\AnyDesk.exe ")); // kept as typed
        QCOMPARE(settings_file()["paths"].dump(),
                 R"({"anydesk":"C:\\Tools\\AnyDesk.exe","vnc":"D:\\VNC\\vncviewer.exe"})");

        type_path(anydesk, "   ");
        QCOMPARE(settings_file()["paths"].dump(), R"({"vnc":"D:\\VNC\\vncviewer.exe"})");
        type_path(vnc, "");
        QCOMPARE(settings_file()["paths"].dump(), "{}");
    }

    void billing_settings_are_stored_at_once_and_a_wrong_rate_is_refused() {
        MainWindow window;
        SettingsPage* settings_page = page(window);
        QCOMPARE(settings_page->hourly_rate->text(), QString());
        QCOMPARE(settings_page->currency->text(), QStringLiteral("CHF"));
        QCOMPARE(settings_page->billing_step->currentText(), QStringLiteral("1 Minute (genau)"));
        QCOMPARE(settings_page->long_running->value(), 4);

        type_path(settings_page->hourly_rate, "150,5");
        QCOMPARE(settings_page->hourly_rate->text(), QStringLiteral("150.50"));
        QCOMPARE(settings_file()["hourly_rate_cents"].get<int>(), 15050);

        type_path(settings_page->hourly_rate, "150.555");
        QCOMPARE(boxes(Kind::Warning).size(), 1);
        QCOMPARE(boxes(Kind::Warning)[0].title, QStringLiteral("Stundensatz"));
        QCOMPARE(settings_page->hourly_rate->text(), QStringLiteral("150.50"));
        QCOMPARE(settings_file()["hourly_rate_cents"].get<int>(), 15050);

        type_path(settings_page->currency, " EUR ");
        QCOMPARE(settings_file()["currency"].get<std::string>(), std::string("EUR"));
        settings_page->billing_step->setCurrentIndex(4);
        emit settings_page->billing_step->activated(4);
        QCOMPARE(settings_file()["billing_step_minutes"].get<int>(), 15);
        type_path(settings_page->billing_minimum, "30");
        QCOMPARE(settings_file()["billing_minimum_minutes"].get<int>(), 30);
        type_path(settings_page->long_running, "6");
        QCOMPARE(settings_file()["long_running_hours"].get<int>(), 6);

        type_path(settings_page->hourly_rate, "");
        QVERIFY(settings_file()["hourly_rate_cents"].is_null());
        MainWindow again;
        QCOMPARE(page(again)->billing_step->currentText(), QStringLiteral("15 Minuten"));
        QCOMPARE(page(again)->hourly_rate->text(), QString());
    }

    void browse_stores_the_chosen_program_at_once() {
        MainWindow window;
        SettingsPage* settings_page = page(window);
        QLineEdit* vnc = path_edit(settings_page, "vnc");
        // The browse buttons sit in row order beside their fields.
        QList<QPushButton*> browse_buttons;
        for (QPushButton* candidate : settings_page->findChildren<QPushButton*>()) {
            if (candidate->text() == QStringLiteral("…")) {
                browse_buttons << candidate;
            }
        }
        QCOMPARE(browse_buttons.size(), 5);
        QCOMPARE(browse_buttons[4]->width(), 36);

        browse_buttons[4]->click(); // cancelled
        QCOMPARE(vnc->text(), QString());
        QCOMPARE(settings_file()["paths"].dump(), "{}");

        // The file dialog names files with '/'; field and settings hold the system's form.
        env.answers[Kind::OpenFile] = QStringLiteral("/opt/vnc/vncviewer.exe");
        const std::string stored = QDir::toNativeSeparators("/opt/vnc/vncviewer.exe").toStdString();
        browse_buttons[4]->click();
        const QList<prompts::Request> dialogs = boxes(Kind::OpenFile);
        QCOMPARE(dialogs.size(), 2);
        QCOMPARE(dialogs[0].title, QStringLiteral("VNC auswählen"));
        QCOMPARE(dialogs[0].filter, QStringLiteral("Programme (*.exe)"));
        QCOMPARE(vnc->text().toStdString(), stored);
        QCOMPARE(settings_file()["paths"].dump(), nlohmann::json({{"vnc", stored}}).dump());
    }

    void auto_backup_check_box_follows_and_stores_the_setting() {
        settings::set(settings::AUTO_BACKUP, true);
        {
            MainWindow window;
            QVERIFY(page(window)->auto_backup->isChecked());
        }
        settings::set(settings::AUTO_BACKUP, false);
        MainWindow window;
        QCheckBox* box = page(window)->auto_backup;
        QVERIFY(!box->isChecked());
        QCOMPARE(box->text(), QStringLiteral("Tägliches automatisches Backup (behält 14 Tage)"));
        box->click();
        QCOMPARE(settings_file()["auto_backup"].dump(), "true");
        box->click();
        QCOMPARE(settings_file()["auto_backup"].dump(), "false");
    }

    void restore_asks_first_and_no_changes_nothing() {
        db::save_customer(customer_named("Im Backup"));
        const std::filesystem::path backup = db::backup_now();
        db::save_customer(customer_named("Danach"));
        MainWindow window;
        SettingsPage* settings_page = page(window);
        QCOMPARE(window.customers->list->model()->rowCount(), 2);

        env.answers[Kind::OpenFile] = QString::fromStdString(backup.string());
        env.answer = QStringLiteral("no");
        settings_page->restore();
        const QList<prompts::Request> dialogs = boxes(Kind::OpenFile);
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0].title, QStringLiteral("Backup wählen"));
        QCOMPARE(dialogs[0].text, QString::fromStdString(paths::backup_dir().string()));
        QCOMPARE(dialogs[0].filter, QStringLiteral("Datenbank (*.db)"));
        const QList<prompts::Request> questions = boxes(Kind::Question);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions[0].title, QStringLiteral("Wiederherstellen"));
        QCOMPARE(questions[0].text, QStringLiteral("Aktuelle Daten durch das Backup ersetzen?"));
        QCOMPARE(db::count_customers(), 2);
        QVERIFY(!std::filesystem::exists(paths::db_path().string() + ".before-restore"));
        QCOMPARE(window.statusBar()->currentMessage(), QString());

        env.answer = QStringLiteral("yes");
        settings_page->restore();
        QCOMPARE(db::count_customers(), 1);
        QCOMPARE(window.customers->list->model()->rowCount(), 1);
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Backup wiederhergestellt"));
    }

    void data_actions_report_their_result() {
        const std::filesystem::path legacy = env.folder.root() / "fernliste.db";
        make_legacy_db(legacy);
        const std::filesystem::path empty_csv = env.folder.root() / "leer.csv";
        testing_support::write_file(empty_csv, "name;company\r\n");
        MainWindow window;
        SettingsPage* settings_page = page(window);

        env.answers[Kind::OpenFile] = QString::fromStdString(legacy.string());
        ui_test::button(settings_page, "Altes Wartorium übernehmen (fernliste.db) …")->click();
        env.answers[Kind::OpenFile] = QString::fromStdString(empty_csv.string());
        settings_page->imp_btn->click();
        QCOMPARE(window.customers->list->model()->rowCount(), 2);
        const QList<prompts::Request> infos = boxes(Kind::Information);
        QCOMPARE(infos.size(), 2);
        QCOMPARE(infos[0].title, QStringLiteral("Import"));
        QCOMPARE(infos[0].text, QStringLiteral("2 Kunden übernommen."));
        QCOMPARE(infos[1].text, QStringLiteral("0 Kunden importiert.\n\nErwartete Spalten: name, "
                                               "company, phone, email, tags, notes, favorite, "
                                               "type, address, label"));
        const QList<prompts::Request> opened = boxes(Kind::OpenFile);
        QCOMPARE(opened[0].title, QStringLiteral("Altes Wartorium wählen"));
        QCOMPARE(opened[0].filter, QStringLiteral("Datenbank (*.db)"));
        QCOMPARE(opened[1].title, QStringLiteral("CSV importieren"));
        QCOMPARE(opened[1].filter, QStringLiteral("CSV (*.csv *.txt)"));

        const std::filesystem::path exported = env.folder.root() / "kunden.csv";
        env.answers[Kind::SaveFile] = QString::fromStdString(exported.string());
        settings_page->exp_btn->click();
        QCOMPARE(QFileInfo(boxes(Kind::SaveFile)[0].text).fileName(),
                 QStringLiteral("Wartorium.csv"));
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("2 Zeilen exportiert"));
        QVERIFY(std::filesystem::exists(exported));

        ui_test::button(settings_page, "Backup jetzt")->click();
        const QString message = window.statusBar()->currentMessage();
        QVERIFY2(message.startsWith("Backup gespeichert: wartorium_") && message.endsWith(".db"),
                 qPrintable(message));
        QVERIFY(std::filesystem::exists(paths::backup_dir() /
                                        message.mid(message.indexOf("wartorium_")).toStdString()));
        QVERIFY(boxes(Kind::Critical).isEmpty());
    }

    void failures_get_a_box_with_their_text_and_change_nothing() {
        db::save_customer(customer_named("Bleibt"));
        const std::filesystem::path not_a_db = env.folder.root() / "kaputt.db";
        testing_support::write_file(not_a_db, "keine Datenbank");
        const std::filesystem::path bad_csv = env.folder.root() / "eine-spalte.csv";
        testing_support::write_file(bad_csv, "name\r\nMeier\r\n");
        MainWindow window;
        SettingsPage* settings_page = page(window);

        env.answers[Kind::OpenFile] = QString::fromStdString(not_a_db.string());
        settings_page->import_legacy();
        settings_page->restore();
        env.answers[Kind::OpenFile] = QString::fromStdString(bad_csv.string());
        settings_page->import_csv();
        env.answers[Kind::SaveFile] =
            QString::fromStdString((env.folder.root() / "fehlt" / "kunden.csv").string());
        settings_page->export_csv();
        // A file where the backups folder belongs makes the manual backup fail.
        std::filesystem::remove_all(paths::backup_dir());
        testing_support::write_file(env.folder.data_dir() / "Backups", "");
        settings_page->backup_now();
        std::filesystem::remove(env.folder.data_dir() / "Backups");

        const QList<prompts::Request> errors = boxes(Kind::Critical);
        const QList<std::pair<QString, QString>> expected = {
            {"Import", "Das alte Wartorium konnte nicht übernommen werden:\n"},
            {"Wiederherstellen", "Das Backup konnte nicht wiederhergestellt werden:\n"},
            {"Import", "CSV konnte nicht gelesen werden:\n"},
            {"Export", "CSV konnte nicht gespeichert werden:\n"},
            {"Backup", "Das Backup ist fehlgeschlagen:\n"},
        };
        QCOMPARE(errors.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(errors[i].title, expected[i].first);
            QVERIFY2(errors[i].text.startsWith(expected[i].second) &&
                         errors[i].text.size() > expected[i].second.size(),
                     qPrintable(errors[i].text));
        }
        QVERIFY(boxes(Kind::Information).isEmpty());
        QCOMPARE(window.statusBar()->currentMessage(), QString());
        QCOMPARE(db::count_customers(), 1);
        QCOMPARE(window.customers->list->model()->rowCount(), 1);
    }

    void an_import_that_stops_part_way_lists_the_customers_it_saved() {
        const std::filesystem::path csv = env.folder.root() / "kunden.csv";
        testing_support::write_file(
            csv, "name;company\r\nAnna;A\r\nBruno;B\r\nCarla;C;zu viel\r\nDora;D\r\n");
        MainWindow window;
        env.answers[Kind::OpenFile] = QString::fromStdString(csv.string());
        page(window)->import_csv();

        const QList<prompts::Request> errors = boxes(Kind::Critical);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.startsWith("CSV konnte nicht gelesen werden:\nZeile 4 hat 3 "
                                           "Zellen"),
                 qPrintable(errors[0].text));
        QCOMPARE(db::count_customers(), 2);
        QCOMPARE(window.customers->list->model()->rowCount(), 2);
        QCOMPARE(window.customers->count_lbl->text(), QStringLiteral("2 Kunden"));
        QVERIFY(boxes(Kind::Information).isEmpty());
    }

    void restore_refuses_a_database_that_is_no_backup() {
        std::filesystem::remove(paths::db_path().string() + ".before-restore");
        db::save_customer(customer_named("Bleibt"));
        const std::filesystem::path legacy = env.folder.root() / "Alt" / "fernliste.db";
        std::filesystem::create_directories(legacy.parent_path());
        make_legacy_db(legacy);
        MainWindow window;
        env.answers[Kind::OpenFile] = QString::fromStdString(legacy.string());
        page(window)->restore();

        const QList<prompts::Request> errors = boxes(Kind::Critical);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].title, QStringLiteral("Wiederherstellen"));
        QVERIFY2(errors[0].text.startsWith("Das Backup konnte nicht wiederhergestellt werden:\n"
                                           "Die gewählte Datei ist kein Backup dieses Programms"),
                 qPrintable(errors[0].text));
        QCOMPARE(db::count_customers(), 1);
        QVERIFY(!std::filesystem::exists(paths::db_path().string() + ".before-restore"));
        QCOMPARE(window.statusBar()->currentMessage(), QString());
    }

    void data_folder_is_handed_to_the_shell() {
        Recorders recorders;
        recorders.install_opener();
        MainWindow window;
        QAbstractButton* open = ui_test::button(page(window), "Datenordner öffnen");
        QCOMPARE(open->objectName(), QStringLiteral("flat"));
        open->click();
        QCOMPARE(
            recorders.wait_for(1),
            (std::vector<Record>{
                {testing_support::OPENER, {platform::path_to_utf8(paths::user_data_dir())}, ""}}));
        QVERIFY(boxes(Kind::Critical).isEmpty());
    }
};

QTEST_MAIN(SettingsPageTest)
#include "settings_page_test.moc"
