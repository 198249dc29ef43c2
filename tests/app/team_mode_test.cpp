// The windows on a team's data store: who else is connected to the customer shown, and a login
// that may only read, which is offered no change anywhere.
#include "app/common/time_stamps.h"
#include "app/customers/customer_detail_pane.h"
#include "app/customers/customers_page.h"
#include "app/customers/hour_blocks_dialog.h"
#include "app/main_window.h"
#include "app/reports/invoices_page.h"
#include "app/reports/reports_page.h"
#include "app/reports/session_table_model.h"
#include "app/sessions/session_timer_bar.h"
#include "app/settings/settings_page.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "support/db_data.h"
#include "support/team_double.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>
#include <QTest>

using testing_support::connection_to;
using testing_support::customer_named;

namespace {
db::Session running(db::Id cid, const std::string& technician, const std::string& started) {
    db::Session session;
    session.customer_id = cid;
    session.technician = technician;
    session.started = started;
    return session;
}

QLabel* others_line(const QWidget* root) {
    const QList<QLabel*> found = ui_test::widgets<QLabel>(root, QStringLiteral("othersRunning"));
    return found.size() == 1 ? found.first() : nullptr;
}

// Whether a button of this text or tooltip is there and not hidden on purpose (a content just
// built shows with the next pass of the event loop).
bool offered(const QWidget* root, const QString& text) {
    for (QAbstractButton* found : ui_test::widgets<QAbstractButton>(root)) {
        const bool hidden =
            found->isHidden() && found->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if ((found->text() == text || found->toolTip() == text) && !hidden) {
            return true;
        }
    }
    return false;
}
} // namespace

class TeamModeTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    void init() { env.reset(); }

    void others_running_show_in_the_pane_and_follow_changes() {
        const db::Id anna = db::save_customer(customer_named("Anna Aebi"));
        const db::Id bruno = db::save_customer(customer_named("Bruno Baumann"));
        testing_support::TeamDoubleInUse team;
        team->others_running = {running(anna, "Carl", "2026-03-02T10:05:00"),
                                running(bruno, "Dora", "2026-03-02T08:00:00"),
                                running(anna, "Anna", "2026-03-02T09:12:00")};
        MainWindow window;
        window.show();
        window.customers->search->setText("Anna");

        QLabel* line = others_line(window.customers->detail->content());
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("Läuft: Carl seit 10:05, Anna seit 09:12"));
        QVERIFY(!line->isHidden());

        // They are read again with the next change of the data.
        team->others_running = {running(bruno, "Dora", "2026-03-02T08:00:00")};
        db::set_favorite(bruno, true);
        QTRY_VERIFY(others_line(window.customers->detail->content())->isHidden());
    }

    void others_running_show_in_the_timer_bar_of_the_customer() {
        const db::Id anna = db::save_customer(customer_named("Anna Aebi"));
        const db::Id conn = db::save_connection(anna, connection_to("anydesk", "111 222 333"));
        testing_support::TeamDoubleInUse team;
        team->others_running = {running(anna, "Carl", "2026-03-02T10:05:00")};
        MainWindow window;
        window.show();
        const db::Id sid = db::start_session(anna, conn, "anydesk");
        window.timer_bar->start(sid, QStringLiteral("Anna Aebi"));

        QCOMPARE(others_line(window.timer_bar)->text(), QStringLiteral("Läuft: Carl seit 10:05"));
        QVERIFY(!others_line(window.timer_bar)->isHidden());

        team->others_running.push_back(running(anna, "Dora", "2026-03-02T11:30:00"));
        db::set_favorite(anna, true);
        QTRY_COMPARE(others_line(window.timer_bar)->text(),
                     QStringLiteral("Läuft: Carl seit 10:05, Dora seit 11:30"));

        window.timer_bar->stop();
        QVERIFY(others_line(window.timer_bar)->isHidden());
    }

    void a_reader_is_offered_no_change_data() {
        QTest::addColumn<bool>("may_change");
        QTest::newRow("reader") << false;
        QTest::newRow("technician") << true;
    }
    void a_reader_is_offered_no_change() {
        QFETCH(bool, may_change);
        const db::Id anna = db::save_customer(customer_named("Anna Aebi"));
        db::save_connection(anna, connection_to("anydesk", "111 222 333"));
        const QDateTime start(QDate::currentDate(), QTime(8, 0));
        db::record_session(anna, "anydesk", app::to_stamp(start),
                           app::to_stamp(start.addSecs(1800)), "Drucker");
        testing_support::TeamDoubleInUse team;
        team->may_change = may_change;
        MainWindow window;
        window.show();

        CustomersPage* page = window.customers;
        const QWidget* pane = page->detail->content();
        for (const char* change : {"＋  Neuer Kunde", "Bearbeiten", "Löschen", "Favorit",
                                   "＋ Verbindung hinzufügen", "Verbindung löschen"}) {
            QVERIFY2(offered(page, QString::fromUtf8(change)) == may_change, change);
        }
        for (const char* kept : {"Verbinden", "ID / Adresse kopieren", "Kontingent …"}) {
            QVERIFY2(offered(pane, QString::fromUtf8(kept)), kept);
        }
        bool new_by_key = false;
        for (const QShortcut* shortcut : page->findChildren<QShortcut*>()) {
            new_by_key = new_by_key || shortcut->key() == QKeySequence(QKeySequence::New);
        }
        QCOMPARE(new_by_key, may_change);

        bool blocks_changed = true;
        ui_test::on_dialog<HourBlocksDialog>(
            QStringLiteral("Kontingent – Anna Aebi"), [&](HourBlocksDialog& dialog) {
                blocks_changed = offered(&dialog, "Hinzufügen …") ||
                                 offered(&dialog, "Bearbeiten …") || offered(&dialog, "Löschen");
            });
        ui_test::button(pane, "Kontingent …")->click();
        QCOMPARE(blocks_changed, may_change);

        window.nav->button(1)->click();
        ReportsPage* reports = window.reports();
        for (const char* change : {"Sitzung erfassen …", "Abrechnung …", "Rechnung erstellen …"}) {
            QVERIFY2(offered(reports, QString::fromUtf8(change)) == may_change, change);
        }
        QVERIFY(offered(reports, "PDF-Rapport"));
        QVERIFY(offered(reports, "CSV exportieren"));
        QCOMPARE(reports->model->rowCount(), 1);
        if (!may_change) {
            // Every entry of the session menu changes a session: none opens (the reports
            // page's own tests open it for a technician).
            bool menu = false;
            ui_test::pick_from_next_menu({}, &menu);
            emit reports->table->customContextMenuRequested(
                reports->table->visualRect(reports->model->index(0, 0)).center());
            QCoreApplication::processEvents();
            QVERIFY(!menu);
        }

        InvoicesPage* invoices = window.invoices();
        QCOMPARE(offered(invoices, "Als bezahlt markieren"), may_change);
        QCOMPARE(offered(invoices, "Stornieren"), may_change);

        SettingsPage* settings = window.settings_page();
        QCOMPARE(offered(settings, "Importieren …"), may_change);
        QCOMPARE(offered(settings, "Altes Wartorium übernehmen (fernliste.db) …"), may_change);
        QVERIFY(offered(settings, "CSV exportieren …"));
    }
};

QTEST_MAIN(TeamModeTest)
#include "team_mode_test.moc"
