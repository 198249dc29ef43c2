// The running session in the small window above other programs: it shows while the main window
// is behind another window or minimised, ends the session the way the timer bar does, hides
// when it ends, keeps its place, and stays away when it is switched off.
#include "app/main_window.h"
#include "app/sessions/running_session_window.h"
#include "app/sessions/session_timer_bar.h"
#include "app/settings/settings_page.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

using testing_support::connection_to;
using testing_support::customer_named;

namespace {
RunningSessionWindow* small_window() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<RunningSessionWindow*>(top)) {
            return found;
        }
    }
    return nullptr;
}

QString text_of(const QString& object_name) {
    return small_window()->findChild<QLabel*>(object_name)->text();
}

db::Session stored(db::Id sid) {
    return db::get_session(sid).value_or(db::Session{});
}
} // namespace

class RunningSessionWindowTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;
    db::Id cid = 0;
    db::Id conn = 0;

    // A window of another program takes the focus from the main window. (The offscreen
    // platform gives the focus to every window shown, the small one too: it is not waited for.)
    static void bring_other_program_to_front(QWidget& other) {
        other.show();
        other.activateWindow();
    }

private slots:
    void init() {
        env.reset();
        settings::set(settings::SESSION_ON_TOP, settings::Value());
        settings::set(settings::SESSION_WINDOW, settings::Value());
        cid = db::save_customer(customer_named("Anna Aebi"));
        conn = db::save_connection(cid, connection_to("vnc", "anna-pc"));
    }

    void shows_while_behind_another_program_and_ends_the_session_there() {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        RunningSessionWindow* small = small_window();
        QVERIFY(small);
        QVERIFY(small->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!small->parentWidget());

        const db::Id sid = db::start_session(cid, conn, "vnc");
        window.timer_bar->start(sid, QStringLiteral("Anna Aebi"));
        QVERIFY(!small->isVisible()); // the main window is in front

        QWidget other;
        bring_other_program_to_front(other);
        QTRY_VERIFY(small->isVisible());
        QCOMPARE(text_of("sessionWindowTime"), QStringLiteral("00:00:00"));
        QTRY_COMPARE(text_of("sessionWindowName"), QStringLiteral("Anna Aebi"));

        // Back to the main window: the bar shows the session, the small window goes.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(!small->isVisible());
        bring_other_program_to_front(other);
        QTRY_VERIFY(small->isVisible());

        // Ending there is the bar's end: the note typed in the bar is stored with it.
        window.findChild<QLineEdit*>("timerNote")->setText(QStringLiteral(" Drucker "));
        ui_test::button(small, "Sitzung beenden")->click();
        QVERIFY(!window.timer_bar->running());
        QVERIFY(stored(sid).ended);
        QCOMPARE(stored(sid).note, std::string("Drucker"));
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Sitzung gespeichert"));
        QVERIFY(!small->isVisible());
        QVERIFY(!window.timer_bar->isVisible());
    }

    void shows_while_the_main_window_is_minimised_and_keeps_its_place() {
        const QPoint moved_to(40, 50);
        {
            MainWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            window.timer_bar->start(db::start_session(cid, conn, "vnc"), QStringLiteral("Anna"));
            window.showMinimized();
            QTRY_VERIFY(small_window()->isVisible());
            small_window()->move(moved_to);
            window.timer_bar->stop();
            QVERIFY(!small_window()->isVisible());
        }
        const std::optional<settings::Value> place = settings::get(settings::SESSION_WINDOW);
        QVERIFY(place);
        QCOMPARE(place->dump(), std::string(R"({"x":40,"y":50})"));

        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.timer_bar->start(db::start_session(cid, conn, "vnc"), QStringLiteral("Anna"));
        window.showMinimized();
        QTRY_VERIFY(small_window()->isVisible());
        QCOMPARE(small_window()->pos(), moved_to);
    }

    void a_place_off_every_screen_is_not_used() {
        settings::set(settings::SESSION_WINDOW, settings::Value::parse(R"({"x":-5000,"y":50})"));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.timer_bar->start(db::start_session(cid, conn, "vnc"), QStringLiteral("Anna"));
        window.showMinimized();
        QTRY_VERIFY(small_window()->isVisible());
        QVERIFY(window.screen()->availableGeometry().contains(small_window()->geometry()));
    }

    void switched_off_in_the_settings_it_stays_hidden() {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCheckBox* on_top = window.settings_page()->session_on_top;
        QCOMPARE(on_top->text(), QStringLiteral("Laufende Sitzung immer im Vordergrund zeigen"));
        QVERIFY(on_top->isChecked());
        on_top->click();
        QCOMPARE(settings::get(settings::SESSION_ON_TOP), std::optional(settings::Value(false)));

        window.timer_bar->start(db::start_session(cid, conn, "vnc"), QStringLiteral("Anna"));
        QWidget other;
        bring_other_program_to_front(other);
        window.showMinimized();
        QTest::qWait(100);
        QVERIFY(!small_window()->isVisible());
        QVERIFY(window.timer_bar->running());

        // Switched on again, it comes with the next second.
        on_top->click();
        QTRY_VERIFY(small_window()->isVisible());
    }
};

QTEST_MAIN(RunningSessionWindowTest)
#include "running_session_window_test.moc"
