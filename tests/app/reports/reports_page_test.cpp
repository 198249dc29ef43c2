// The reports page: quick ranges, the listed sessions and their totals, the customer filter,
// note editing, the context menu and the two exports' dialogs and failures.
#include "app/main_window.h"
#include "app/reports/date_ranges.h"
#include "app/reports/reports_page.h"
#include "app/reports/session_dialog.h"
#include "app/reports/session_table_model.h"
#include "app/sessions/session_timer_bar.h"
#include "core/billing_settings.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "core/wall_clock.h"
#include "support/db_data.h"
#include "support/team_double.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <map>
#include <utility>
#include <vector>

using prompts::Kind;
using testing_support::customer_named;

namespace {
// Saves a customer and returns the new id, which the tests pass on to add_session and to the
// customer filter. The name need not be unique; `favorite` decides the place in the customer list,
// where a 1 comes before the zeros.
db::Id add_customer(const std::string& name, const std::string& company = {}, int favorite = 0) {
    db::CustomerData data = customer_named(name, {}, favorite);
    data.company = company;
    return db::save_customer(data);
}

// Local time without an offset and without milliseconds, such as 2024-03-01T00:05:00. The expected
// values in double_click_corrects_start_end_and_note are spelled the same way.
QString stamp(const QDateTime& moment) {
    return moment.toString(Qt::ISODate);
}

// A session that started at `start` and ran `minutes` (nothing: still running).
db::Id add_session(db::Id cid, const QDateTime& start, std::optional<int> minutes,
                   const std::string& note = {}, const std::string& type = "anydesk") {
    // Writes the row with plain SQL, so that a test can set any start, end and type without going
    // through the program's own recording. Columns not listed in the statement take their
    // defaults.
    return db::with_database([&](SQLite::Database& database) {
        SQLite::Statement insert(database, "INSERT INTO sessions (customer_id, conn_type, started, "
                                           "ended, note) VALUES (?, ?, ?, ?, ?)");
        insert.bind(1, cid);
        insert.bind(2, type);
        insert.bind(3, stamp(start).toStdString());
        // A parameter that is not bound is NULL in SQLite, so a session without minutes gets no
        // end, which the page lists as "läuft".
        if (minutes) {
            insert.bind(4, stamp(start.addSecs(*minutes * 60)).toStdString());
        }
        insert.bind(5, note);
        insert.exec();
        // Read on the connection that did the insert, since SQLite keeps the last row id per
        // connection.
        return database.getLastInsertRowid();
    });
}

// Sessions dated today fall into the range the page opens with, from the first of the month to
// today. Most tests use the first minutes after midnight and tell their sessions apart by the
// minute, which also fixes their order in the table.
QDateTime today_at(int hour, int minute = 0) {
    return QDateTime(QDate::currentDate(), QTime(hour, minute));
}

// Reads the note from the database, not from the table, to prove what was stored. The text
// "<gelöscht>" stands for a row that no longer exists and so differs from an empty note, which is
// a valid result.
std::string stored_note(db::Id sid) {
    return db::with_database([&](SQLite::Database& database) {
        SQLite::Statement query(database, "SELECT note FROM sessions WHERE id = ?");
        query.bind(1, sid);
        return query.executeStep() ? query.getColumn(0).getString() : std::string("<gelöscht>");
    });
}

// The text in the display role, with marks and formatting as the model gives them. Row and column
// are those of the model, and columns move when billing, calls or a team add some.
QString cell(const QTableView* table, int row, int column) {
    return table->model()->index(row, column).data().toString();
}

// One column from top to bottom, so that a single comparison checks the texts, the number of rows
// and their order.
QStringList column(const QTableView* table, int index) {
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        texts << cell(table, row, index);
    }
    return texts;
}

int row_count(const QTableView* table) {
    return table->model()->rowCount();
}

// The texts in list order, without the data behind them; two customers of the same name give two
// equal entries.
QStringList combo_texts(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

// The page keeps no named member for this box here, so it is found by leaving out the customer
// box. The first other box wins, and the page has a technician box too, so this relies on the
// quick ranges coming before it among the page's children.
QComboBox* quick_combo(const ReportsPage* page) {
    for (auto* combo : page->findChildren<QComboBox*>()) {
        if (combo != page->customer) {
            return combo;
        }
    }
    return nullptr;
}

// The entries of the popup menu that opens next, each with "(aus)" when disabled; closes it.
void read_next_menu(QStringList* entries) {
    // Must be called before the signal that opens the menu. The zero timer fires as soon as an
    // event loop runs again, which is the menu's own while it is open. `entries` has to live until
    // then.
    QTimer::singleShot(0, qApp, [entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without an open menu the list stays as it was, and the caller's comparison shows that
        // nothing was read.
        if (!menu) {
            return;
        }
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                *entries << action->text() + (action->isEnabled() ? "" : " (aus)");
            }
        }
        // Ends the menu without choosing an action, so that the code that opened it goes on and
        // the test can look at the entries.
        menu->close();
    });
}

// The column titles from left to right. Tests compare the whole list, because which columns exist
// depends on the billing settings and on a team being in use.
QStringList headings(const QTableView* table) {
    QStringList texts;
    for (int index = 0; index < table->model()->columnCount(); ++index) {
        texts << table->model()->headerData(index, Qt::Horizontal).toString();
    }
    return texts;
}

// The billing settings as a fresh installation has them, but with every session billed on its
// own; the tests of calls join them.
void reset_billing() {
    // An empty value takes the default rate away. With no rate for any customer either, the page
    // shows no billing columns, so notes stand in column 5 in the tests that set none.
    settings::set(billing::HOURLY_RATE, settings::Value());
    settings::set(billing::CURRENCY, "CHF");
    // A step of 1 and a minimum of 0 leave the minutes as they are, so a session of 600 minutes
    // bills 600. Tests of rounding set their own values after this.
    settings::set(billing::STEP, 1);
    settings::set(billing::MINIMUM, 0);
    settings::set(billing::CALL_GAP, 0);
}

// In coordinates of the viewport, which both the table's context menu signal and the simulated
// clicks on the viewport expect. The row must be laid out, so the window has to be shown first.
QPoint cell_centre(const QTableView* table, int row) {
    return table->visualRect(table->model()->index(row, 0)).center();
}
} // namespace

// Qt Test runs the private slots one by one, each between init and cleanup; a slot ending in _data
// supplies the rows for the one named before it. A typical test fills the database and the
// settings, then creates the window and shows the page, since showing is what loads the data.
// Answers to prompts and handlers for dialogs and menus are set before the step that opens them,
// because that step returns only when they are closed.
class ReportsPageTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;
    // Shows the window with the reports page current, which refreshes it.
    static ReportsPage* show_reports(MainWindow& window) {
        window.show();
        // Button 1 leads to the reports page. Tests that need a second show go to another page
        // with button 0 or 2 and come back with this one.
        window.nav->button(1)->click();
        return window.reports();
    }

    // The program's clock at today's noon, so that the early times the tests type lie before
    // it whenever they run; the same moment as a QDateTime.
    static QDateTime noon_today() {
        const QDateTime noon(QDate::currentDate(), QTime(12, 0));
        // Both sides count from the Unix epoch, so the milliseconds carry over whatever the local
        // time zone is; only the choice of noon is local.
        wall_clock::fix_now(std::chrono::system_clock::time_point(
            std::chrono::milliseconds(noon.toMSecsSinceEpoch())));
        return noon;
    }

private slots:
    // Runs before each test and also before each data row, so rows of totals do not see the
    // sessions of the row before. The billing values are set after the reset, so that they hold
    // when the test starts.
    void init() {
        env.reset();
        reset_billing();
    }
    // Qt Test calls this after a failed test as well, so a clock fixed by noon_today does not stay
    // fixed for the tests that follow.
    void cleanup() { wall_clock::fix_now(std::nullopt); }

    // The index is the position in the quick range box: 0 this month, 1 last month, 2 this year, 3
    // the last 7 days. Passing the day in makes the calendar's edges testable on any date.
    void quick_ranges_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("index");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // Going back a month from January must change the year as well: 20 January 2025 gives all
        // of December 2024.
        QTest::newRow("last month in January")
            << QDate(2025, 1, 20) << 1 << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        // February has no 31st, so the day of the month must not be carried over. The range comes
        // from the ends of the month before: 1 to 28 February in 2023, and to the 29th in the leap
        // year of the next row.
        QTest::newRow("last month on 31 March")
            << QDate(2023, 3, 31) << 1 << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("last month on 31 March, leap year")
            << QDate(2024, 3, 31) << 1 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("this month")
            << QDate(2024, 3, 31) << 0 << QDate(2024, 3, 1) << QDate(2024, 3, 31);
        // The range ends today and not with the year: on 31 March 2024 it runs from 1 January to
        // 31 March.
        QTest::newRow("this year")
            << QDate(2024, 3, 31) << 2 << QDate(2024, 1, 1) << QDate(2024, 3, 31);
        // Today counts as one of the seven, so the start lies six days back: 3, 2 and 1 March,
        // then 29, 28, 27 and 26 February.
        QTest::newRow("last 7 days over the leap day")
            << QDate(2024, 3, 3) << 3 << QDate(2024, 2, 26) << QDate(2024, 3, 3);
        QTest::newRow("last 7 days on New Year's Day")
            << QDate(2025, 1, 1) << 3 << QDate(2024, 12, 26) << QDate(2025, 1, 1);
    }
    void quick_ranges() {
        QFETCH(QDate, today);
        QFETCH(int, index);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const app::DateRange range = app::quick_range(index, today);
        QCOMPARE(range.from, from);
        QCOMPARE(range.to, to);
    }

    void last_seven_days_chosen_on_the_page() {
        const db::Id cid = add_customer("Meier");
        const QDate today = QDate::currentDate();
        // The two older sessions lie two minutes apart on either side of the midnight that begins
        // the range, so a start that is off by one day in either direction changes the list.
        add_session(cid, QDateTime(today.addDays(-7), QTime(23, 59)), 5, "zu alt");
        add_session(cid, QDateTime(today.addDays(-6), QTime(0, 1)), 5, "erster Tag");
        add_session(cid, today_at(0, 5), 5, "heute");
        MainWindow window;
        ReportsPage* page = show_reports(window);

        QComboBox* quick = quick_combo(page);
        QCOMPARE(combo_texts(quick), app::quick_range_names());
        QCOMPARE(quick->currentText(), QStringLiteral("Dieser Monat"));
        // The key changes the entry as a user would, and the box then also emits its activated
        // signal, which a call of setCurrentIndex does not.
        quick->setFocus();
        QTest::keyClick(quick, Qt::Key_End); // the user picks the last entry
        QCOMPARE(quick->currentText(), QStringLiteral("Letzte 7 Tage"));
        QCOMPARE(page->date_from->date(), today.addDays(-6));
        QCOMPARE(page->date_to->date(), today);
        QCOMPARE(column(page->table, 5), (QStringList{"heute", "erster Tag"}));

        // A date set by hand reloads the table at once, and the third session appears. The quick
        // range keeps its text although the dates no longer match it; it does not follow the date
        // fields.
        page->date_from->setDate(today.addDays(-7));
        QCOMPARE(row_count(page->table), 3);
        QCOMPARE(quick->currentText(), QStringLiteral("Letzte 7 Tage"));
    }

    void first_show_lists_this_month_newest_first() {
        const db::Id bern = add_customer("Bern AG", {}, 1);
        const db::Id aare = add_customer("aare Treuhand");
        add_customer("Zürich GmbH");
        add_customer("Ärztehaus");
        const QDate month_start(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        // The day before the first of the month is just outside the opening range, so this session
        // must not be listed, whatever the current month is.
        add_session(bern, QDateTime(month_start.addDays(-1), QTime(10, 0)), 30, "Vormonat");
        add_session(aare, today_at(0, 10), 65, "Drucker eingerichtet", "anydesk");
        add_session(bern, today_at(0, 40), std::nullopt, "", "telnet");
        MainWindow window;
        ReportsPage* page = window.reports();
        QCOMPARE(page->customer->count(), 0); // nothing is loaded before the first show
        QCOMPARE(row_count(page->table), 0);
        show_reports(window);

        // The entry for all customers leads, then favorites, then the rest by name. Case and
        // umlauts do not push names to the end: "aare" comes before "Ärztehaus" and that before
        // "Zürich", whereas a comparison of bytes would put "Zürich" first of the three.
        QCOMPARE(
            combo_texts(page->customer),
            (QStringList{"Alle Kunden", "Bern AG", "aare Treuhand", "Ärztehaus", "Zürich GmbH"}));
        QCOMPARE(page->date_from->date(), month_start);
        QCOMPARE(page->date_to->date(), QDate::currentDate());
        QCOMPARE(page->date_from->displayFormat(), QStringLiteral("dd.MM.yyyy"));
        const QString date = QDate::currentDate().toString("dd.MM.yyyy");
        QCOMPARE(column(page->table, 0), (QStringList{date, date}));
        QCOMPARE(column(page->table, 1), (QStringList{"00:40", "00:10"}));
        // The running session started at 00:40 and is therefore listed first. It has no minutes to
        // show, so the column says "läuft" in their place.
        QCOMPARE(column(page->table, 2), (QStringList{"läuft", "65"}));
        QCOMPARE(column(page->table, 3), (QStringList{"Bern AG", "aare Treuhand"}));
        // A stored type the program has a label for is shown by that label, "anydesk" as
        // "AnyDesk"; "telnet" appears as it is stored.
        QCOMPARE(column(page->table, 4), (QStringList{"telnet", "AnyDesk"}));
        QCOMPARE(column(page->table, 5), (QStringList{"", "Drucker eingerichtet"}));
        // The running session counts as one of the two but adds no time: 65 minutes give 1 h 05
        // min.
        QCOMPARE(page->total->text(), QStringLiteral("Total: 2 Sitzungen · 1 h 05 min"));
        QCOMPARE(page->total->objectName(), QStringLiteral("sectionTitle"));
    }

    void totals_data() {
        QTest::addColumn<QList<int>>("durations"); // -1: still running
        QTest::addColumn<QString>("total");
        QTest::newRow("none") << QList<int>{} << "Total: 0 Sitzungen · 0 h 00 min";
        QTest::newRow("one session") << QList<int>{65} << "Total: 1 Sitzungen · 1 h 05 min";
        // 59 and 1 minutes make exactly 60, which must carry into 1 h 00 min and not stay at 60
        // minutes; the running session raises only the count.
        QTest::newRow("running adds nothing")
            << QList<int>{59, 1, -1} << "Total: 3 Sitzungen · 1 h 00 min";
        // Hours are not turned into days: 1500 + 7 = 1507 minutes, which is 25 times 60 and 7 left
        // over.
        QTest::newRow("hours beyond a day")
            << QList<int>{1500, 7} << "Total: 2 Sitzungen · 25 h 07 min";
    }
    void totals() {
        QFETCH(QList<int>, durations);
        QFETCH(QString, total);
        const db::Id cid = add_customer("Meier");
        for (int minutes : durations) {
            // All sessions start at midnight and so overlap. The total adds the length of each and
            // does not merge shared time.
            add_session(cid, today_at(0), minutes < 0 ? std::nullopt : std::optional(minutes));
        }
        MainWindow window;
        QCOMPARE(show_reports(window)->total->text(), total);
    }

    void reversed_range_is_empty() {
        add_session(add_customer("Meier"), today_at(0), 10);
        MainWindow window;
        ReportsPage* page = show_reports(window);
        // The start is now tomorrow while the end stays today. Such a range is neither swapped nor
        // reported; it lists nothing and the total goes to zero.
        page->date_from->setDate(QDate::currentDate().addDays(1));
        QCOMPARE(row_count(page->table), 0);
        QCOMPARE(page->total->text(), QStringLiteral("Total: 0 Sitzungen · 0 h 00 min"));
    }

    void customer_filter_uses_the_id_and_falls_back_after_a_delete() {
        // Two customers with the same name can be told apart only by their id, which the box
        // carries as data behind each entry.
        const db::Id first = add_customer("Meier", "Bäckerei");
        const db::Id second = add_customer("Meier", "Metzgerei");
        add_session(first, today_at(0, 1), 5, "Brot");
        add_session(second, today_at(0, 2), 5, "Wurst");
        MainWindow window;
        ReportsPage* page = show_reports(window);
        QCOMPARE(combo_texts(page->customer), (QStringList{"Alle Kunden", "Meier", "Meier"}));

        // Looked up by the data, because a search for the text "Meier" would find the first of the
        // two. The table must then hold the note of the second customer only.
        page->customer->setCurrentIndex(page->customer->findData(QVariant::fromValue(second)));
        QCOMPARE(column(page->table, 5), QStringList{"Wurst"});

        // Shown again with the customer still there: the choice stays.
        window.nav->button(0)->click();
        window.nav->button(1)->click();
        QCOMPARE(page->customer->currentData().value<qint64>(), second);

        // The customer goes while another selection still points to it. On the next show its entry
        // is missing, so the box falls back to the first entry, all customers, and the table is
        // loaded for that; the deleted customer's session is no longer listed.
        db::delete_customer(second);
        window.nav->button(0)->click();
        window.nav->button(1)->click();
        QCOMPARE(page->customer->currentIndex(), 0);
        QCOMPARE(page->customer->currentText(), QStringLiteral("Alle Kunden"));
        QCOMPARE(column(page->table, 5), QStringList{"Brot"});
    }

    void shown_again_reloads_only_what_changed_and_then_equals_a_fresh_page() {
        const db::Id meier = add_customer("Meier");
        const db::Id sid = add_session(meier, today_at(0, 5), 10, "alt");
        MainWindow window;
        ReportsPage* page = show_reports(window);
        page->customer->setCurrentIndex(page->customer->findData(QVariant::fromValue(meier)));
        // The spies start after the filter is set, so they count only loads caused by showing the
        // page again. A model reset stands for a reload of the table, inserted rows for a refilled
        // customer box.
        const QSignalSpy table_loads(page->model, &QAbstractItemModel::modelReset);
        const QSignalSpy customer_loads(page->customer->model(), &QAbstractItemModel::rowsInserted);
        const auto show_again = [&window] {
            window.nav->button(0)->click();
            window.nav->button(1)->click();
        };

        // With nothing changed in between, the second show must load neither the sessions nor the
        // customers.
        show_again();
        QCOMPARE(table_loads.count(), 0);
        QCOMPARE(customer_loads.count(), 0);

        // Changes made while another page shows: a new customer, a new session, an edited note
        // and a renamed customer.
        window.nav->button(0)->click();
        add_customer("Aebi", {}, 1);
        add_session(meier, today_at(0, 30), std::nullopt);
        db::update_session_note(sid, "neu");
        // Saving under the existing id renames the customer and keeps the filter valid: the chosen
        // entry must follow the id although both its text and, through the new favorite, its
        // position change.
        db::save_customer(customer_named("Meier-Huber"), meier);
        window.nav->button(1)->click();
        QVERIFY(table_loads.count() > 0);

        // A window created now loads everything from scratch and serves as the measure for the
        // page that reloaded. It starts with all customers, so the same filter is chosen before
        // comparing.
        MainWindow fresh;
        ReportsPage* fresh_page = show_reports(fresh);
        fresh_page->customer->setCurrentIndex(
            fresh_page->customer->findData(QVariant::fromValue(meier)));
        QCOMPARE(combo_texts(page->customer), combo_texts(fresh_page->customer));
        QCOMPARE(page->customer->currentIndex(), fresh_page->customer->currentIndex());
        for (int index = 0; index < fresh_page->model->columnCount(); ++index) {
            QCOMPARE(column(page->table, index), column(fresh_page->table, index));
        }
        QCOMPARE(page->total->text(), fresh_page->total->text());
        QCOMPARE(column(page->table, 5), (QStringList{"", "neu"}));
    }

    // The running session keeps its start and end until it ends; its note can be corrected.
    void double_click_edits_the_note_of_the_running_session() {
        const db::Id sid =
            add_session(add_customer("Müller & Söhne"), today_at(0), std::nullopt, "alt");
        MainWindow window;
        // Makes this the session the timer bar is counting, and thus the running one for the
        // program, before the page is shown.
        window.timer_bar->start(sid, "Müller & Söhne");
        ReportsPage* page = show_reports(window);
        const auto double_click = [page] {
            // The view takes a double-click only on the cell that the click before pressed.
            const QPoint centre = cell_centre(page->table, 0);
            QTest::mouseClick(page->table->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(page->table->viewport(), Qt::LeftButton, {}, centre);
        };

        // The answer stands for the text the user enters in the prompt. The blanks around it are
        // there to show that the note is trimmed before it is stored.
        env.answers[Kind::Text] = QStringLiteral("  Server neu gestartet  ");
        double_click();
        // The prompt names the customer, with the ampersand intact, and starts from the stored
        // note, so that a correction need not be typed anew.
        const QList<prompts::Request> inputs = env.boxes(Kind::Text);
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs[0].title, QStringLiteral("Notiz"));
        QCOMPARE(inputs[0].text, QStringLiteral("Was wurde bei Müller & Söhne gemacht?"));
        QCOMPARE(inputs[0].value, QStringLiteral("alt"));
        QCOMPARE(stored_note(sid), std::string("Server neu gestartet"));
        QCOMPARE(cell(page->table, 0, 5), QStringLiteral("Server neu gestartet"));

        env.answers.erase(Kind::Text); // cancelled: nothing changes
        double_click();
        QCOMPARE(stored_note(sid), std::string("Server neu gestartet"));

        env.answers[Kind::Text] = QStringLiteral("   "); // OK on blanks stores the empty note
        double_click();
        QCOMPARE(stored_note(sid), std::string());
        QCOMPARE(cell(page->table, 0, 5), QString());
    }

    void double_click_corrects_start_end_and_note() {
        const QDateTime now = noon_today();
        const db::Id cid = add_customer("Meier");
        const db::Id sid = add_session(cid, today_at(0, 10), 20, "alt");
        // Keeps the date, hour and minute, the first 16 characters such as 2024-03-01T00:10, and
        // adds 42 seconds. The dialog shows times only to the minute, so a save that wrote the
        // fields back would lose the seconds; the missing offset makes the row one that has none
        // stored.
        db::with_database([&](SQLite::Database& database) {
            database.exec("UPDATE sessions SET started = substr(started, 1, 16) || ':42', "
                          "started_offset = NULL WHERE id = " +
                          std::to_string(sid));
        });
        MainWindow window;
        ReportsPage* page = show_reports(window);
        // Read after the update, as the value that must survive a save in which only the note
        // changes.
        const std::string started = db::get_session(sid)->started;

        // Only the note changed: the times stand as stored, seconds and all.
        ui_test::on_dialog<SessionDialog>("Sitzung bearbeiten", [](SessionDialog& dialog) {
            dialog.note->setText(QStringLiteral("nur die Notiz"));
            ui_test::button(&dialog, "Speichern")->click();
        });
        emit page->table->doubleClicked(page->table->model()->index(0, 1));
        QCOMPARE(db::get_session(sid)->started, started);
        QVERIFY(QString::fromStdString(started).endsWith(QStringLiteral(":10:42")));
        QCOMPARE(stored_note(sid), std::string("nur die Notiz"));

        const QString day = QDate::currentDate().toString("dd.MM.yyyy");
        QStringList filled;
        ui_test::on_dialog<SessionDialog>("Sitzung bearbeiten", [&](SessionDialog& dialog) {
            // Collected here and compared after the dialog has closed. The end reads 00:30 since
            // the session began at 00:10 and ran 20 minutes.
            filled << dialog.start->text() << dialog.end->text() << dialog.note->text();
            const auto save = [&dialog](const QString& start, const QString& end) {
                for (QLineEdit* field : {dialog.start, dialog.end}) {
                    // Selecting the old text first makes the typed text replace it instead of
                    // being added to it.
                    field->selectAll();
                    QTest::keyClicks(field, field == dialog.start ? start : end);
                }
                ui_test::button(&dialog, "Speichern")->click();
            };
            // Each wrong pair is told, and the dialog keeps what was typed.
            const QString later = now.addSecs(120).toString("dd.MM.yyyy HH:mm");
            // In order: an end before the start, an end equal to the start, an end two minutes
            // after the fixed clock's noon and so in the future, and a start without its colon.
            // The warnings checked further down follow this order.
            for (const auto& [start, end] :
                 std::vector<std::pair<QString, QString>>{{day + " 00:30", day + " 00:20"},
                                                          {day + " 00:30", day + " 00:30"},
                                                          {day + " 00:30", later},
                                                          {day + " 0030", day + " 00:50"}}) {
                save(start, end);
                QVERIFY(dialog.isVisible());
                QCOMPARE(dialog.end->text(), end);
            }
            dialog.note->selectAll();
            QTest::keyClicks(dialog.note, QStringLiteral("  Drucker getauscht "));
            // The first valid pair closes the dialog. It passes at any hour of the real day
            // because the clock stands at noon, which is after 00:50.
            save(day + " 00:05", day + " 00:50");
            QVERIFY(!dialog.isVisible());
        });
        emit page->table->doubleClicked(page->table->model()->index(0, 1));

        QCOMPARE(filled, (QStringList{day + " 00:10", day + " 00:30", "nur die Notiz"}));
        const QList<prompts::Request> warnings = env.boxes(Kind::Warning);
        // One warning for each rejected pair and none for the final save.
        QCOMPARE(warnings.size(), 4);
        QVERIFY(warnings[0].text.contains(QStringLiteral("muss nach dem Start")));
        QVERIFY(warnings[1].text.contains(QStringLiteral("muss nach dem Start")));
        QVERIFY(warnings[2].text.contains(QStringLiteral("in der Zukunft")));
        QVERIFY(warnings[3].text.contains(QStringLiteral("keine gültige Zeit")));
        const std::optional<db::Session> corrected = db::get_session(sid);
        QVERIFY(corrected);
        const QString iso = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(corrected->started, (iso + "T00:05:00").toStdString());
        QCOMPARE(corrected->ended, std::optional<std::string>((iso + "T00:50:00").toStdString()));
        // The offset of the local time typed is stored beside each.
        const int offset = QDateTime(QDate::currentDate(), QTime(0, 5)).offsetFromUtc() / 60;
        QCOMPARE(corrected->started_offset, std::optional<int>(offset));
        QCOMPARE(corrected->note, std::string("Drucker getauscht"));
        QCOMPARE(cell(page->table, 0, 1), QStringLiteral("00:05"));
        // Computed from the corrected times, 00:05 to 00:50, and shown without leaving the page.
        QCOMPARE(cell(page->table, 0, 2), QStringLiteral("45"));
    }

    void a_session_is_recorded_by_hand() {
        noon_today();
        add_customer("Aebi");
        const db::Id meier = add_customer("Meier");
        MainWindow window;
        ReportsPage* page = show_reports(window);
        // The filter set here decides which customer the dialog proposes. Aebi comes first by
        // name, so a dialog that merely took the first customer would be noticed.
        page->customer->setCurrentIndex(page->customer->findData(QVariant::fromValue(meier)));
        const QString day = QDate::currentDate().toString("dd.MM.yyyy");
        QString offered;
        ui_test::on_dialog<SessionDialog>("Sitzung erfassen", [&](SessionDialog& dialog) {
            offered = dialog.customer->currentText();
            QCOMPARE(dialog.kind->currentText(), QStringLiteral("Telefon"));
            dialog.start->setText(day + " 00:20");
            // The end lies before the start, so the first save gives the one warning counted below
            // and leaves the dialog open for the correction.
            dialog.end->setText(day + " 00:10");
            ui_test::button(&dialog, "Speichern")->click();
            QVERIFY(dialog.isVisible());
            dialog.end->setText(day + " 00:45");
            dialog.note->setText(QStringLiteral("Anruf wegen Drucker"));
            ui_test::button(&dialog, "Speichern")->click();
        });
        ui_test::button(page, "Sitzung erfassen …")->click();

        QCOMPARE(offered, QStringLiteral("Meier"));
        QCOMPARE(env.boxes(Kind::Warning).size(), 1);
        QCOMPARE(row_count(page->table), 1);
        QCOMPARE(cell(page->table, 0, 1), QStringLiteral("00:20"));
        // From 00:20 to 00:45 are 25 minutes; the rejected end of 00:10 has left no trace, as
        // there is only one row.
        QCOMPARE(cell(page->table, 0, 2), QStringLiteral("25"));
        QCOMPARE(cell(page->table, 0, 3), QStringLiteral("Meier"));
        QCOMPARE(cell(page->table, 0, 4), QStringLiteral("Telefon"));
        QCOMPARE(cell(page->table, 0, 5), QStringLiteral("Anruf wegen Drucker"));
        // A session entered by hand belongs to a customer but to none of the stored connections.
        QCOMPARE(page->rows()[0].connection_id, std::nullopt);

        // Without a kind and for another customer.
        ui_test::on_dialog<SessionDialog>("Sitzung erfassen", [&](SessionDialog& dialog) {
            // A customer other than the filtered one can be chosen. The new session is then hidden
            // by the filter on Meier, which is why it is set back to all customers before the
            // table is read.
            dialog.customer->setCurrentIndex(dialog.customer->findText("Aebi"));
            dialog.kind->setCurrentIndex(dialog.kind->findText("Keine"));
            dialog.start->setText(day + " 00:01");
            dialog.end->setText(day + " 00:02");
            ui_test::button(&dialog, "Speichern")->click();
        });
        ui_test::button(page, "Sitzung erfassen …")->click();
        page->customer->setCurrentIndex(0);
        QCOMPARE(column(page->table, 3), (QStringList{"Meier", "Aebi"}));
        // The choice "Keine" leaves the column empty, while the session from before keeps
        // "Telefon".
        QCOMPARE(column(page->table, 4), (QStringList{"Telefon", ""}));
    }

    void context_menu_edits_and_deletes_after_asking() {
        const db::Id cid = add_customer("Meier");
        const db::Id older = add_session(cid, today_at(0, 1), 5, "älter");
        const db::Id newer = add_session(cid, today_at(0, 2), 5, "neuer");
        MainWindow window;
        ReportsPage* page = show_reports(window);
        QTableView* table = page->table;

        bool opened = false;
        ui_test::pick_from_next_menu({}, &opened);
        // A point near the lower edge of the table, below its two rows. No row is hit there, so no
        // menu may open.
        emit table->customContextMenuRequested(QPoint(5, table->viewport()->height() - 3));
        // Handles what is still queued before the check, so that nothing from this step reaches
        // into the next one.
        QCoreApplication::processEvents();
        QVERIFY(!opened);

        env.answers[Kind::Text] = QStringLiteral("geändert");
        ui_test::pick_from_next_menu(QStringLiteral("Notiz bearbeiten"), &opened);
        // Row 1 is the older session, as the newest stands on top. Nothing was selected
        // beforehand; the menu acts on the row that was clicked.
        emit table->customContextMenuRequested(cell_centre(table, 1));
        QVERIFY(opened);
        QCOMPARE(stored_note(older), std::string("geändert"));

        opened = false;
        ui_test::pick_from_next_menu(QStringLiteral("Sitzung löschen"), &opened);
        emit table->customContextMenuRequested(cell_centre(table, 0));
        QVERIFY(opened);
        QCOMPARE(stored_note(newer), std::string("<gelöscht>"));
        QCOMPARE(column(table, 5), QStringList{"geändert"});
        const QList<prompts::Request> questions = env.boxes(Kind::Question);
        // With no answer set, the question counts as confirmed, so the session is gone. One row
        // gives the singular wording, and the request is marked as destructive.
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions[0].text, QStringLiteral("1 Sitzung löschen?"));
        QVERIFY(questions[0].destructive);
    }

    // The selection is deleted as a whole after one question; invoiced sessions and the running
    // one stay.
    void deleting_the_selection_asks_once_naming_the_count() {
        const db::Id cid = add_customer("Meier");
        const db::Id first = add_session(cid, today_at(0, 1), 5, "eins");
        const db::Id second = add_session(cid, today_at(0, 2), 5, "zwei");
        const db::Id third = add_session(cid, today_at(0, 3), 5, "drei");
        const db::Id billed = add_session(cid, today_at(0, 4), 5, "verrechnet");
        const db::Id running = add_session(cid, today_at(0, 5), std::nullopt, "läuft");
        // From the top the rows are now the running session, the invoiced one, "drei", "zwei" and
        // "eins", by their start minutes 5 to 1.
        db::set_invoiced({billed}, true);
        MainWindow window;
        window.timer_bar->start(running, "Meier");
        ReportsPage* page = show_reports(window);
        QTableView* table = page->table;

        // Alone, the running session can be neither edited nor deleted, its note can.
        table->selectRow(0);
        QStringList entries;
        read_next_menu(&entries);
        emit table->customContextMenuRequested(cell_centre(table, 0));
        QCOMPARE(entries, (QStringList{"Sitzung bearbeiten … (aus)", "Notiz bearbeiten",
                                       "Sitzung löschen (aus)", "Als verrechnet markieren",
                                       "Markierung entfernen"}));

        // Selects all five rows and takes the last, "eins", out again. Four remain chosen, of
        // which two can be deleted; "eins" could be deleted too and must stay only because it is
        // not selected.
        table->selectAll();
        table->selectionModel()->select(table->model()->index(4, 0),
                                        QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        // The refusal comes first and must leave all five rows and the selection in place, since
        // the second round asks about the same sessions.
        for (const QString& answer : {QStringLiteral("no"), QStringLiteral("yes")}) {
            env.answer = answer;
            bool opened = false;
            ui_test::pick_from_next_menu(QStringLiteral("Sitzung löschen"), &opened);
            // The click falls on a selected row, so the menu applies to the whole selection,
            // although this very row is invoiced and cannot be deleted itself.
            emit table->customContextMenuRequested(cell_centre(table, 1));
            QVERIFY(opened);
            if (answer == QStringLiteral("no")) {
                QCOMPARE(row_count(table), 5);
            }
        }
        const QList<prompts::Request> questions = env.boxes(Kind::Question);
        QCOMPARE(questions.size(), 2);
        QCOMPARE(questions[0].title, QStringLiteral("Sitzung löschen"));
        // The question names what will be deleted and, in a second paragraph, how many of the
        // chosen sessions stay and why: the running one and the invoiced one.
        QCOMPARE(questions[0].text,
                 QStringLiteral("2 Sitzungen löschen?\n\n2 gewählte Sitzungen bleiben: Sie sind "
                                "verrechnet oder laufen noch."));
        QVERIFY(questions[0].destructive);
        QCOMPARE(column(table, 5), (QStringList{"läuft", "verrechnet", "eins"}));
        QCOMPARE(stored_note(second), std::string("<gelöscht>"));
        QCOMPARE(stored_note(third), std::string("<gelöscht>"));
        QCOMPARE(stored_note(first), std::string("eins"));
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("2 Sitzungen gelöscht"));
    }

    void billing_columns_and_line_show_only_once_a_rate_is_set() {
        const db::Id huber = add_customer("Huber");
        const db::Id meier = add_customer("Meier");
        add_session(huber, today_at(0, 1), 61);
        add_session(meier, today_at(0, 2), 10);
        add_session(meier, today_at(0, 3), std::nullopt);
        const QStringList plain = {"Datum", "Start",      "Minuten",
                                   "Kunde", "Verbindung", "Notiz (Doppelklick)"};
        {
            // This window is gone by the end of the block, so the one created below meets the new
            // billing settings on its first show.
            MainWindow window;
            ReportsPage* page = show_reports(window);
            QCOMPARE(headings(page->table), plain);
            QVERIFY(page->billing_total->isHidden());
        }

        settings::set(billing::STEP, 15);
        settings::set(billing::MINIMUM, 20);
        // Rates are whole numbers in hundredths of the currency: 100'00 is 100.00 an hour. A rate
        // for a single customer is enough to bring up the billing columns for the whole table.
        db::set_hourly_rate(meier, 100'00);
        MainWindow window;
        ReportsPage* page = show_reports(window);
        QCOMPARE(headings(page->table),
                 (QStringList{"Datum", "Start", "Minuten", "Verrechenbar", "Betrag", "Kunde",
                              "Verbindung", "Notiz (Doppelklick)"}));
        // Huber has no rate and there is no default: his minutes count, no amount.
        QCOMPARE(column(page->table, 3), (QStringList{"0", "20", "75"}));
        // 20 minutes at 100.00 an hour are 33.33. The dash marks an amount that cannot be
        // computed, unlike the 0.00 of the running session.
        QCOMPARE(column(page->table, 4), (QStringList{"CHF 0.00", "CHF 33.33", "–"}));
        QCOMPARE(page->total->text(), QStringLiteral("Total: 3 Sitzungen · 1 h 11 min"));
        QVERIFY(page->billing_total->isVisible());
        // The hours include Huber's: 20 + 75 = 95 minutes, or 1.58 h. The amount holds Meier's
        // 33.33 alone.
        QCOMPARE(page->billing_total->text(), QStringLiteral("Verrechenbar: 1.58 h · CHF 33.33"));

        // Billing settings changed elsewhere (no data changed) show when the page is shown again.
        settings::set(billing::HOURLY_RATE, 150'00);
        settings::set(billing::CURRENCY, "EUR");
        window.nav->button(2)->click();
        window.nav->button(1)->click();
        // The new default rate applies only where a customer has none: Huber's 75 minutes at
        // 150.00 give 187.50, Meier stays at his own 100.00. The currency is a label; amounts are
        // not converted.
        QCOMPARE(column(page->table, 4), (QStringList{"EUR 0.00", "EUR 33.33", "EUR 187.50"}));
        QCOMPARE(page->billing_total->text(), QStringLiteral("Verrechenbar: 1.58 h · EUR 220.83"));
    }

    void sessions_of_one_call_share_its_number_and_show_its_billing_once() {
        settings::set(billing::HOURLY_RATE, 120'00);
        settings::set(billing::STEP, 15);
        settings::set(billing::MINIMUM, 15);
        settings::set(billing::CALL_GAP, 10);
        const db::Id meier = add_customer("Meier");
        const db::Id huber = add_customer("Huber");
        // Meier's first session ends at 00:03 and his next starts at 00:04, within the gap of 10
        // minutes, so both form one call although their types differ. Huber's session at 00:05
        // belongs to another customer and stays apart, and Meier's at 01:00 comes 55 minutes too
        // late to join.
        add_session(meier, today_at(0, 1), 2, "AnyDesk");
        add_session(meier, today_at(0, 4), 1, "TeamViewer", "teamviewer");
        add_session(huber, today_at(0, 5), 3);
        add_session(meier, today_at(1, 0), 5);
        MainWindow window;
        ReportsPage* page = show_reports(window);
        // A call gap above zero adds the column "Anruf" before the billing columns and shifts
        // everything after it by one, so the customer is in column 6 here.
        QCOMPARE(headings(page->table),
                 (QStringList{"Datum", "Start", "Minuten", "Anruf", "Verrechenbar", "Betrag",
                              "Kunde", "Verbindung", "Notiz (Doppelklick)"}));
        // Newest first: Meier's two early sessions are his second call, billed on its first row.
        QCOMPARE(column(page->table, 6), (QStringList{"Meier", "Huber", "Meier", "Meier"}));
        // Calls are numbered from the top of the list and across customers; the two joined rows
        // share the 3.
        QCOMPARE(column(page->table, 3), (QStringList{"1", "2", "3", "3"}));
        // The step and the minimum apply to the call as a whole: 2 + 1 minutes become 15 once, and
        // the second row of the call stays empty so that nothing is counted twice.
        QCOMPARE(column(page->table, 4), (QStringList{"15", "15", "15", ""}));
        QCOMPARE(column(page->table, 5), (QStringList{"CHF 30.00", "CHF 30.00", "CHF 30.00", ""}));
        QCOMPARE(page->total->text(), QStringLiteral("Total: 4 Sitzungen · 0 h 11 min"));
        // Three calls of 15 minutes are 0.75 h, at 120.00 an hour 90.00. The plain total above
        // still adds the minutes that were run: 2 + 1 + 3 + 5 = 11.
        QCOMPARE(page->billing_total->text(), QStringLiteral("Verrechenbar: 0.75 h · CHF 90.00"));

        // Without joining, every session is billed on its own and the numbers go.
        settings::set(billing::CALL_GAP, 0);
        window.nav->button(2)->click();
        window.nav->button(1)->click();
        QVERIFY(!headings(page->table).contains("Anruf"));
        // The same four sessions now reach 15 minutes each, so joining had saved one quarter of an
        // hour: 1.00 h and 120.00 against 0.75 h and 90.00.
        QCOMPARE(column(page->table, 3), (QStringList{"15", "15", "15", "15"}));
        QCOMPARE(page->billing_total->text(), QStringLiteral("Verrechenbar: 1.00 h · CHF 120.00"));
    }

    void unreadable_times_are_marked_and_bill_nothing() {
        const db::Id meier = add_customer("Meier");
        db::set_hourly_rate(meier, 100'00);
        // With a minimum in force, an unreadable session that was billed after all would show up
        // as 20 minutes.
        settings::set(billing::MINIMUM, 20);
        add_session(meier, today_at(0, 1), 30);
        const db::Id broken = add_session(meier, today_at(0, 2), std::nullopt);
        db::with_database([&](SQLite::Database& database) {
            // The end is present but is no date. That must be kept apart from a missing end, which
            // would make the session a running one.
            SQLite::Statement update(database, "UPDATE sessions SET ended = 'später' WHERE id = ?");
            update.bind(1, broken);
            update.exec();
        });
        MainWindow window;
        ReportsPage* page = show_reports(window);
        QCOMPARE(column(page->table, 2), (QStringList{"unlesbar", "30"}));
        QCOMPARE(column(page->table, 3), (QStringList{"unlesbar", "30"}));
        // The unreadable session is still counted, so the user sees that it exists, but only the
        // other one adds its 30 minutes.
        QCOMPARE(page->total->text(), QStringLiteral("Total: 2 Sitzungen · 0 h 30 min"));
        QCOMPARE(page->billing_total->text(), QStringLiteral("Verrechenbar: 0.50 h · CHF 50.00"));
    }

    void billing_line_adds_up_the_hours_and_amounts_of_the_lines() {
        settings::set(billing::HOURLY_RATE, 100'00);
        const db::Id cid = add_customer("Meier");
        for (int minute = 1; minute <= 3; ++minute) {
            // The starts are two minutes apart and the call gap is 0, so each single minute is a
            // line of its own.
            add_session(cid, today_at(0, minute * 2), 1);
        }
        MainWindow window;
        ReportsPage* page = show_reports(window);
        QCOMPARE(column(page->table, 4), (QStringList{"CHF 1.67", "CHF 1.67", "CHF 1.67"}));
        // The line adds the rounded values, so that it agrees with what the rows show: three times
        // 1.67 is 5.01, not the 5.00 of three minutes taken together. The hours do the same, three
        // times 0.02 giving 0.06 and not 0.05.
        QCOMPARE(page->billing_total->text(), QStringLiteral("Verrechenbar: 0.06 h · CHF 5.01"));
    }

    void amounts_group_their_thousands() {
        settings::set(billing::HOURLY_RATE, 723'00);
        const db::Id cid = add_customer("Meier");
        // 600 minutes are 10 hours, at 723.00 an hour 7230.00, the smallest kind of amount that
        // needs a separator. The row and the line below the table must group it alike.
        add_session(cid, today_at(0, 1), 600);
        MainWindow window;
        ReportsPage* page = show_reports(window);
        QCOMPARE(column(page->table, 4), (QStringList{"CHF 7'230.00"}));
        QCOMPARE(page->billing_total->text(),
                 QStringLiteral("Verrechenbar: 10.00 h · CHF 7'230.00"));
    }

    void several_rows_are_marked_dimmed_filtered_and_unmarked() {
        const db::Id cid = add_customer("Meier");
        const db::Id first = add_session(cid, today_at(0, 1), 5, "eins");
        add_session(cid, today_at(0, 2), 5, "zwei");
        const db::Id third = add_session(cid, today_at(0, 3), 5, "drei");
        MainWindow window;
        ReportsPage* page = show_reports(window);
        QTableView* table = page->table;
        // Chooses the first and the third row and leaves the one between them out, so that a mark
        // applied to a range instead of the selection would be noticed.
        table->selectRow(0);
        table->selectionModel()->select(table->model()->index(2, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);

        bool opened = false;
        ui_test::pick_from_next_menu(QStringLiteral("Als verrechnet markieren"), &opened);
        emit table->customContextMenuRequested(cell_centre(table, 2));
        QVERIFY(opened);
        std::map<db::Id, bool> invoiced;
        // The range is wide enough for all sessions. They are read from the database by id, so
        // this check does not depend on the table having been refreshed.
        for (const db::Session& session : db::list_sessions("2000-01-01", "9999-12-31")) {
            invoiced[session.id] = session.invoiced_at.has_value();
        }
        // The middle session's id was not kept; it follows the first one directly, as the three
        // were inserted one after the other.
        QCOMPARE(invoiced,
                 (std::map<db::Id, bool>{{first, true}, {first + 1, false}, {third, true}}));
        QVERIFY(cell(table, 0, 0).startsWith(QStringLiteral("✓ ")));
        QVERIFY(!cell(table, 1, 0).startsWith(QStringLiteral("✓")));
        // An invoiced row brings its own text color and an open row brings none, which leaves the
        // view's normal color.
        QVERIFY(table->model()->index(2, 5).data(Qt::ForegroundRole).isValid());
        QVERIFY(!table->model()->index(1, 5).data(Qt::ForegroundRole).isValid());
        QVERIFY(table->model()
                    ->index(0, 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .startsWith(QStringLiteral("Verrechnet am ")));

        // An invoiced row can be neither edited nor deleted.
        QStringList entries;
        read_next_menu(&entries);
        emit table->customContextMenuRequested(cell_centre(table, 0));
        QCOMPARE(entries, (QStringList{"Sitzung bearbeiten … (aus)", "Notiz bearbeiten (aus)",
                                       "Sitzung löschen (aus)", "Als verrechnet markieren",
                                       "Markierung entfernen"}));
        // The signal is emitted directly on the note column. For an invoiced session an
        // information box takes the place of the text prompt, and the note stays as it was.
        emit table->doubleClicked(table->model()->index(0, 5));
        QVERIFY(env.boxes(Kind::Text).isEmpty());
        QCOMPARE(env.boxes(Kind::Information).size(), 1);
        QCOMPARE(stored_note(third), std::string("drei"));

        // Leaves only sessions that are not invoiced. The total follows the filtered list: one
        // session and 5 minutes.
        page->open_only->setChecked(true);
        QCOMPARE(column(table, 5), QStringList{"zwei"});
        QCOMPARE(page->total->text(), QStringLiteral("Total: 1 Sitzungen · 0 h 05 min"));
        page->open_only->setChecked(false);

        // The selection includes the row that was not marked, for which removing the mark changes
        // nothing.
        table->selectAll();
        ui_test::pick_from_next_menu(QStringLiteral("Markierung entfernen"), &opened);
        emit table->customContextMenuRequested(cell_centre(table, 1));
        QVERIFY(!cell(table, 0, 0).startsWith(QStringLiteral("✓")));
        QVERIFY(!cell(table, 2, 0).startsWith(QStringLiteral("✓")));
        opened = false;
        // Once the mark is gone the session can be deleted again, so the block depends on the mark
        // alone.
        ui_test::pick_from_next_menu(QStringLiteral("Sitzung löschen"), &opened);
        emit table->customContextMenuRequested(cell_centre(table, 0));
        QCOMPARE(stored_note(third), std::string("<gelöscht>"));
    }

    void csv_export_writes_the_rows_as_listed() {
        const db::Id cid = add_customer("Meier");
        const QDate today = QDate::currentDate();
        add_session(cid, today_at(0, 1), 5, "früh");
        add_session(cid, today_at(0, 2), 5, "spät");
        MainWindow window;
        ReportsPage* page = show_reports(window);
        // A whole calendar month shortens the proposed name to year and month, ending in -03. Only
        // the names matter here, so it is no concern that March may hold no sessions or lie ahead.
        page->date_from->setDate(QDate(today.year(), 3, 1));
        page->date_to->setDate(QDate(today.year(), 3, 31));
        const QString march = QStringLiteral("Rapport_alle_%1-03.").arg(today.year());

        // No answer is set for the save dialog yet, which counts as cancelling. The dialogs are
        // recorded all the same, so their titles, names and filters can be checked.
        page->export_csv(); // cancelled: nothing happens
        page->export_pdf();
        const QList<prompts::Request> dialogs = env.boxes(Kind::SaveFile);
        QCOMPARE(dialogs.size(), 2);
        QCOMPARE(dialogs[0].title, QStringLiteral("Rapport speichern"));
        QCOMPARE(QFileInfo(dialogs[0].text).fileName(), march + "csv");
        QCOMPARE(dialogs[0].filter, QStringLiteral("CSV (*.csv)"));
        QCOMPARE(dialogs[1].title, QStringLiteral("PDF speichern"));
        QCOMPARE(QFileInfo(dialogs[1].text).fileName(), march + "pdf");
        QCOMPARE(dialogs[1].filter, QStringLiteral("PDF (*.pdf)"));
        QCOMPARE(window.statusBar()->currentMessage(), QString());

        page->date_from->setDate(today);
        page->date_to->setDate(today);
        const std::filesystem::path file = env.folder.root() / "rapport.csv";
        env.answers[Kind::SaveFile] = QString::fromStdString(file.string());
        page->export_csv();
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Rapport gespeichert"));
        const QString written = QString::fromStdString(testing_support::read_file(file));
        // The file keeps the order of the table, the newest session first.
        QVERIFY(written.indexOf("spät") < written.indexOf("früh"));
    }

    // The proposed names tell whose sessions of which range a file holds; the customer's name
    // made fit for a file name.
    void save_dialogs_propose_the_customer_and_the_range() {
        const db::Id cid = add_customer("Müller: Bau/Holz AG");
        // Last year's dates, so that the whole months and the whole year lie in the past whenever
        // this runs.
        const int year = QDate::currentDate().year() - 1;
        add_session(cid, QDateTime(QDate(year, 12, 3), QTime(9, 0)), 30, "Drucker");
        settings::set(billing::HOURLY_RATE, 12000);
        MainWindow window;
        ReportsPage* page = show_reports(window);
        page->customer->setCurrentIndex(page->customer->findData(QVariant::fromValue(cid)));
        page->date_from->setDate(QDate(year, 12, 1));
        page->date_to->setDate(QDate(year, 12, 31));
        // All five exports are cancelled for want of an answer; only the names they propose are of
        // interest.
        page->export_csv();
        page->export_pdf();
        page->export_invoice();
        // Half a month cannot be named by its month, so both dates go into the name.
        page->date_to->setDate(QDate(year, 12, 15));
        page->export_invoice();
        page->customer->setCurrentIndex(0);
        // A whole calendar year is named by the year alone, and without a customer filter the name
        // says "alle".
        page->date_from->setDate(QDate(year, 1, 1));
        page->date_to->setDate(QDate(year, 12, 31));
        page->export_invoice();

        QStringList proposed;
        for (const prompts::Request& dialog : env.boxes(Kind::SaveFile)) {
            proposed << QFileInfo(dialog.text).fileName();
        }
        const QString y = QString::number(year);
        // The colon and the slash are dropped and the spaces become hyphens, while the umlaut
        // stays: "Müller: Bau/Holz AG" gives "Müller-BauHolz-AG". The underscores separate the
        // parts of the name.
        QCOMPARE(proposed, (QStringList{
                               "Rapport_Müller-BauHolz-AG_" + y + "-12.csv",
                               "Rapport_Müller-BauHolz-AG_" + y + "-12.pdf",
                               "abrechnung_Müller-BauHolz-AG_" + y + "-12.pdf",
                               "abrechnung_Müller-BauHolz-AG_" + y + "-12-01_" + y + "-12-15.pdf",
                               "abrechnung_alle_" + y + ".pdf",
                           }));
    }

    void failed_exports_say_why_and_claim_nothing() {
        add_session(add_customer("Meier"), today_at(0), 5);
        MainWindow window;
        ReportsPage* page = show_reports(window);
        // The folder "fehlt" is not there, so neither file can be created.
        const std::filesystem::path missing = env.folder.root() / "fehlt" / "rapport";
        for (const QString& extension : {QStringLiteral("csv"), QStringLiteral("pdf")}) {
            env.answers[Kind::SaveFile] =
                QString::fromStdString(missing.string()) + "." + extension;
            extension == "csv" ? page->export_csv() : page->export_pdf();
        }
        const QList<prompts::Request> errors = env.boxes(Kind::Critical);
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors[0].text.startsWith("Der Rapport konnte nicht gespeichert werden:\n"),
                 qPrintable(errors[0].text));
        QVERIFY2(errors[1].text.startsWith("Das PDF konnte nicht gespeichert werden:\n"),
                 qPrintable(errors[1].text));
        // Something must follow the fixed first line, so that the user is told a reason as well.
        QVERIFY(errors[1].text.size() >
                QStringLiteral("Das PDF konnte nicht gespeichert werden:\n").size());
        QCOMPARE(window.statusBar()->currentMessage(), QString());
        // The failed export must not have created the folder on its own.
        QVERIFY(!std::filesystem::exists(missing.parent_path()));
    }

    // A team's report names who worked, in the table and the CSV, and shows one technician's
    // sessions when asked; the local one has neither column nor filter.
    void a_team_report_names_and_filters_the_technicians() {
        const db::Id cid = add_customer("Anna Aebi");
        const db::Id early = add_session(cid, today_at(8), 30, "Drucker");
        add_session(cid, today_at(10), 15, "Mail");
        {
            // This window is created before the team is in use and destroyed with the block, so it
            // shows the page of a single user.
            MainWindow local;
            ReportsPage* page = show_reports(local);
            QVERIFY(!headings(page->table).contains("Techniker"));
            QVERIFY(page->technician->isHidden());
        }
        // Stays in use until the test ends, and must exist before the window below is created.
        testing_support::TeamDoubleInUse team;
        // Names the technician of the early session by its id. The other one is not listed here
        // and shows the double's "Bea".
        team->technicians = {{early, "Carl"}};
        MainWindow window;
        ReportsPage* page = show_reports(window);

        // Found by its heading, as the position depends on the columns before it; -1 would mean
        // that the column is missing.
        const int technician = static_cast<int>(headings(page->table).indexOf("Techniker"));
        QVERIFY(technician >= 0);
        QCOMPARE(column(page->table, technician), (QStringList{"Bea", "Carl"}));
        QCOMPARE(combo_texts(page->technician), (QStringList{"Alle", "Bea", "Carl"}));
        QVERIFY(!page->technician->isHidden());

        page->technician->setCurrentIndex(page->technician->findText("Carl"));
        QCOMPARE(column(page->table, technician), QStringList{"Carl"});
        const std::filesystem::path file = env.folder.root() / "team.csv";
        env.answers[Kind::SaveFile] = QString::fromStdString(file.string());
        page->export_csv();
        const std::string written = testing_support::read_file(file);
        QVERIFY2(
            written.find("Datum;Start;Ende;Minuten;Kunde;Firma;Verbindung;Techniker;Notiz\r\n") !=
                std::string::npos,
            written.c_str());
        // The empty field between two semicolons is the missing company. The type is written as
        // stored, "anydesk", and not by the label the table shows.
        QVERIFY2(written.find(";Anna Aebi;;anydesk;Carl;Drucker\r\n") != std::string::npos,
                 written.c_str());
        // The export follows the technician filter, so Bea's session is not in the file.
        QVERIFY(written.find("Mail") == std::string::npos);
    }
};

// Provides main with a QApplication, which the widgets need, and runs the slots of the class. The
// include after it is required because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(ReportsPageTest)
#include "reports_page_test.moc"
