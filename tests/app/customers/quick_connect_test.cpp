// Connecting to a typed ID or address that no customer has, from the customer search, with a
// recording program in place of the remote-support program; and giving such a session its
// customer from the timer bar and from the reports page.
#include "app/customers/customer_dialog.h"
#include "app/customers/customers_page.h"
#include "app/customers/quick_connect.h"
#include "app/main_window.h"
#include "app/reports/reports_page.h"
#include "app/reports/session_table_model.h"
#include "app/sessions/assign_customer_dialog.h"
#include "app/sessions/session_timer_bar.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <optional>

using testing_support::connection_to;
using testing_support::customer_named;
using ui_test::button;

namespace {
std::string today() {
    return QDate::currentDate().toString(Qt::ISODate).toStdString();
}

std::vector<db::Session> without_customer() {
    return db::list_sessions_without_customer(today(), today());
}

QStringList items(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

// The bar's caption, whole; on the narrow test screen the label itself shows it shortened.
QString timer_caption(const MainWindow& window) {
    return window.findChild<QLabel*>("timerLabel")->toolTip();
}

QPushButton* assign_button(const MainWindow& window) {
    return window.timer_bar->findChild<QPushButton*>("assignCustomer");
}

} // namespace

class QuickConnectTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;
    std::optional<testing_support::Recorders> recorders;
    // The starts that recorded() has already handed out.
    std::vector<testing_support::Record> seen;

    // The arguments of the recording program's next start.
    QStringList recorded() {
        std::vector<testing_support::Record> records = recorders->wait_for(seen.size() + 1);
        for (const testing_support::Record& old : seen) {
            if (const auto found = std::find(records.begin(), records.end(), old);
                found != records.end()) {
                records.erase(found);
            }
        }
        if (records.size() != 1) {
            return {QStringLiteral("(started %1 times)").arg(records.size())};
        }
        seen.push_back(records.front());
        QStringList args;
        for (const std::string& arg : records.front().args) {
            args << QString::fromStdString(arg);
        }
        return args;
    }

private slots:
    void init() {
        env.reset();
        recorders.emplace();
        seen.clear();
        const std::string recorder = platform::path_to_utf8(recorders->install("fernwartung"));
        settings::Value paths = settings::Value::object();
        paths["anydesk"] = recorder;
        paths["vnc"] = recorder;
        settings::set(settings::PATHS, paths);
    }

    void typing_an_id_connects_it_at_once_without_a_customer() {
        db::save_connection(db::save_customer(customer_named("Anna Aebi")),
                            connection_to("vnc", "anna-pc"));
        MainWindow window;
        window.show();
        QLineEdit* search = window.customers->search;
        QuickConnect* quick = window.customers->quick_connect;

        // Nothing is offered while a customer matches, nor for a word or for junk.
        for (const char* typed : {"Anna", "Hans", "srv01;calc", "12345"}) {
            search->setText(typed);
            QVERIFY2(!quick->isVisibleTo(&window), typed);
        }
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(!window.timer_bar->running());

        search->clear();
        QTest::keyClicks(search, QStringLiteral("123 456 789"));
        QCOMPARE(window.customers->list->model()->rowCount(), 0);
        QVERIFY(quick->isVisibleTo(&window));
        QCOMPARE(quick->button->text(), QStringLiteral("Verbinden mit 123 456 789"));
        QCOMPARE(items(quick->kind), (QStringList{"AnyDesk", "TeamViewer", "RustDesk"}));
        QCOMPARE(quick->kind->currentText(), QStringLiteral("AnyDesk"));

        quick->button->click();
        QCOMPARE(recorded(), QStringList{"123456789"});
        std::vector<db::Session> sessions = without_customer();
        QCOMPARE(sessions.size(), size_t(1));
        QCOMPARE(sessions[0].conn_type, std::string("anydesk"));
        QCOMPARE(sessions[0].quick_address, std::string("123 456 789"));
        QCOMPARE(sessions[0].customer, std::string("Ohne Kunde"));
        QVERIFY(!sessions[0].ended);
        QCOMPARE(window.timer_bar->session_id(), std::optional<qint64>(sessions[0].id));
        QCOMPARE(timer_caption(window), QStringLiteral("Ohne Kunde · AnyDesk 123 456 789"));
        QVERIFY(assign_button(window)->isVisibleTo(&window));
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("Verbinde mit 123 456 789 …"));
        QVERIFY(search->text().isEmpty());
        QVERIFY(!quick->isVisibleTo(&window));

        // Enter starts the offer with the kind chosen; the running session ends first.
        QTest::keyClicks(search, QStringLiteral("srv01:5901"));
        QCOMPARE(items(quick->kind), (QStringList{"RDP", "SSH", "VNC", "Web-UI"}));
        quick->kind->setCurrentIndex(quick->kind->findData(QStringLiteral("vnc")));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(recorded(), QStringList{"srv01:5901"});
        sessions = without_customer();
        QCOMPARE(sessions.size(), size_t(2));
        const auto vnc = std::find_if(sessions.begin(), sessions.end(),
                                      [](const db::Session& s) { return s.conn_type == "vnc"; });
        QVERIFY(vnc != sessions.end() && !vnc->ended && vnc->quick_address == "srv01:5901");
        QCOMPARE(std::count_if(sessions.begin(), sessions.end(),
                               [](const db::Session& s) { return s.ended.has_value(); }),
                 1);
    }

    void the_timer_bar_assigns_the_running_session_to_a_customer() {
        db::save_customer(customer_named("Anna Aebi"));
        const db::Id bruno = db::save_customer(customer_named("Bruno Baumann"));
        MainWindow window;
        window.show();
        window.customers->launch_quick(QStringLiteral("anydesk"), QStringLiteral("987 654 321"));
        QCOMPARE(recorded(), QStringList{"987654321"});

        ui_test::on_dialog<AssignCustomerDialog>("Kunde zuordnen",
                                                 [](AssignCustomerDialog& dialog) {
                                                     QCOMPARE(dialog.customers->count(), 2);
                                                     dialog.search->setText("bruno");
                                                     QCOMPARE(dialog.customers->count(), 1);
                                                     QVERIFY(dialog.store->isChecked());
                                                     dialog.store->setChecked(false);
                                                     dialog.assign->click();
                                                 });
        assign_button(window)->click();

        QVERIFY(without_customer().empty());
        std::vector<db::Session> of_bruno = db::list_sessions(today(), today(), bruno);
        QCOMPARE(of_bruno.size(), size_t(1));
        QCOMPARE(of_bruno[0].connection_id, std::optional<db::Id>());
        QVERIFY(db::list_connections(bruno).empty());
        QVERIFY(!assign_button(window)->isVisibleTo(&window));
        QCOMPARE(timer_caption(window), QStringLiteral("Bruno Baumann · AnyDesk 987 654 321"));
        QVERIFY(window.timer_bar->runs_session_of(bruno));

        window.findChild<QLineEdit*>("timerNote")->setText("Drucker");
        window.timer_bar->stop();
        of_bruno = db::list_sessions(today(), today(), bruno);
        QVERIFY(of_bruno[0].ended);
        QCOMPARE(of_bruno[0].note, std::string("Drucker"));
    }

    void the_timer_bar_follows_an_assignment_made_on_the_reports_page() {
        db::save_customer(customer_named("Bruno Baumann"));
        MainWindow window;
        window.show();
        window.customers->launch_quick(QStringLiteral("anydesk"), QStringLiteral("987 654 321"));
        QVERIFY(assign_button(window)->isVisibleTo(&window));

        window.nav->button(1)->click();
        ReportsPage* page = window.reports();
        page->customer->setCurrentIndex(page->customer->findText(QStringLiteral("Ohne Kunde")));
        QCOMPARE(page->model->rowCount(), 1);
        ui_test::on_dialog<AssignCustomerDialog>("Kunde zuordnen",
                                                 [](AssignCustomerDialog& dialog) {
                                                     dialog.search->setText("bruno");
                                                     dialog.assign->click();
                                                 });
        ui_test::pick_from_next_menu(QStringLiteral("Kunde zuordnen …"));
        emit page->table->customContextMenuRequested(
            page->table->visualRect(page->model->index(0, 0)).center());

        QTRY_VERIFY(!assign_button(window)->isVisibleTo(&window));
        QCOMPARE(timer_caption(window), QStringLiteral("Bruno Baumann · AnyDesk 987 654 321"));
    }

    void a_call_without_any_customer_gets_a_new_one_on_the_reports_page() {
        MainWindow window;
        window.show();
        window.customers->search->setText(QStringLiteral("123 456 789"));
        window.customers->quick_connect->button->click();
        QCOMPARE(recorded(), QStringList{"123456789"});
        window.findChild<QLineEdit*>("timerNote")->setText("Anruf");
        window.timer_bar->stop();
        QCOMPARE(without_customer().size(), size_t(1));
        const db::Id sid = without_customer()[0].id;

        window.nav->button(1)->click();
        ReportsPage* page = window.reports();
        QCOMPARE(items(page->customer), (QStringList{"Alle Kunden", "Ohne Kunde"}));
        page->customer->setCurrentIndex(1);
        const int name_column = page->model->customer_column();
        QCOMPARE(page->model->rowCount(), 1);
        QCOMPARE(page->model->index(0, name_column).data().toString(),
                 QStringLiteral("Ohne Kunde"));
        QCOMPARE(page->model->index(0, name_column + 1).data().toString(),
                 QStringLiteral("AnyDesk 123 456 789"));

        ui_test::on_dialog<AssignCustomerDialog>(
            "Kunde zuordnen", [](AssignCustomerDialog& dialog) {
                ui_test::on_dialog<CustomerDialog>("Neuer Kunde", [](CustomerDialog& created) {
                    created.name->setText("Neu AG");
                    button(&created, "Speichern")->click();
                });
                dialog.new_customer->click();
            });
        ui_test::pick_from_next_menu(QStringLiteral("Kunde zuordnen …"));
        emit page->table->customContextMenuRequested(
            page->table->visualRect(page->model->index(0, 0)).center());

        const std::vector<db::Customer> created = db::list_customers("Neu AG");
        QCOMPARE(created.size(), size_t(1));
        const std::vector<db::Connection> connections = db::list_connections(created[0].id);
        QCOMPARE(connections.size(), size_t(1));
        QCOMPARE(connections[0].type, std::string("anydesk"));
        QCOMPARE(connections[0].address, std::string("123 456 789"));
        const std::optional<db::Session> assigned = db::get_session(sid);
        QCOMPARE(assigned->customer_id, std::optional<db::Id>(created[0].id));
        QCOMPARE(assigned->connection_id, std::optional<db::Id>(connections[0].id));
        QCOMPARE(assigned->note, std::string("Anruf"));

        // With no session left without a customer, the filter falls back to all customers.
        QCoreApplication::processEvents();
        QCOMPARE(items(page->customer), (QStringList{"Alle Kunden", "Neu AG"}));
        QCOMPARE(page->model->rowCount(), 1);
        QCOMPARE(page->model->index(0, name_column).data().toString(), QStringLiteral("Neu AG"));
    }
};

QTEST_MAIN(QuickConnectTest)
#include "quick_connect_test.moc"
