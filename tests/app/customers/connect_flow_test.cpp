// Connecting from the customers page, end to end with a recording program in place of the
// remote-support program, and the two copy actions with the clipboard.
#include "app/common/password_clipboard.h"
#include "app/customers/customer_detail_pane.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/sessions/session_timer_bar.h"
#include "core/connectors/connectors.h"
#include "core/db/credentials.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "core/logfile.h"
#include "core/vault.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/db_data.h"
#include "support/team_double.h"
#include "ui_test_support.h"

#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

using prompts::Kind;
using testing_support::connection_to;
using testing_support::customer_named;
using testing_support::Record;
using ui_test::button;
using ui_test::label_texts;
using namespace std::chrono_literals;

namespace {
const std::string TODAY_FROM = "2000-01-01";

std::string today() {
    return QDate::currentDate().toString(Qt::ISODate).toStdString();
}

std::vector<db::Session> sessions_of(db::Id cid) {
    return db::list_sessions(TODAY_FROM, today(), cid);
}

QWidget* pane(const MainWindow& window) {
    return window.customers->detail->content();
}

// The "Verbinden" button of the n-th connection row of the detail pane.
QAbstractButton* connect_button(const MainWindow& window, int row = 0) {
    const QList<QFrame*> rows = ui_test::widgets<QFrame>(pane(window), "connRow");
    return rows.size() > row ? ui_test::widgets<QAbstractButton>(rows[row], "connectBtn").value(0)
                             : nullptr;
}

QString toast(const MainWindow& window) {
    return window.statusBar()->currentMessage();
}
} // namespace

class ConnectFlowTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;
    std::optional<testing_support::Recorders> recorders;
    std::filesystem::path recorder;
    // The starts that recorded() has already handed out.
    std::vector<Record> seen;

    // TeamViewer's path in the failure cases names a folder, which no system runs. Its blank gets
    // it quoted on the command line: Wine takes an unquoted folder for a missing program.
    std::filesystem::path not_runnable() const { return env.folder.root() / "Team Viewer"; }

    // Lets the recording program stand in for the program of these kinds.
    void use_recorder_for(std::initializer_list<const char*> kinds) {
        settings::Value paths = settings::Value::object();
        for (const char* kind : kinds) {
            paths[kind] = platform::path_to_utf8(recorder);
        }
        settings::set(settings::PATHS, paths);
    }

    // What the recording program was handed at its next start: its arguments, then "stdin:"
    // and what it read on standard input when it was given something there.
    QStringList recorded() {
        std::vector<Record> records = recorders->wait_for(seen.size() + 1);
        for (const Record& old : seen) {
            if (const auto found = std::find(records.begin(), records.end(), old);
                found != records.end()) {
                records.erase(found);
            }
        }
        if (records.size() != 1) {
            return {QStringLiteral("(started %1 times)").arg(records.size())};
        }
        seen.push_back(records.front());
        QStringList handed;
        for (const std::string& arg : records.front().args) {
            handed << QString::fromStdString(arg);
        }
        if (!records.front().input.empty()) {
            handed << QStringLiteral("stdin:") << QString::fromStdString(records.front().input);
        }
        return handed;
    }

private slots:
    void initTestCase() { logfile::setup(paths::log_path()); }

    void init() {
        env.reset();
        recorders.emplace();
        seen.clear();
        recorder = recorders->install("fernwartung");
        use_recorder_for({"vnc", "anydesk"});
        password_clipboard::set_clear_interval(30s);
        QGuiApplication::clipboard()->clear();
    }

    void road_of_one_connection() {
        const db::Id cid = db::save_customer(customer_named("Huber & 'Co' <AG>"));
        const db::Id conn = db::save_connection(cid, connection_to("vnc", "  srv01:5901 "));
        MainWindow window;
        window.show();
        auto* bar = window.findChild<QFrame*>("timerBar");
        QVERIFY(!bar->isVisibleTo(&window));

        connect_button(window)->click();
        QCOMPARE(recorded(), QStringList{"srv01:5901"});

        const std::vector<db::Session> running = sessions_of(cid);
        QCOMPARE(running.size(), size_t(1));
        QCOMPARE(running[0].connection_id, std::optional<db::Id>(conn));
        QCOMPARE(running[0].conn_type, std::string("vnc"));
        QVERIFY(!running[0].ended);
        QVERIFY(bar->isVisibleTo(&window));
        QTRY_COMPARE(window.findChild<QLabel*>("timerLabel")->text(),
                     QStringLiteral("⏱  <b>Huber &amp; &#x27;Co&#x27; &lt;AG&gt;</b> · VNC "
                                    "srv01:5901"));
        QCOMPARE(window.findChild<QLabel*>("timerTime")->text(), QStringLiteral("00:00:00"));
        QCOMPARE(toast(window), QStringLiteral("Verbinde mit Huber & 'Co' <AG> …"));
        QVERIFY(QString::fromStdString(testing_support::read_file(paths::log_path()))
                    .contains("[INFO] Verbindung vnc Huber & 'Co' <AG>"));

        QTest::keyClicks(window.findChild<QLineEdit*>("timerNote"), "  Drucker eingerichtet  ");
        button(bar, "Sitzung beenden")->click();
        const std::vector<db::Session> ended = sessions_of(cid);
        QCOMPARE(ended.size(), size_t(1));
        QVERIFY(ended[0].ended);
        QCOMPARE(ended[0].note, std::string("Drucker eingerichtet"));
        QVERIFY(!bar->isVisibleTo(&window));
        QCOMPARE(toast(window), QStringLiteral("Sitzung gespeichert"));
        // The pages hear of the change once the event loop runs.
        QCoreApplication::processEvents();
        const QString line = label_texts(pane(window), "subtle").value(0);
        QVERIFY2(line.endsWith("  ·  0 min  ·  VNC – Drucker eingerichtet"), qPrintable(line));
    }

    // A login that may not change data starts the program and records nothing; the status bar
    // says so at the first connect only.
    void a_reader_connects_without_a_session() {
        const db::Id cid = db::save_customer(customer_named("Anna Aebi"));
        db::save_connection(cid, connection_to("vnc", "anna-pc"));
        testing_support::TeamDoubleInUse team;
        team->may_change = false;
        MainWindow window;
        window.show();

        connect_button(window)->click();
        QCOMPARE(recorded(), QStringList{"anna-pc"});
        QCOMPARE(toast(window), QStringLiteral("Nur Lesezugriff: Das Programm ist gestartet, eine "
                                               "Sitzung wird aber nicht erfasst."));
        QVERIFY(!window.timer_bar->running());
        QVERIFY(sessions_of(cid).empty());

        window.statusBar()->clearMessage();
        connect_button(window)->click();
        QCOMPARE(recorded(), QStringList{"anna-pc"});
        QCOMPARE(toast(window), QString());
        QVERIFY(sessions_of(cid).empty());
        QVERIFY(env.boxes(Kind::Critical).isEmpty());
    }

    void connecting_a_second_customer_ends_the_first() {
        const db::Id first = db::save_customer(customer_named("Anna Aebi"));
        db::save_connection(first, connection_to("vnc", "anna-pc"));
        const db::Id second = db::save_customer(customer_named("Bruno Baumann"));
        db::save_connection(second, connection_to("vnc", "bruno-pc"));
        MainWindow window;
        window.show();

        connect_button(window)->click();
        QCOMPARE(recorded(), QStringList{"anna-pc"});
        window.findChild<QLineEdit*>("timerNote")->setText("erste Sitzung");
        window.customers->list->setCurrentIndex(window.customers->list->model()->index(1, 0));
        connect_button(window)->click();
        QCOMPARE(recorded(), QStringList{"bruno-pc"});

        const std::vector<db::Session> anna = sessions_of(first);
        QCOMPARE(anna.size(), size_t(1));
        QVERIFY(anna[0].ended);
        QCOMPARE(anna[0].note, std::string("erste Sitzung"));
        const std::vector<db::Session> bruno = sessions_of(second);
        QCOMPARE(bruno.size(), size_t(1));
        QVERIFY(!bruno[0].ended);
        QCOMPARE(window.timer_bar->session_id(), std::optional<qint64>(bruno[0].id));
        QTRY_COMPARE(window.findChild<QLabel*>("timerLabel")->text(),
                     QStringLiteral("⏱  <b>Bruno Baumann</b> · VNC bruno-pc"));
        QCOMPARE(window.findChild<QLabel*>("timerTime")->text(), QStringLiteral("00:00:00"));
        QVERIFY(window.findChild<QLineEdit*>("timerNote")->text().isEmpty());
        QCOMPARE(toast(window), QStringLiteral("Verbinde mit Bruno Baumann …"));
    }

    void double_click_connects_the_first_connection() {
        const db::Id bare = db::save_customer(customer_named("Anna Aebi"));
        const db::Id two = db::save_customer(customer_named("Bruno Baumann"));
        db::save_connection(two, connection_to("vnc", "erste"));
        db::save_connection(two, connection_to("vnc", "zweite"));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QListView* list = window.customers->list;
        // The press of a real double-click comes first (QTest's double-click sends only the
        // second one).
        const auto double_click = [list](int row) {
            const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        };

        double_click(0);
        QCOMPARE(window.customers->current_id, std::optional<db::Id>(bare));
        QVERIFY(sessions_of(bare).empty());
        QVERIFY(!window.timer_bar->running());

        double_click(1);
        QCOMPARE(window.customers->current_id, std::optional<db::Id>(two));
        QCOMPARE(recorded(), QStringList{"erste"});
        QCOMPARE(sessions_of(two).size(), size_t(1));
    }

    void the_keyboard_connects_and_escape_empties_the_search() {
        db::save_customer(customer_named("Anna Aebi"));
        const db::Id bruno = db::save_customer(customer_named("Bruno Baumann"));
        db::save_connection(bruno, connection_to("vnc", "erste"));
        db::save_connection(bruno, connection_to("vnc", "zweite"));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* search = window.customers->search;
        QListView* list = window.customers->list;
        search->setFocus();

        // Two listed: Enter connects none of them.
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(sessions_of(bruno).empty());
        QVERIFY(!window.timer_bar->running());

        // One listed: Enter connects its first connection, and the focus comes back.
        QTest::keyClicks(search, QStringLiteral("bruno"));
        QCOMPARE(list->model()->rowCount(), 1);
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(recorded(), QStringList{"erste"});
        QCOMPARE(sessions_of(bruno).size(), size_t(1));
        QVERIFY(search->hasFocus());

        QTest::keyClick(search, Qt::Key_Escape);
        QVERIFY(search->text().isEmpty());
        QCOMPARE(list->model()->rowCount(), 2);

        // Enter on a row connects it, as the double-click does.
        list->setFocus();
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(recorded(), QStringList{"erste"});
        QCOMPARE(sessions_of(bruno).size(), size_t(2));
    }

    void stored_password_reaches_the_program_data() {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("handed");
        QTest::newRow("readable") << true
                                  << QStringList{"123456789", "--with-password",
                                                 "stdin:", "Geheim 1ä\n"};
        QTest::newRow("made elsewhere") << false << QStringList{"123456789"};
    }
    void stored_password_reaches_the_program() {
        QFETCH(bool, readable);
        QFETCH(QStringList, handed);
        const db::Id cid = db::save_customer(customer_named("Anna Aebi"));
        db::ConnectionData data = connection_to("anydesk", "123 456 789");
        data.password_enc = readable ? vault::encrypt("Geheim 1ä", false) : "bm90IG91cnM=";
        db::save_connection(cid, data);
        MainWindow window;
        window.show();
        connect_button(window)->click();
        QCOMPARE(recorded(), handed);
        QVERIFY(env.requests.isEmpty());
        QCOMPARE(sessions_of(cid).size(), size_t(1));
    }

    void failed_launch_shows_why_and_starts_no_session_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        // A pattern of what ends the box; without one the message is the whole text.
        QTest::addColumn<QString>("ending");
        // What the log names as started.
        QTest::addColumn<QString>("started");
        // An unknown kind has no program whose path could be set.
        QTest::newRow("unknown type") << "telnet"
                                      << "123 456 789"
                                      << "Unbekannter Verbindungstyp: telnet"
                                      << ""
                                      << "nichts";
        // The program and the places looked at, then where its path is set, once.
        QTest::newRow("program missing")
            << "rustdesk"
            << "123 456 789"
            << "RustDesk wurde nicht gefunden.\nGesucht:\n• "
            << "\\S\n\nDen Programmpfad kannst du unter Einstellungen › Programme › RustDesk "
               "festlegen\\."
            << "RustDesk";
        if (platform::running_system() == platform::System::windows) {
            // The path of Windows's own program cannot be set: no hint on it.
            QTest::newRow("system program missing")
                << "rdp"
                << "srv01"
                << "Das Programm „mstsc"
                << "“ wurde nicht gefunden\\.\nGesucht\\b[^\n]*(\n• \\S+)?"
                   "\n\nMeldung des Systems: \\[WinError [23]\\] \\S.*"
                << QString::fromStdString(platform::system_program("mstsc"));
            // Without Windows Terminal the SSH session opens in a console, which is missing here.
            QTest::newRow("console missing")
                << "ssh"
                << "srv01"
                << "Das Programm „cmd"
                << "“ wurde nicht gefunden\\.\nGesucht\\b[^\n]*(\n• \\S+)?"
                   "\n\nMeldung des Systems: \\[WinError [23]\\] \\S.*"
                << QString::fromStdString(platform::system_program("cmd"));
        } else {
            // The names looked for in the folders, then where the path is set.
            QTest::newRow("rdp client missing")
                << "rdp"
                << "srv01"
                << "RDP wurde nicht gefunden.\nGesucht:\n• „xfreerdp3“, „xfreerdp“, „remmina“"
                << "[^\n]* in den Ordnern des Suchpfads \\(PATH\\)[^\n]*\n\nDen Programmpfad "
                   "kannst du unter Einstellungen › Programme › RDP festlegen\\."
                << "RDP";
            QTest::newRow("terminal missing")
                << "ssh"
                << "srv01"
                << "SSH wurde nicht gefunden.\nGesucht:\n• „x-terminal-emulator“, "
                   "„gnome-terminal“, „konsole“, „xterm“"
                << "[^\n]* in den Ordnern des Suchpfads \\(PATH\\)[^\n]*\n\nDen Programmpfad "
                   "kannst du unter Einstellungen › Programme › SSH festlegen\\."
                << "SSH";
        }
        // The German sentence first, the system's own text (its wording the system's) after it.
        QTest::newRow("program refused")
            << "teamviewer"
            << "123 456 789"
            << "Programm konnte nicht gestartet werden:\nDer Zugriff wurde verweigert"
            << "\n\nMeldung des Systems: \\[WinError 5\\] \\S.*"
            << QString::fromStdString(platform::path_to_utf8(not_runnable()));
        // A refusal is about the connection's own values: its message stands alone.
        QTest::newRow("file address") << "web"
                                      << "file:///C:/Users/Public/payload.exe"
                                      << "Nur http- und https-Adressen können geöffnet werden."
                                      << ""
                                      << "nichts";
        QTest::newRow("look-alike dashes")
            << "teamviewer"
            << "－－plain"
            << "Ungültiges Zeichen in Adresse oder Benutzername: － (U+FF0D)"
            << ""
            << "nichts";
        QTest::newRow("leading slash")
            << "teamviewer"
            << "/install"
            << "Adresse oder Benutzername darf nicht mit einem Schrägstrich („/“) beginnen."
            << ""
            << "nichts";
    }
    void failed_launch_shows_why_and_starts_no_session() {
        QFETCH(QString, type);
        QFETCH(QString, address);
        QFETCH(QString, message);
        QFETCH(QString, ending);
        QFETCH(QString, started);
        if (type == "rdp" && testing_support::system_brings("mstsc")) {
            QSKIP("The system brings its own Remote Desktop client.");
        }
        if (type == "ssh" &&
            (testing_support::system_brings("cmd") || platform::find_on_path("wt"))) {
            QSKIP("The system brings a console for SSH.");
        }
        if (platform::running_system() == platform::System::posix &&
            (type == "rdp" || type == "ssh") && connectors::find_exe(type.toStdString())) {
            QSKIP("This machine has a program of that kind of its own.");
        }
        std::filesystem::create_directories(not_runnable());
        settings::set(settings::PATHS, {{"teamviewer", platform::path_to_utf8(not_runnable())}});
        const db::Id cid = db::save_customer(customer_named("Anna Aebi"));
        db::ConnectionData data = connection_to(type.toStdString(), address.toStdString());
        data.username = "admin";
        data.password_enc = vault::encrypt("Geheim 1ä", false);
        db::save_connection(cid, data);
        MainWindow window;
        window.show();
        connect_button(window)->click();

        const QList<prompts::Request> boxes = env.boxes(Kind::Critical);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Verbindung"));
        if (ending.isEmpty()) {
            QCOMPARE(boxes[0].text, message);
        } else {
            QVERIFY2(boxes[0].text.startsWith(message), qPrintable(boxes[0].text));
            const QRegularExpression end(ending + '$');
            QVERIFY2(end.match(boxes[0].text).hasMatch(), qPrintable(boxes[0].text));
        }
        QVERIFY(recorders->once_settled().empty());
        QVERIFY(sessions_of(cid).empty());
        QVERIFY(!window.timer_bar->running());
        QVERIFY(toast(window).isEmpty());

        // The log keeps what was started and what the user was told, never the password.
        QString told = boxes[0].text;
        const QString log = QString::fromStdString(testing_support::read_file(paths::log_path()));
        QVERIFY2(log.contains(QStringLiteral("[WARNING] Verbindung fehlgeschlagen: %1 Anna Aebi, "
                                             "gestartet: %2: %3\r\n")
                                  .arg(type, started, told.replace('\n', QStringLiteral("\\n")))),
                 qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("Geheim")));
    }

    void session_that_cannot_be_recorded_is_reported() {
        const db::Id cid = db::save_customer(customer_named("Anna Aebi"));
        db::save_connection(cid, connection_to("vnc", "anna-pc"));
        MainWindow window;
        window.show();
        {
            ui_test::VanishedDatabase vanished;
            connect_button(window)->click();
            QCOMPARE(recorded(), QStringList{"anna-pc"});
        }
        const QList<prompts::Request> boxes = env.boxes(Kind::Critical);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Verbindung"));
        QVERIFY(boxes[0].text.startsWith(
            "Das Programm wurde gestartet, die Sitzung konnte aber nicht erfasst werden:\n"));
        QVERIFY(!window.timer_bar->running());
        QVERIFY(sessions_of(cid).empty());
        const QString log = QString::fromStdString(testing_support::read_file(paths::log_path()));
        QVERIFY2(log.contains(QStringLiteral("[WARNING] Sitzung nicht erfasst: vnc Anna Aebi: ") +
                              QString(boxes[0].text).replace('\n', QStringLiteral("\\n"))),
                 qPrintable(log));

        connect_button(window)->click();
        QCOMPARE(recorded(), QStringList{"anna-pc"});
        QCOMPARE(sessions_of(cid).size(), size_t(1));
    }

    void id_button_copies_the_address_as_stored() {
        db::save_connection(db::save_customer(customer_named("Anna Aebi")),
                            connection_to("anydesk", " 123 456 789 "));
        MainWindow window;
        window.show();
        button(pane(window), "ID")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(" 123 456 789 "));
        QCOMPARE(toast(window), QStringLiteral("ID kopiert"));
    }

    // The password is marked as secret and cleared after the interval, unless something else
    // was copied meanwhile.
    void copied_password_is_cleared_only_when_unchanged_data() {
        QTest::addColumn<QString>("copied_meanwhile");
        QTest::addColumn<QString>("left");
        QTest::newRow("unchanged") << QString() << QString();
        QTest::newRow("other text copied") << QStringLiteral("Notiz") << QStringLiteral("Notiz");
    }
    void copied_password_is_cleared_only_when_unchanged() {
        QFETCH(QString, copied_meanwhile);
        QFETCH(QString, left);
        db::ConnectionData data = connection_to("anydesk", "123 456 789");
        data.password_enc = vault::encrypt("Geheim 1", false);
        db::save_connection(db::save_customer(customer_named("Anna Aebi")), data);
        password_clipboard::set_clear_interval(1000ms);
        MainWindow window;
        window.show();
        QClipboard* clipboard = QGuiApplication::clipboard();

        QAbstractButton* key = button(pane(window), "🔑");
        QCOMPARE(
            key->toolTip(),
            QStringLiteral("Passwort kopieren (wird nach 30 s aus der Zwischenablage gelöscht)"));
        key->click();
        QCOMPARE(clipboard->text(), QStringLiteral("Geheim 1"));
        QCOMPARE(toast(window), QStringLiteral("Passwort kopiert – wird in 30 s gelöscht"));
        const QMimeData* mime = clipboard->mimeData();
        QCOMPARE(mime->data("x-kde-passwordManagerHint"), QByteArray("secret"));
        for (const char* format : {"ExcludeClipboardContentFromMonitorProcessing",
                                   "CanIncludeInClipboardHistory", "CanUploadToCloudClipboard"}) {
            QCOMPARE(mime->data(format), QByteArray(4, '\0'));
        }

        if (!copied_meanwhile.isEmpty()) {
            clipboard->setText(copied_meanwhile);
        }
        QTest::qWait(100);
        QCOMPARE(clipboard->text(), copied_meanwhile.isEmpty() ? "Geheim 1" : copied_meanwhile);
        QTest::qWait(1500);
        QCOMPARE(clipboard->text(), left);
    }

    void closing_the_window_clears_a_pending_password() {
        db::ConnectionData data = connection_to("anydesk", "123 456 789");
        data.password_enc = vault::encrypt("Geheim 1", false);
        db::save_connection(db::save_customer(customer_named("Anna Aebi")), data);
        QClipboard* clipboard = QGuiApplication::clipboard();
        {
            MainWindow window;
            window.show();
            button(pane(window), "🔑")->click();
            QCOMPARE(clipboard->text(), QStringLiteral("Geheim 1"));
            window.close();
            QVERIFY(clipboard->text().isEmpty());
        }
        {
            // What the user copied after the password stays.
            MainWindow window;
            window.show();
            button(pane(window), "🔑")->click();
            clipboard->setText("Notiz");
            window.close();
            QCOMPARE(clipboard->text(), QStringLiteral("Notiz"));
        }
    }

    void password_made_elsewhere_is_not_copied() {
        db::ConnectionData data = connection_to("anydesk", "123 456 789");
        data.password_enc = "bm90IG91cnM=";
        db::save_connection(db::save_customer(customer_named("Anna Aebi")), data);
        QGuiApplication::clipboard()->setText("vorher");
        MainWindow window;
        window.show();
        button(pane(window), "🔑")->click();
        const QList<prompts::Request> boxes = env.boxes(Kind::Warning);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Tresor"));
        QCOMPARE(boxes[0].text,
                 QStringLiteral(
                     "Das Passwort kann auf diesem Windows-Konto nicht entschlüsselt werden."));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
    }

    // A connection with a credential entry hands over the entry's user name and password, and
    // its key copies the entry's password; the connection's own ones stay in its row unused.
    void a_credential_entry_logs_in_in_place_of_the_own_fields_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("handed");
        QTest::newRow("anydesk") << "anydesk"
                                 << QStringList{"123456789", "--with-password",
                                                "stdin:", "aus Eintrag\n"};
#ifndef _WIN32
        QTest::newRow("rdp") << "rdp" << QStringList{"/v:123456789", "/u:admin", "/d:PRAXIS",
                                                     "/from-stdin",  "stdin:",   "aus Eintrag\n"};
#endif
    }
    void a_credential_entry_logs_in_in_place_of_the_own_fields() {
        QFETCH(QString, kind);
        QFETCH(QStringList, handed);
        use_recorder_for({"anydesk", "rdp"});
        const db::Id cid = db::save_customer(customer_named("Praxis Aebi"));
        db::CredentialData entry;
        entry.customer_id = cid;
        entry.name = "Admin Praxis";
        entry.username = "PRAXIS\\admin";
        entry.password_enc = vault::encrypt("aus Eintrag", false);
        db::ConnectionData data = connection_to(kind.toStdString(), "123456789");
        data.username = "eigener";
        data.password_enc = vault::encrypt("eigenes", false);
        data.credential_id = db::save_credential(entry);
        db::save_connection(cid, data);
        MainWindow window;
        window.show();

        QVERIFY(
            label_texts(pane(window), {}).join('\n').contains(QStringLiteral("🔑 Admin Praxis")));
        connect_button(window)->click();
        QCOMPARE(recorded(), handed);
        button(pane(window), "🔑")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("aus Eintrag"));
        QVERIFY(env.requests.isEmpty());
    }
};

QTEST_MAIN(ConnectFlowTest)
#include "connect_flow_test.moc"
