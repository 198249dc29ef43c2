// The session timer bar of the main window: the running time, the escaped name, ending a session
// with its note, and a session end that cannot be stored.
#include "app/main_window.h"
#include "app/sessions/session_timer_bar.h"
#include "core/billing_settings.h"
#include "core/db/customers.h"
#include "core/db/hour_blocks.h"
#include "core/db/sessions.h"
#include "core/store/end_kept.h"
#include "core/store/local_store.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <memory>

using prompts::Kind;
using testing_support::customer_named;

namespace {
// The session as stored now.
db::Session stored(db::Id sid) {
    for (const db::Session& session : db::list_sessions("2000-01-01", "2999-12-31")) {
        if (session.id == sid) {
            return session;
        }
    }
    return {};
}

SessionTimerBar* bar(const MainWindow& window) {
    return window.timer_bar;
}

QLabel* label(const MainWindow& window) {
    return bar(window)->findChild<QLabel*>("timerLabel");
}

QLabel* time_label(const MainWindow& window) {
    return bar(window)->findChild<QLabel*>("timerTime");
}

QLineEdit* note_field(const MainWindow& window) {
    return bar(window)->findChild<QLineEdit*>("timerNote");
}

QTimer* tick(const MainWindow& window) {
    return bar(window)->findChild<QTimer*>("sessionTick");
}

// The question in the bar once the session runs longer than the set limit.
QFrame* question(const MainWindow& window) {
    return bar(window)->findChild<QFrame*>("longRunning");
}

QAbstractButton* stop_button(const MainWindow& window) {
    return ui_test::button(bar(window), "Sitzung beenden");
}

// A team store whose server is away: every end is kept for later. In use while it lives.
class ServerAwayStore : public store::LocalStore {
public:
    bool end_same_session(db::Id, const std::string&, const time_stamp::Stamp&,
                          const std::string&) override {
        throw store::EndKept();
    }
};

struct ServerAway {
    ServerAway() { store::use(std::make_unique<ServerAwayStore>()); }
    ~ServerAway() { store::use(std::make_unique<store::LocalStore>()); }
};

// Redraws the label at once, as the next tick would.
void tick_now(MainWindow& window) {
    QMetaObject::invokeMethod(tick(window), "timeout");
}
} // namespace

class TimerBarTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;
    db::Id cid = 0;

private slots:
    void init() {
        env.reset();
        cid = db::save_customer(customer_named("Anna Aebi"));
    }

    void bar_is_hidden_without_a_session() {
        MainWindow window;
        window.show();
        QVERIFY(!bar(window)->isVisible());
        QVERIFY(!tick(window)->isActive());
        QCOMPARE(stop_button(window)->objectName(), QStringLiteral("primary"));
        QCOMPARE(note_field(window)->placeholderText(),
                 QStringLiteral("Was wird gemacht? (für den Rapport)"));
        window.timer_bar->stop();
        QVERIFY(window.statusBar()->currentMessage().isEmpty());
    }

    void label_shows_the_elapsed_time_data() {
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("start") << 0 << "00:00:00";
        QTest::newRow("1 h 2 min 3 s") << 3723 << "01:02:03";
        QTest::newRow("25 h") << 25 * 3600 << "25:00:00";
        QTest::newRow("100 h") << 100 * 3600 << "100:00:00";
        QTest::newRow("clock set back") << -90 << "00:00:00";
    }
    void label_shows_the_elapsed_time() {
        QFETCH(int, elapsed);
        QFETCH(QString, shown);
        MainWindow window;
        window.show();
        window.timer_bar->start(db::start_session(cid, std::nullopt, "vnc"), "Anna Aebi");
        QCOMPARE(time_label(window)->text(), QStringLiteral("00:00:00"));
        // A session without its connection row names the kind.
        QTRY_COMPARE(label(window)->text(), QStringLiteral("⏱  <b>Anna Aebi</b> · VNC"));
        QVERIFY(tick(window)->isActive());
        QCOMPARE(tick(window)->interval(), 1000);

        window.timer_bar->set_started(QDateTime::currentDateTime().addSecs(-elapsed));
        tick_now(window);
        QCOMPARE(time_label(window)->text(), shown);
    }

    void a_session_past_the_limit_asks_once_without_taking_the_focus() {
        settings::set(billing::LONG_RUNNING, 2);
        const db::Id sid = db::start_session(cid, std::nullopt, "vnc");
        MainWindow window;
        window.show();
        window.timer_bar->start(sid, "Anna Aebi");
        note_field(window)->setFocus();
        window.timer_bar->set_started(QDateTime::currentDateTime().addSecs(-2 * 3600 + 2));
        tick_now(window);
        QVERIFY(!question(window)->isVisible());
        QCOMPARE(bar(window)->property("longRunning").toBool(), false);

        window.timer_bar->set_started(QDateTime::currentDateTime().addSecs(-2 * 3600));
        tick_now(window);
        QVERIFY(question(window)->isVisible());
        QCOMPARE(bar(window)->property("longRunning").toBool(), true);
        QVERIFY(env.requests.isEmpty()); // no box
        QCOMPARE(window.focusWidget(), note_field(window));

        // "Läuft noch" hides the question for this session; it does not come back.
        ui_test::button(question(window), "Läuft noch")->click();
        tick_now(window);
        QVERIFY(!question(window)->isVisible());
        QVERIFY(window.timer_bar->running());

        // A new session starts without the warning; "Beenden" ends it now.
        const db::Id second = db::start_session(cid, std::nullopt, "vnc");
        window.timer_bar->start(second, "Anna Aebi");
        QCOMPARE(bar(window)->property("longRunning").toBool(), false);
        window.timer_bar->set_started(QDateTime::currentDateTime().addSecs(-3 * 3600));
        tick_now(window);
        note_field(window)->setText(QStringLiteral("Updates"));
        ui_test::button(question(window), "Beenden")->click();
        QVERIFY(!window.timer_bar->running());
        QVERIFY(stored(second).ended);
        QCOMPARE(stored(second).note, std::string("Updates"));
        settings::set(billing::LONG_RUNNING, 4);
    }

    void the_bar_shows_what_is_left_of_the_block_as_the_session_runs() {
        // 65 minutes were worked before; the block holds three hours.
        const time_stamp::Moment earlier = time_stamp::Stamp::now().moment() - 5 * 3600;
        db::record_session(cid, "rdp", time_stamp::Stamp::at(earlier),
                           time_stamp::Stamp::at(earlier + 65 * 60), "");
        db::HourBlockData block;
        block.minutes = 180;
        block.start = "2000-01-01";
        db::save_hour_block(cid, block);
        const db::Id other = db::save_customer(customer_named("Bruno Baumann"));
        MainWindow window;
        window.show();
        window.timer_bar->start(db::start_session(cid, std::nullopt, "vnc"), "Anna Aebi");
        QLabel* left = bar(window)->findChild<QLabel*>("timerBlock");
        const auto shown = [&] {
            return QTextDocumentFragment::fromHtml(left->text()).toPlainText();
        };
        const auto red = [&] { return left->text().contains(QStringLiteral("color:#f06a5a")); };
        QTRY_VERIFY(left->isVisible());
        QCOMPARE(shown(), QStringLiteral("Kontingent: 1 h 55 min übrig"));
        QVERIFY(!red());

        // The running session's billable minutes so far count.
        const struct {
            int elapsed;
            const char* text;
            bool red;
        } moments[] = {
            {30 * 60, "Kontingent: 1 h 25 min übrig", false},
            {55 * 60, "Kontingent: 1 h 00 min übrig", false},
            {55 * 60 + 1, "Kontingent: 0 h 59 min übrig", true},
            {200 * 60, "Kontingent aufgebraucht", true},
        };
        for (const auto& moment : moments) {
            window.timer_bar->set_started(QDateTime::currentDateTime().addSecs(-moment.elapsed));
            tick_now(window);
            QCOMPARE(shown(), QString::fromUtf8(moment.text));
            QCOMPARE(red(), moment.red);
        }

        // A customer without a block shows none.
        window.timer_bar->start(db::start_session(other, std::nullopt, "vnc"), "Bruno Baumann");
        tick_now(window);
        QVERIFY(!left->isVisible());
    }

    void ending_at_a_chosen_time_stores_that_end() {
        // The stored start lies in the past, as for a session that ran over the limit.
        QDateTime start = QDateTime::currentDateTime().addSecs(-5 * 3600);
        start.setTime(QTime(start.time().hour(), start.time().minute()));
        const db::Id sid = db::with_database([&](SQLite::Database& database) {
            database.exec("INSERT INTO sessions (customer_id, conn_type, started) VALUES (" +
                          std::to_string(cid) + ", 'vnc', '" +
                          start.toString(Qt::ISODate).toStdString() + "')");
            return database.getLastInsertRowid();
        });
        MainWindow window;
        window.show();
        window.timer_bar->start(sid, "Anna Aebi");
        window.timer_bar->set_started(start);
        tick_now(window);
        const QDateTime end = start.addSecs(90 * 60);
        for (const QString& wrong :
             {QStringLiteral("morgen"), start.addSecs(-3600).toString("dd.MM.yyyy HH:mm"),
              QDateTime::currentDateTime().addSecs(3600).toString("dd.MM.yyyy HH:mm")}) {
            env.answers[Kind::Text] = wrong;
            ui_test::button(question(window), "Beenden um …")->click();
            QVERIFY(window.timer_bar->running());
        }
        QCOMPARE(env.boxes(Kind::Warning).size(), 3);
        QCOMPARE(env.boxes(Kind::Text).value(0).value,
                 QDateTime::currentDateTime().toString("dd.MM.yyyy HH:mm"));

        env.answers[Kind::Text] = end.toString("dd.MM.yyyy HH:mm");
        ui_test::button(question(window), "Beenden um …")->click();
        QVERIFY(!window.timer_bar->running());
        QVERIFY(!bar(window)->isVisible());
        QCOMPARE(stored(sid).ended,
                 std::optional<std::string>(end.toString("yyyy-MM-ddTHH:mm:00").toStdString()));
        QCOMPARE(stored(sid).minutes, 90);
    }

    void name_shows_as_typed() {
        MainWindow window;
        window.show();
        window.timer_bar->start(db::start_session(cid, std::nullopt, "vnc"), "A & <B> \"C\" 'D'");
        QCOMPARE(label(window)->textFormat(), Qt::RichText);
        QTRY_COMPARE(
            label(window)->text(),
            QStringLiteral("⏱  <b>A &amp; &lt;B&gt; &quot;C&quot; &#x27;D&#x27;</b> · VNC"));
    }

    void ending_without_a_note_keeps_the_one_written_on_the_reports_page() {
        const db::Id sid = db::start_session(cid, std::nullopt, "vnc");
        MainWindow window;
        window.show();
        window.timer_bar->start(sid, "Anna Aebi");
        db::update_session_note(sid, "Im Rapport notiert");
        stop_button(window)->click();
        QVERIFY(stored(sid).ended);
        QCOMPARE(stored(sid).note, std::string("Im Rapport notiert"));
    }

    void ending_stores_the_trimmed_note_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note");
        QTest::newRow("words with blanks around") << "  Server neu gestartet  "
                                                  << "Server neu gestartet";
        QTest::newRow("blanks only") << "   "
                                     << "";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void ending_stores_the_trimmed_note() {
        QFETCH(QString, typed);
        QFETCH(QString, note);
        const db::Id sid = db::start_session(cid, std::nullopt, "vnc");
        MainWindow window;
        window.show();
        window.timer_bar->start(sid, "Anna Aebi");
        QVERIFY(bar(window)->isVisible());
        QTest::keyClicks(note_field(window), typed);
        stop_button(window)->click();

        const db::Session ended = stored(sid);
        QVERIFY(ended.ended);
        QCOMPARE(QString::fromStdString(ended.note), note);
        QVERIFY(!window.timer_bar->running());
        QVERIFY(!bar(window)->isVisible());
        QVERIFY(!tick(window)->isActive());
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Sitzung gespeichert"));
    }

    // Kept soon after typing, and at once when the field is left, as it is when another program
    // is used to end this one: a killed program loses nothing typed.
    void the_note_is_kept_in_the_running_session_while_typing() {
        const db::Id sid = db::start_session(cid, std::nullopt, "vnc");
        MainWindow window;
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.timer_bar->start(sid, "Anna Aebi");
        QLineEdit* note = note_field(window);
        note->setFocus();
        QTest::keyClicks(note, QStringLiteral(" Updates "));
        QCOMPARE(stored(sid).note, std::string());
        QTRY_COMPARE(stored(sid).note, std::string("Updates"));

        QTest::keyClicks(note, QStringLiteral("und Neustart"));
        note->clearFocus();
        QCOMPARE(stored(sid).note, std::string("Updates und Neustart"));
        QVERIFY(!stored(sid).ended);
        QVERIFY(window.timer_bar->running());

        // Emptied, the field empties the note too; the end stores what the field holds.
        note->selectAll();
        QTest::keyClick(note, Qt::Key_Delete);
        QTRY_COMPARE(stored(sid).note, std::string());
        QTest::keyClicks(note, QStringLiteral("Fertig"));
        stop_button(window)->click();
        QCOMPARE(stored(sid).note, std::string("Fertig"));
        QVERIFY(stored(sid).ended);
    }

    void a_new_session_ends_the_running_one() {
        const db::Id first = db::start_session(cid, std::nullopt, "vnc");
        const db::Id second = db::start_session(cid, std::nullopt, "ssh");
        MainWindow window;
        window.show();
        window.timer_bar->start(first, "Anna Aebi");
        note_field(window)->setText(" halb fertig ");
        window.timer_bar->set_started(QDateTime::currentDateTime().addSecs(-65));
        tick_now(window);
        window.timer_bar->start(second, "Bruno Baumann");

        QCOMPARE(stored(first).note, std::string("halb fertig"));
        QVERIFY(stored(first).ended);
        QVERIFY(!stored(second).ended);
        QCOMPARE(window.timer_bar->session_id(), std::optional<qint64>(second));
        QVERIFY(note_field(window)->text().isEmpty());
        QTRY_COMPARE(label(window)->text(), QStringLiteral("⏱  <b>Bruno Baumann</b> · SSH"));
        QCOMPARE(time_label(window)->text(), QStringLiteral("00:00:00"));
        QVERIFY(bar(window)->isVisible());
        QVERIFY(tick(window)->isActive());
    }

    void closing_the_window_ends_the_running_session() {
        const db::Id sid = db::start_session(cid, std::nullopt, "vnc");
        {
            MainWindow window;
            window.show();
            window.timer_bar->start(sid, "Anna Aebi");
            note_field(window)->setText("Updates eingespielt");
            QVERIFY(window.close());
        }
        QVERIFY(stored(sid).ended);
        QCOMPARE(stored(sid).note, std::string("Updates eingespielt"));

        MainWindow next;
        next.show();
        QVERIFY(!bar(next)->isVisible());
    }

    void end_that_cannot_be_stored_keeps_the_session_running() {
        const db::Id sid = db::start_session(cid, std::nullopt, "vnc");
        MainWindow window;
        window.show();
        window.timer_bar->start(sid, "Anna Aebi");
        note_field(window)->setText("Drucker");
        {
            ui_test::VanishedDatabase vanished;
            stop_button(window)->click();
        }
        const QList<prompts::Request> boxes = env.boxes(Kind::Critical);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Sitzung"));
        QVERIFY2(boxes[0].text.startsWith("Die Sitzung konnte nicht gespeichert werden:\n"),
                 qPrintable(boxes[0].text));
        QCOMPARE(window.timer_bar->session_id(), std::optional<qint64>(sid));
        QVERIFY(bar(window)->isVisible());
        QVERIFY(tick(window)->isActive());
        QCOMPARE(note_field(window)->text(), QStringLiteral("Drucker"));
        QVERIFY(!stored(sid).ended);

        stop_button(window)->click();
        QVERIFY(stored(sid).ended);
        QCOMPARE(stored(sid).note, std::string("Drucker"));
        QVERIFY(!bar(window)->isVisible());
    }

    void an_end_kept_while_the_team_server_is_away_ends_the_session_and_says_so() {
        const db::Id sid = db::start_session(cid, std::nullopt, "vnc");
        MainWindow window;
        window.show();
        window.timer_bar->start(sid, "Anna Aebi");
        const QSignalSpy ended(window.timer_bar, &SessionTimerBar::ended);
        {
            const ServerAway away;
            QVERIFY(window.timer_bar->stop());
        }
        QCOMPARE(ended.size(), 1);
        QVERIFY(!window.timer_bar->running());
        QVERIFY(!bar(window)->isVisible());
        QVERIFY(env.boxes(Kind::Critical).isEmpty());
        QVERIFY(env.boxes(Kind::Warning).isEmpty());
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("Ende gespeichert, wird übertragen, sobald der Team-Server wieder "
                                "erreichbar ist"));
    }

    void an_end_is_never_written_into_a_session_that_took_the_running_ones_place_data() {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("deleted") << false;
        QTest::newRow("id given to a session of another day") << true;
    }
    void an_end_is_never_written_into_a_session_that_took_the_running_ones_place() {
        QFETCH(bool, replaced);
        const db::Id sid = db::start_session(cid, std::nullopt, "vnc");
        MainWindow window;
        window.show();
        window.timer_bar->start(sid, "Anna Aebi");
        note_field(window)->setText("Heutige Notiz");
        db::with_database([&](SQLite::Database& database) {
            database.exec("DELETE FROM sessions");
            if (replaced) {
                database.exec("INSERT INTO sessions (id, customer_id, conn_type, started, ended, "
                              "note) VALUES (" +
                              std::to_string(sid) + ", " + std::to_string(cid) +
                              ", 'vnc', '2026-12-02T09:00:00', '2026-12-02T09:30:00', 'Alt')");
            }
        });
        stop_button(window)->click();

        QVERIFY(!window.timer_bar->running());
        QVERIFY(!bar(window)->isVisible());
        QVERIFY(window.statusBar()->currentMessage().isEmpty());
        const QList<prompts::Request> warnings = env.boxes(Kind::Warning);
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings[0].title, QStringLiteral("Sitzung"));
        QVERIFY2(warnings[0].text.startsWith("Die Sitzung von „Anna Aebi“ gibt es nicht mehr") &&
                     warnings[0].text.endsWith("Die Notiz war: Heutige Notiz"),
                 qPrintable(warnings[0].text));
        if (replaced) {
            QCOMPARE(stored(sid).ended, std::optional<std::string>("2026-12-02T09:30:00"));
            QCOMPARE(stored(sid).note, std::string("Alt"));
        } else {
            QCOMPARE(stored(sid).id, db::Id{0});
        }
    }

    void stop_tells_whether_the_end_was_stored_data() {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("ends");
        QTest::addColumn<bool>("runs_on");
        QTest::newRow("stored") << "stored" << true << 1 << false;
        QTest::newRow("row gone") << "gone" << false << 1 << false;
        QTest::newRow("database gone") << "failing" << false << 0 << true;
        QTest::newRow("no session") << "none" << false << 0 << false;
    }
    void stop_tells_whether_the_end_was_stored() {
        QFETCH(QString, case_);
        QFETCH(bool, stored);
        QFETCH(int, ends);
        QFETCH(bool, runs_on);
        const db::Id sid = db::start_session(cid, std::nullopt, "vnc");
        MainWindow window;
        if (case_ != "none") {
            window.timer_bar->start(sid, "Anna Aebi");
        }
        if (case_ == "gone") {
            db::with_database(
                [](SQLite::Database& database) { database.exec("DELETE FROM sessions"); });
        }
        const QSignalSpy ended(window.timer_bar, &SessionTimerBar::ended);
        const QSignalSpy notices(window.timer_bar, &SessionTimerBar::notice);
        std::optional<ui_test::VanishedDatabase> vanished;
        if (case_ == "failing") {
            vanished.emplace();
        }
        QCOMPARE(window.timer_bar->stop(), stored);
        vanished.reset();
        QCOMPARE(ended.size(), ends);
        QCOMPARE(notices.size(), stored ? 1 : 0);
        QCOMPARE(window.timer_bar->running(), runs_on);
        QCOMPARE(window.timer_bar->runs_session_of(cid), runs_on);
    }

    void closing_asks_when_the_end_cannot_be_stored() {
        const db::Id sid = db::start_session(cid, std::nullopt, "vnc");
        MainWindow window;
        window.show();
        window.timer_bar->start(sid, "Anna Aebi");
        {
            ui_test::VanishedDatabase vanished;
            env.answer = QStringLiteral("no");
            QVERIFY(!window.close());
            QVERIFY(window.isVisible());
            QCOMPARE(env.boxes(Kind::Question).size(), 1);

            env.answer = QStringLiteral("yes");
            QVERIFY(window.close());
        }
        QVERIFY(!stored(sid).ended);
    }
};

QTEST_MAIN(TimerBarTest)
#include "timer_bar_test.moc"
