// The question at start-up about sessions that an earlier run left without an end.
#include "app/main_window.h"
#include "app/sessions/missed_ends_dialog.h"
#include "app/sessions/session_timer_bar.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "core/logfile.h"
#include "core/paths.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using testing_support::customer_named;

namespace {
db::Id add_running(db::Id cid, const QDateTime& start) {
    return db::with_database([&](SQLite::Database& database) {
        SQLite::Statement insert(
            database,
            "INSERT INTO sessions (customer_id, conn_type, started) VALUES (?, 'rdp', ?)");
        insert.bind(1, cid);
        insert.bind(2, start.toString(Qt::ISODate).toStdString());
        insert.exec();
        return database.getLastInsertRowid();
    });
}

std::optional<std::string> stored_end(db::Id sid) {
    for (const db::Session& session : db::list_sessions("2000-01-01", "2999-12-31")) {
        if (session.id == sid) {
            return session.ended;
        }
    }
    return std::string("<gelöscht>");
}

QString log_line(const QDateTime& moment, const char* message) {
    return moment.toString("yyyy-MM-dd HH:mm:ss") + ",000 [INFO] " + message + "\r\n";
}
} // namespace

class MissedEndsTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    void init() { env.reset(); }

    void nothing_is_asked_without_such_sessions() {
        const db::Id cid = db::save_customer(customer_named("Huber"));
        // The session of this run's own timer bar is not one of them.
        const db::Id own = db::start_session(cid, std::nullopt, "rdp");
        MainWindow window;
        window.show();
        window.timer_bar->start(own, "Huber");
        bool asked = false;
        QTimer::singleShot(0, qApp, [&asked] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                asked = true;
                dialog->reject();
            }
        });
        window.ask_missed_ends();
        QCoreApplication::processEvents();
        QVERIFY(!asked);
    }

    void each_session_gets_the_proposed_or_a_chosen_end_or_is_deleted() {
        const db::Id huber = db::save_customer(customer_named("Huber"));
        const db::Id meier = db::save_customer(customer_named("Meier"));
        const QDateTime day(QDate::currentDate().addDays(-1), QTime(8, 0));
        const db::Id first = add_running(huber, day);
        const db::Id second = add_running(meier, day.addSecs(3 * 3600));
        const db::Id third = add_running(meier, day.addSecs(5 * 3600));
        // The log of the killed runs: the first ran until 09:40, the second left no record and
        // is proposed its start, as if it ended at once.
        std::filesystem::remove(paths::log_path());
        testing_support::write_file(paths::log_path(),
                                    (log_line(day.addSecs(-60), "vorher") +
                                     log_line(day.addSecs(100 * 60), "Verbindung rdp Huber") +
                                     log_line(day.addSecs(5 * 3600 + 60), "danach"))
                                        .toStdString());

        MainWindow window;
        window.show();
        QStringList shown;
        ui_test::on_dialog<MissedEndsDialog>("Sitzungen ohne Ende", [&](MissedEndsDialog& dialog) {
            for (const MissedEndsDialog::Row& row : dialog.rows) {
                shown << row.end->text();
            }
            dialog.rows[1].end->setText(
                day.addSecs(3 * 3600 + 45 * 60).toString("dd.MM.yyyy HH:mm"));
            dialog.rows[2].remove->setChecked(true);
            QVERIFY(!dialog.rows[2].end->isEnabled());
            ui_test::button(&dialog, "Übernehmen")->click();
        });
        window.ask_missed_ends();

        QCOMPARE(shown, (QStringList{day.addSecs(100 * 60).toString("dd.MM.yyyy HH:mm"),
                                     day.addSecs(3 * 3600).toString("dd.MM.yyyy HH:mm"),
                                     day.addSecs(5 * 3600 + 60).toString("dd.MM.yyyy HH:mm")}));
        QCOMPARE(stored_end(first), std::optional<std::string>(
                                        day.addSecs(100 * 60).toString(Qt::ISODate).toStdString()));
        QCOMPARE(stored_end(second),
                 std::optional<std::string>(
                     day.addSecs(3 * 3600 + 45 * 60).toString(Qt::ISODate).toStdString()));
        QCOMPARE(stored_end(third), std::optional<std::string>("<gelöscht>"));
    }

    void later_leaves_them_running() {
        const db::Id cid = db::save_customer(customer_named("Huber"));
        const db::Id sid = add_running(cid, QDateTime::currentDateTime().addSecs(-3600));
        MainWindow window;
        window.show();
        ui_test::on_dialog<MissedEndsDialog>("Sitzungen ohne Ende", [](MissedEndsDialog& dialog) {
            ui_test::button(&dialog, "Später")->click();
        });
        window.ask_missed_ends();
        QCOMPARE(stored_end(sid), std::nullopt);
    }

    void the_records_of_this_run_do_not_end_the_last_session() {
        const db::Id cid = db::save_customer(customer_named("Huber"));
        const QDateTime day(QDate::currentDate().addDays(-1), QTime(8, 0));
        const db::Id sid = add_running(cid, day);
        std::filesystem::remove(paths::log_path());
        testing_support::write_file(
            paths::log_path(),
            log_line(day.addSecs(40 * 60), "Verbindung rdp Huber").toStdString());
        logfile::setup(paths::log_path());
        logfile::warning("style.qss fehlt");

        MainWindow window;
        window.show();
        QString shown;
        ui_test::on_dialog<MissedEndsDialog>("Sitzungen ohne Ende", [&](MissedEndsDialog& dialog) {
            shown = dialog.rows[0].end->text();
            ui_test::button(&dialog, "Später")->click();
        });
        window.ask_missed_ends();
        QCOMPARE(shown, day.addSecs(40 * 60).toString("dd.MM.yyyy HH:mm"));
        QCOMPARE(stored_end(sid), std::nullopt);
    }

    // Killed within its first minute (started 09:10:58, no record after it), or killed at 09:01
    // and started again at 09:03: the ends are typed as in the timer bar and checked the same way;
    // an end in the start's minute is the start itself.
    void ends_are_typed_freely_and_never_before_the_start() {
        const db::Id cid = db::save_customer(customer_named("Huber"));
        const QDate yesterday = QDate::currentDate().addDays(-1);
        const auto at = [&](int hour, int minute) {
            return QDateTime(yesterday, QTime(hour, minute)).toString("dd.MM.yyyy HH:mm");
        };
        const db::Id short_one = add_running(cid, QDateTime(yesterday, QTime(9, 0, 20)));
        const db::Id quick = add_running(cid, QDateTime(yesterday, QTime(9, 10, 58)));
        // Windows keeps the log open once a test has set it up; no record of it lies in these
        // sessions either way.
        std::error_code kept_open;
        std::filesystem::remove(paths::log_path(), kept_open);

        MainWindow window;
        window.show();
        QString proposed;
        ui_test::on_dialog<MissedEndsDialog>("Sitzungen ohne Ende", [&](MissedEndsDialog& dialog) {
            proposed = dialog.rows[1].end->text();
            QLineEdit* end = dialog.rows[0].end;
            for (const QString& wrong :
                 {at(8, 59), QStringLiteral("9 Uhr"),
                  QDateTime::currentDateTime().addSecs(120).toString("dd.MM.yyyy HH:mm")}) {
                end->selectAll();
                QTest::keyClicks(end, wrong);
                QCOMPARE(end->text(), wrong);
                ui_test::button(&dialog, "Übernehmen")->click();
                QVERIFY(dialog.isVisible());
            }
            end->selectAll();
            QTest::keyClicks(end, at(9, 1));
            ui_test::button(&dialog, "Übernehmen")->click();
        });
        window.ask_missed_ends();

        QCOMPARE(proposed, at(9, 10));
        const QList<prompts::Request> warnings = env.boxes(prompts::Kind::Warning);
        QCOMPARE(warnings.size(), 3);
        QVERIFY(warnings[0].text.startsWith(QStringLiteral("Huber: Das Ende (%1) darf nicht vor "
                                                           "dem Start")
                                                .arg(at(8, 59))));
        QVERIFY(warnings[1].text.contains(QStringLiteral("„9 Uhr“ ist keine gültige Zeit")));
        QVERIFY(warnings[2].text.contains(QStringLiteral("liegt in der Zukunft")));
        const QString day = yesterday.toString(Qt::ISODate);
        QCOMPARE(stored_end(short_one),
                 std::optional<std::string>((day + "T09:01:00").toStdString()));
        QCOMPARE(stored_end(quick), std::optional<std::string>((day + "T09:10:58").toStdString()));
        const std::optional<db::Session> listed = db::get_session(quick);
        QVERIFY(listed);
        QCOMPARE(listed->minutes, 0);
        QCOMPARE(listed->seconds, std::optional<std::int64_t>(0));
    }

    // The note typed in the timer bar is in the database while the session still runs, so
    // that the question after a kill shows it.
    void the_note_typed_before_a_kill_is_shown() {
        const db::Id cid = db::save_customer(customer_named("Huber"));
        const db::Id sid = db::start_session(cid, std::nullopt, "rdp");
        MainWindow killed;
        killed.show();
        killed.timer_bar->start(sid, "Huber");
        auto* note = killed.timer_bar->findChild<QLineEdit*>("timerNote");
        QTest::keyClicks(note, QStringLiteral("Drucker <neu> eingerichtet "));
        QTRY_COMPARE(db::get_session(sid)->note, std::string("Drucker <neu> eingerichtet"));
        QVERIFY(killed.timer_bar->running());
        QCOMPARE(db::get_session(sid)->ended, std::nullopt);

        // The next start, while the killed window never ended its session.
        MainWindow next;
        next.show();
        QString shown;
        ui_test::on_dialog<MissedEndsDialog>("Sitzungen ohne Ende", [&](MissedEndsDialog& dialog) {
            const auto* label = dialog.findChild<QLabel*>("missedNote");
            QVERIFY(label);
            shown = label->text();
            ui_test::button(&dialog, "Später")->click();
        });
        next.ask_missed_ends();
        QCOMPARE(shown, QStringLiteral("Notiz: Drucker <neu> eingerichtet"));
    }
};

QTEST_MAIN(MissedEndsTest)
#include "missed_ends_test.moc"
