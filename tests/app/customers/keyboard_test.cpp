// The main window by the keyboard: where the focus starts and where Tab and Down take it, Enter
// on a focused button, the shortcuts of the pages and of the session's end; and the list of the
// customers connected last, and how the detail pane shows a running session.
#include "app/customers/customer_detail_pane.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/sessions/session_timer_bar.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/sessions.h"
#include "core/vault.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>

using testing_support::connection_to;
using testing_support::customer_named;

namespace {
void sql(const std::string& statement) {
    db::with_database([&](SQLite::Database& database) { database.exec(statement); });
}

void add_session(db::Id cid, const std::string& started, const std::string& ended = {}) {
    sql("INSERT INTO sessions (customer_id, conn_type, started, ended) VALUES (" +
        std::to_string(cid) + ", 'anydesk', '" + started + "', " +
        (ended.empty() ? std::string("NULL") : "'" + ended + "'") + ")");
}

// What a screen reader would say for the widget: its name, else its text.
QString named(const QWidget* widget) {
    if (!widget) {
        return QStringLiteral("(nothing)");
    }
    if (!widget->accessibleName().isEmpty()) {
        return widget->accessibleName();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    return widget->metaObject()->className();
}

QStringList list_lines(const MainWindow& window) {
    QStringList lines;
    const QAbstractItemModel* model = window.customers->list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        lines << model->index(row, 0).data().toString().section('\n', 0, 0);
    }
    return lines;
}
} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

    // The widgets that Tab visits from the focused one, each by its name.
    static QStringList tab_walk(int steps) {
        QStringList visited;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << named(QApplication::focusWidget());
        }
        return visited;
    }

private slots:
    void init() { env.reset(); }

    void focus_starts_in_the_search_and_tab_reaches_verbinden_next() {
        const db::Id cid = db::save_customer(customer_named("Anna Aebi"));
        db::ConnectionData first = connection_to("anydesk", "123 456 789");
        first.password_enc = vault::encrypt("Geheim", false);
        db::save_connection(cid, first);
        db::save_connection(cid, connection_to("vnc", "anna-pc"));
        db::save_customer(customer_named("Bruno Baumann"));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), window.customers->search);

        const QStringList pane_and_rest{
            "Verbinden: AnyDesk 123 456 789",
            "Favorit",
            "Bearbeiten",
            "Löschen",
            "Kontingent …",
            "Zugangsdaten …",
            "Passwort kopieren: AnyDesk 123 456 789",
            "ID / Adresse kopieren: AnyDesk 123 456 789",
            "Bearbeiten: AnyDesk 123 456 789",
            "Verbindung löschen: AnyDesk 123 456 789",
            "ID / Adresse kopieren: VNC anna-pc",
            "Bearbeiten: VNC anna-pc",
            "Verbindung löschen: VNC anna-pc",
            "Verbinden: VNC anna-pc",
            "＋ Verbindung hinzufügen",
            "Tag-Filter",
            "★ Favoriten",
            "Zuletzt verbunden",
            "＋  Neuer Kunde",
        };
        QCOMPARE(tab_walk(1 + int(pane_and_rest.size())),
                 QStringList{"Kundenliste"} + pane_and_rest);

        // A pane built anew keeps the order: a customer without connections goes on from the
        // list to its header.
        window.customers->search->setFocus();
        window.customers->list->setCurrentIndex(window.customers->list->model()->index(1, 0));
        // The new pane's widgets show once the event loop runs.
        QCoreApplication::processEvents();
        QCOMPARE(tab_walk(3), (QStringList{"Kundenliste", "Favorit", "Bearbeiten"}));
    }

    void down_in_the_search_enters_the_list_at_its_first_row() {
        db::save_customer(customer_named("Anna Aebi"));
        const db::Id bruno = db::save_customer(customer_named("Bruno Baumann"));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* search = window.customers->search;
        QListView* list = window.customers->list;
        list->setCurrentIndex(list->model()->index(1, 0));
        QCOMPARE(window.customers->current_id, std::optional<db::Id>(bruno));
        search->setFocus();

        QTest::keyClick(search, Qt::Key_Down);
        QVERIFY(list->hasFocus());
        QCOMPARE(list->currentIndex().row(), 0);
        QVERIFY(list->selectionModel()->isRowSelected(0));

        // Nothing listed: the focus stays in the search.
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("niemand"));
        QTest::keyClick(search, Qt::Key_Down);
        QVERIFY(search->hasFocus());
    }

    void enter_presses_the_focused_button_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter of the number block") << int(Qt::Key_Enter);
    }
    void enter_presses_the_focused_button() {
        QFETCH(int, key);
        const Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        const db::Id cid = db::save_customer(customer_named("Anna Aebi"));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The favourite star in the detail pane.
        QAbstractButton* star = ui_test::button(window.customers->detail->content(), "☆");
        star->setFocus();
        QTest::keyClick(star, Qt::Key(key), modifiers);
        QCOMPARE(db::get_customer(cid)->favorite, 1);

        // A checkable filter beside the list.
        window.customers->fav_only->setFocus();
        QTest::keyClick(window.customers->fav_only, Qt::Key(key), modifiers);
        QVERIFY(window.customers->fav_only->isChecked());

        // A button of another page.
        window.nav->button(2)->click();
        auto* now = qobject_cast<QPushButton*>(ui_test::button(window.stack, "Backup jetzt"));
        now->setFocus();
        QTest::keyClick(now, Qt::Key(key), modifiers);
        QVERIFY2(window.statusBar()->currentMessage().startsWith("Backup gespeichert: "),
                 qPrintable(window.statusBar()->currentMessage()));
    }

    void shortcuts_show_the_pages_and_end_the_session() {
        const db::Id cid = db::save_customer(customer_named("Anna Aebi"));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QStringList tips;
        for (int page = 0; page < 3; ++page) {
            tips << window.nav->button(page)->toolTip();
        }
        QCOMPARE(tips,
                 (QStringList{"Kunden (Strg+1)", "Rapporte (Strg+2)", "Einstellungen (Strg+3)"}));
        for (const int page : {1, 2, 0}) {
            QTest::keyClick(&window, Qt::Key(Qt::Key_1 + page), Qt::ControlModifier);
            QCOMPARE(window.stack->currentIndex(), page);
            QVERIFY(window.nav->button(page)->isChecked());
        }

        QAbstractButton* stop = ui_test::button(window.timer_bar, "Sitzung beenden");
        QCOMPARE(stop->toolTip(), QStringLiteral("Sitzung beenden (Strg+E)"));
        window.timer_bar->start(db::start_session(cid, std::nullopt, "anydesk"), "Anna Aebi");
        // Also while typing the note.
        auto* note = window.findChild<QLineEdit*>("timerNote");
        note->setFocus();
        QTest::keyClicks(note, "Drucker");
        QTest::keyClick(note, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!window.timer_bar->running());
        const std::vector<db::Session> sessions =
            db::list_sessions("2000-01-01", "2999-12-31", cid);
        QCOMPARE(sessions.size(), size_t(1));
        QVERIFY(sessions[0].ended);
        QCOMPARE(sessions[0].note, std::string("Drucker"));
    }

    void recently_connected_lists_the_last_connected_first() {
        const db::Id anna = db::save_customer(customer_named("Anna Aebi"));
        const db::Id bruno = db::save_customer(customer_named("Bruno Baumann"));
        db::save_customer(customer_named("Carla Christen", {}, 1));
        const db::Id dora = db::save_customer(customer_named("Dora Dietrich"));
        add_session(anna, "2026-03-01T08:00:00", "2026-03-01T08:30:00");
        add_session(anna, "2024-01-01T08:00:00", "2024-01-01T08:30:00");
        add_session(bruno, "2026-03-02T09:00:00");
        add_session(dora, "2025-12-31T23:59:00", "2026-01-01T00:10:00");
        MainWindow window;
        window.show();
        QCOMPARE(list_lines(window),
                 (QStringList{"★ Carla Christen", "Anna Aebi", "Bruno Baumann", "Dora Dietrich"}));

        window.customers->recent_only->click();
        // Never connected: not listed.
        QCOMPARE(list_lines(window), (QStringList{"Bruno Baumann", "Anna Aebi", "Dora Dietrich"}));
        QCOMPARE(window.customers->count_lbl->text(), QStringLiteral("3 von 4 Kunden"));
        QCOMPARE(window.customers->current_id, std::optional<db::Id>(bruno));

        // With the other filters.
        QTest::keyClicks(window.customers->search, "a");
        QCOMPARE(list_lines(window), (QStringList{"Bruno Baumann", "Anna Aebi", "Dora Dietrich"}));
        window.customers->search->setText("Dora");
        QCOMPARE(list_lines(window), QStringList{"Dora Dietrich"});
        window.customers->search->clear();
        window.customers->fav_only->click();
        QVERIFY(list_lines(window).isEmpty());

        window.customers->fav_only->click();
        window.customers->recent_only->click();
        QCOMPARE(list_lines(window),
                 (QStringList{"★ Carla Christen", "Anna Aebi", "Bruno Baumann", "Dora Dietrich"}));
    }

    void running_session_shows_since_when_data() {
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("ended");
        QTest::addColumn<QString>("line");
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
        QTest::newRow("today") << today + "T09:12:40" << QString()
                               << QStringLiteral("läuft seit 09:12 · AnyDesk");
        QTest::newRow("since yesterday")
            << yesterday + "T23:05:00" << QString()
            << QStringLiteral("läuft seit %1 23:05 · AnyDesk")
                   .arg(QDate::currentDate().addDays(-1).toString("dd.MM.yyyy"));
        QTest::newRow("ended") << today + "T09:12:00" << today + "T09:37:00"
                               << QStringLiteral("%1 09:12  ·  25 min  ·  AnyDesk")
                                      .arg(QDate::currentDate().toString("dd.MM.yyyy"));
    }
    void running_session_shows_since_when() {
        QFETCH(QString, started);
        QFETCH(QString, ended);
        QFETCH(QString, line);
        add_session(db::save_customer(customer_named("Anna Aebi")), started.toStdString(),
                    ended.toStdString());
        MainWindow window;
        window.show();
        QCOMPARE(ui_test::label_texts(window.customers->detail->content(), "subtle").value(0),
                 line);
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
