// The settings page: program paths stored at once and trimmed, the auto-backup switch, the data
// actions with their dialogs, messages and refreshes, and a clear box for every failure.
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/sessions/session_timer_bar.h"
#include "app/settings/settings_page.h"
#include "core/billing_settings.h"
#include "core/connectors/connection_kinds.h"
#include "core/connectors/connectors.h"
#include "core/db/backup.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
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
#include <cstdint>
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
        if (platform::running_system() != platform::System::windows) {
            QSKIP("The Windows programs' rows; the POSIX ones have a test of their own.");
        }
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

    void a_path_row_for_each_kind_with_a_program_in_table_order() {
        MainWindow window;
        QStringList rows;
        for (const auto& [kind, edit] : page(window)->path_edits) {
            rows << QString::fromStdString(kind);
        }
        QStringList with_program;
        for (const connectors::ConnectionKind& kind : connectors::CONNECTION_KINDS) {
            if (connectors::installed_program(kind.key) != nullptr) {
                with_program << QString::fromStdString(std::string(kind.key));
            }
        }
        QCOMPARE(rows, with_program);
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

    void rows_show_what_connecting_starts_and_read_a_stored_path_without_quotes() {
        if (platform::running_system() != platform::System::windows) {
            QSKIP("The Windows programs' rows; the POSIX ones have a test of their own.");
        }
        const std::filesystem::path tools = env.folder.root() / "Tools";
        std::filesystem::create_directories(tools);
        const QString vnc_path = QString::fromStdString((tools / "vncviewer.exe").string());
        testing_support::write_file(tools / "vncviewer.exe", "");
        // As a settings file written before paths were cleaned may hold it.
        settings::set(settings::PATHS, {{"vnc", "\"" + vnc_path.toStdString() + "\" "}});
        MainWindow window;
        SettingsPage* settings_page = page(window);

        QCOMPARE(path_edit(settings_page, "vnc")->text(), vnc_path);
        QStringList started;
        for (const QLabel* line : settings_page->started_programs) {
            started << line->text();
        }
        const QString anydesk =
            QString::fromStdString((program_files / "AnyDesk" / "AnyDesk.exe").string());
        QCOMPARE(started,
                 (QStringList{
                     "AnyDesk: " + anydesk + " (gefunden)",
                     "TeamViewer: das Programm, das für „teamviewer10:“-Links eingetragen ist",
                     "RustDesk: nichts – kein Programm gefunden, Verbinden ist so nicht möglich",
                     "HopToDesk: nichts – kein Programm gefunden, Verbinden ist so nicht möglich",
                     "VNC: " + vnc_path + " (hinterlegt)"}));
    }

    void a_path_that_names_no_program_is_marked_at_once() {
        if (platform::running_system() != platform::System::windows) {
            QSKIP("The Windows programs' rows; the POSIX ones have a test of their own.");
        }
        const std::filesystem::path tools = env.folder.root() / "Tools";
        std::filesystem::create_directories(tools);
        const std::filesystem::path program = tools / "AnyDesk.exe";
        testing_support::write_file(program, "");
        std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
        const QString program_path = QString::fromStdString(program.string());
        const QString gone = QString::fromStdString((tools / "weg.exe").string());
        const QString found =
            QString::fromStdString((program_files / "AnyDesk" / "AnyDesk.exe").string());
        MainWindow window;
        SettingsPage* settings_page = page(window);
        QLineEdit* edit = path_edit(settings_page, "anydesk");
        QLabel* note = settings_page->path_notes[0];
        QLabel* started = settings_page->started_programs[0];
        const auto marked = [&] {
            return note->isVisibleTo(settings_page) && edit->property("invalidPath").toBool();
        };
        QVERIFY(!marked());

        // As Explorer's "Als Pfad kopieren" gives it.
        type_path(edit, "\"" + program_path + "\"");
        QCOMPARE(settings_file()["paths"].dump(),
                 nlohmann::json({{"anydesk", program_path.toStdString()}}).dump());
        QVERIFY(!marked());
        QCOMPARE(started->text(), "AnyDesk: " + program_path + " (hinterlegt)");

        // While typing, before the field is left.
        edit->selectAll();
        QTest::keyClicks(edit, gone);
        QVERIFY(marked());
        QCOMPARE(note->text(), QStringLiteral("⚠ Hier gibt es keine Datei."));
        QCOMPARE(edit->accessibleDescription(), note->text());
        QCOMPARE(started->text(), "AnyDesk: " + found + " (gefunden)");
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(marked());
        QCOMPARE(settings_file()["paths"].dump(),
                 nlohmann::json({{"anydesk", gone.toStdString()}}).dump());

        type_path(edit, QString::fromStdString(tools.string()));
        QCOMPARE(note->text(),
                 QStringLiteral("⚠ Das ist ein Ordner: Wähle die Programmdatei darin."));
        QCOMPARE(started->text(),
                 "AnyDesk: " + QString::fromStdString(tools.string()) + " (hinterlegt)");
        type_path(edit, "");
        QVERIFY(!marked());
        QCOMPARE(started->text(), "AnyDesk: " + found + " (gefunden)");

        // A network path is judged when the field is left, not at every key.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("\\\\server\\share\\AnyDesk.exe"));
        QVERIFY(!marked());
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(marked());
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

    void the_pause_that_joins_sessions_is_stored_and_a_bad_stored_one_reads_as_ten_minutes() {
        settings::set(billing::CALL_GAP, settings::Value());
        {
            MainWindow window;
            SettingsPage* settings_page = page(window);
            QCOMPARE(settings_page->call_gap->value(), 10);
            QCOMPARE(settings_page->call_gap->text(), QStringLiteral("10 min Pause"));
            auto* form = qobject_cast<QFormLayout*>(
                settings_page->billing_minimum->parentWidget()->layout());
            QVERIFY(form);
            auto* label = qobject_cast<QLabel*>(form->labelForField(settings_page->call_gap));
            QVERIFY(label);
            QCOMPARE(label->text(), QStringLiteral("Sitzungen zusammenfassen bis"));
            type_path(settings_page->call_gap, "25");
            QCOMPARE(settings_file()["billing_call_gap_minutes"].get<int>(), 25);
            // Beyond the range the box keeps what it can hold.
            type_path(settings_page->call_gap, "999");
            QCOMPARE(settings_file()["billing_call_gap_minutes"].get<int>(), 99);
            type_path(settings_page->call_gap, "0");
            QCOMPARE(settings_file()["billing_call_gap_minutes"].get<int>(), 0);
            QCOMPARE(settings_page->call_gap->text(), QStringLiteral("aus"));
        }
        {
            MainWindow again;
            QCOMPARE(page(again)->call_gap->value(), 0);
        }
        for (const settings::Value& bad : {settings::Value(241), settings::Value(-3),
                                           settings::Value("15"), settings::Value(7.5)}) {
            settings::set(billing::CALL_GAP, bad);
            MainWindow window;
            QCOMPARE(page(window)->call_gap->value(), 10);
        }
    }

    void a_rate_beyond_ten_million_and_a_currency_that_is_no_code_are_refused() {
        MainWindow window;
        SettingsPage* settings_page = page(window);
        type_path(settings_page->hourly_rate, "10000000");
        QCOMPARE(settings_file()["hourly_rate_cents"].get<std::int64_t>(), 10'000'000'00);
        type_path(settings_page->hourly_rate, "10000000.99");
        QCOMPARE(boxes(Kind::Warning).size(), 1);
        QVERIFY2(boxes(Kind::Warning)[0].text.contains("„10000000.99“ ist keine gültige Zahl "
                                                       "zwischen 0 und 10000000."),
                 qPrintable(boxes(Kind::Warning)[0].text));
        QCOMPARE(settings_page->hourly_rate->text(), QStringLiteral("10000000.00"));
        QCOMPARE(settings_file()["hourly_rate_cents"].get<std::int64_t>(), 10'000'000'00);

        type_path(settings_page->currency, "eur");
        QCOMPARE(settings_page->currency->text(), QStringLiteral("EUR"));
        QCOMPARE(settings_file()["currency"].get<std::string>(), std::string("EUR"));
        int warned = 1;
        for (const char* bad :
             {"CHF</td></tr></table><h1>BEZAHLT</h1>", "EUROS1", "Fr.", "US$", "C H F"}) {
            type_path(settings_page->currency, bad);
            QCOMPARE(boxes(Kind::Warning).size(), ++warned);
            const prompts::Request warning = boxes(Kind::Warning).last();
            QCOMPARE(warning.title, QStringLiteral("Währung"));
            QCOMPARE(warning.text, QStringLiteral("Die Währung „%1“ ist kein Kürzel. Bitte ein bis "
                                                  "fünf Buchstaben eingeben, z. B. CHF oder EUR.")
                                       .arg(QString::fromUtf8(bad)));
            QCOMPARE(settings_page->currency->text(), QStringLiteral("EUR"));
            QCOMPARE(settings_file()["currency"].get<std::string>(), std::string("EUR"));
        }
        type_path(settings_page->currency, "  ");
        QCOMPARE(settings_file()["currency"].get<std::string>(), std::string("CHF"));
    }

    void posix_rows_name_the_programs_found_on_path() {
        if (platform::running_system() != platform::System::posix) {
            QSKIP("The POSIX programs' rows.");
        }
        if (connectors::find_exe("ssh")) {
            QSKIP("This machine has a terminal of its own.");
        }
        testing_support::Recorders recorders;
        const std::string freerdp = platform::path_to_utf8(recorders.install("xfreerdp3"));
        MainWindow window;
        SettingsPage* settings_page = page(window);

        QStringList labels;
        QStringList started;
        for (size_t row = 0; row < settings_page->path_edits.size(); ++row) {
            labels << QString::fromStdString(settings_page->path_edits[row].first);
            started << settings_page->started_programs[row]->text();
        }
        QCOMPARE(labels, (QStringList{"anydesk", "teamviewer", "rustdesk", "hoptodesk", "rdp",
                                      "ssh", "vnc"}));
        QCOMPARE(path_edit(settings_page, "rdp")->placeholderText(),
                 QString::fromStdString(freerdp));
        QCOMPARE(started[4], "RDP: " + QString::fromStdString(freerdp) + " (gefunden)");
        QCOMPARE(
            started[5],
            QStringLiteral("SSH: nichts – kein Programm gefunden, Verbinden ist so nicht möglich"));

        // Programs without extension can be chosen.
        const std::string chosen = platform::path_to_utf8(recorders.install("my-terminal"));
        env.answers[Kind::OpenFile] = QString::fromStdString(chosen);
        QPushButton* browse = nullptr;
        for (QPushButton* candidate : settings_page->findChildren<QPushButton*>()) {
            if (candidate->toolTip() == QStringLiteral("SSH-Pfad wählen")) {
                browse = candidate;
            }
        }
        QVERIFY(browse);
        browse->click();
        QCOMPARE(boxes(Kind::OpenFile).last().filter, QStringLiteral("Programme (*)"));
        QCOMPARE(settings_file()["paths"].dump(), nlohmann::json({{"ssh", chosen}}).dump());
        QCOMPARE(settings_page->started_programs[5]->text(),
                 "SSH: " + QString::fromStdString(chosen) + " (hinterlegt)");
    }

    void browse_stores_the_chosen_program_at_once() {
        if (platform::running_system() != platform::System::windows) {
            QSKIP("The Windows programs' rows; the POSIX ones have a test of their own.");
        }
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
        QCOMPARE(questions[0].text,
                 QStringLiteral("Aktuelle Daten durch das Backup ersetzen?\n\n%1\nStand %2: 1 "
                                "Kunden, 0 Sitzungen.")
                     .arg(QDir::toNativeSeparators(QString::fromStdString(backup.string())),
                          QFileInfo(QString::fromStdString(backup.string()))
                              .lastModified()
                              .toString("dd.MM.yyyy HH:mm")));
        QCOMPARE(db::count_customers(), 2);
        QVERIFY(!std::filesystem::exists(paths::db_path().string() + ".before-restore"));
        QCOMPARE(window.statusBar()->currentMessage(), QString());

        env.answer = QStringLiteral("yes");
        settings_page->restore();
        QCOMPARE(db::count_customers(), 1);
        QCOMPARE(window.customers->list->model()->rowCount(), 1);
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Backup wiederhergestellt"));
        const QList<prompts::Request> infos = boxes(Kind::Information);
        QCOMPARE(infos.size(), 1);
        QVERIFY2(infos[0].text.contains(QDir::toNativeSeparators(
                     QString::fromStdString(paths::db_path().string() + ".before-restore"))),
                 qPrintable(infos[0].text));
    }

    void restoring_while_a_session_runs_stores_it_first_and_its_undo_brings_it_back() {
        const db::Id cid = db::save_customer(customer_named("Anna Aebi"));
        const db::Id old_session = db::with_database([&](SQLite::Database& database) {
            database.exec("INSERT INTO sessions (customer_id, conn_type, started, ended, note) "
                          "VALUES (" +
                          std::to_string(cid) +
                          ", 'vnc', '2026-12-02T09:00:00', '2026-12-02T09:30:00', 'Alt')");
            return database.getLastInsertRowid();
        });
        const std::filesystem::path older = db::backup_now();
        const db::Id today = db::start_session(cid, std::nullopt, "vnc");
        MainWindow window;
        SettingsPage* settings_page = page(window);
        window.timer_bar->start(today, "Anna Aebi");
        window.findChild<QLineEdit*>("timerNote")->setText("Heute");

        env.answers[Kind::OpenFile] = QString::fromStdString(older.string());
        settings_page->restore();
        QVERIFY2(boxes(Kind::Question)
                     .value(0)
                     .text.endsWith(
                         "Die laufende Sitzung wird vorher beendet und gespeichert; danach ist sie "
                         "nur in der Sicherungskopie der jetzigen Daten."),
                 qPrintable(boxes(Kind::Question).value(0).text));
        QVERIFY(!window.timer_bar->running());
        QVERIFY(!window.timer_bar->isVisible());
        QCOMPARE(db::list_sessions("2000-01-01", "2999-12-31").size(), std::size_t{1});

        // The undo: the safety copy holds today's session with its end and note.
        const std::filesystem::path safety = paths::db_path().string() + ".before-restore";
        env.answers[Kind::OpenFile] = QString::fromStdString(safety.string());
        settings_page->restore();
        const std::vector<db::Session> sessions = db::list_sessions("2000-01-01", "2999-12-31");
        QCOMPARE(sessions.size(), std::size_t{2});
        QCOMPARE(sessions[0].id, today);
        QVERIFY(sessions[0].ended);
        QCOMPARE(sessions[0].note, std::string("Heute"));
        QCOMPARE(sessions[1].id, old_session);
        QCOMPARE(sessions[1].ended, std::optional<std::string>("2026-12-02T09:30:00"));
        QCOMPARE(sessions[1].note, std::string("Alt"));
        QVERIFY(boxes(Kind::Warning).isEmpty());
    }

    void a_file_that_is_no_backup_is_refused_before_any_question() {
        const std::filesystem::path legacy = env.folder.root() / "frage.db";
        make_legacy_db(legacy);
        const db::Id sid =
            db::start_session(db::save_customer(customer_named("Läuft")), std::nullopt, "vnc");
        MainWindow window;
        window.timer_bar->start(sid, "Läuft");
        env.answers[Kind::OpenFile] = QString::fromStdString(legacy.string());
        page(window)->restore();
        QVERIFY(boxes(Kind::Question).isEmpty());
        QCOMPARE(boxes(Kind::Critical).size(), 1);
        QVERIFY2(window.timer_bar->running(), "the session runs on");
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
        QCOMPARE(opened[1].title, QStringLiteral("Datei importieren"));
        QCOMPARE(opened[1].filter,
                 QStringLiteral("Importdateien (*.csv *.txt *.xml *.rdg *.rdp *.remmina *.reg)"));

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

    void a_second_takeover_tells_what_it_left_out_and_names_rows_named_by_id() {
        const std::filesystem::path legacy = env.folder.root() / "Zweimal" / "fernliste.db";
        std::filesystem::create_directories(legacy.parent_path());
        make_legacy_db(legacy);
        SQLite::Database(legacy.string(), SQLite::OPEN_READWRITE)
            .exec("INSERT INTO customers VALUES (NULL, '555 666', NULL, NULL)");
        MainWindow window;
        env.answers[Kind::OpenFile] = QString::fromStdString(legacy.string());
        page(window)->import_legacy();
        page(window)->import_legacy();

        const QList<prompts::Request> infos = boxes(Kind::Information);
        QCOMPARE(infos.size(), 2);
        QCOMPARE(infos[0].text, QStringLiteral("3 Kunden übernommen.\n\nOhne Namen, nach der "
                                               "Fernwartungs-ID benannt: 555 666."));
        QCOMPARE(infos[1].text,
                 QStringLiteral("0 Kunden übernommen.\n\n3 Kunden waren schon "
                                "übernommen und wurden nicht noch einmal angelegt."));
        QCOMPARE(db::count_customers(), 3);
        QCOMPARE(window.customers->list->model()->rowCount(), 3);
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
