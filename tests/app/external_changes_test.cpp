// Changes made outside the program (another technician on the team's server) reach the shown
// pages as the listener tells of them: from its own thread, through the change count. The
// pages reload without moving the focus, the typed search, the selection or the scroll
// position, and never under an open dialog.
#include "app/customers/customer_detail_pane.h"
#include "app/customers/customer_dialog.h"
#include "app/customers/customer_list_model.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/reports/reports_page.h"
#include "app/reports/session_table_model.h"
#include "core/db/change_count.h"
#include "core/db/customers.h"
#include "core/paths.h"
#include "platform/platform.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <string>
#include <thread>

using testing_support::customer_named;

namespace {

// Writes past the program, on a connection of its own, then tells of the change as the
// team's listener does: from another thread.
void change_outside(const std::string& statement) {
    {
        SQLite::Database other(platform::path_to_utf8(paths::db_path()), SQLite::OPEN_READWRITE);
        other.exec(statement);
    }
    std::thread([] { db::note_change(); }).join();
}

QString insert_customer(const QString& name) {
    return QStringLiteral("INSERT INTO customers (name, created, updated) VALUES ('%1', "
                          "'2024-05-01T09:00:00', '2024-05-01T09:00:00')")
        .arg(name);
}

} // namespace

class ExternalChangesTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    void init() { env.reset(); }

    void the_list_reloads_and_keeps_the_typed_search_the_row_and_the_place() {
        for (int number = 10; number < 70; ++number) {
            db::save_customer(customer_named("Kunde " + std::to_string(number)));
        }
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        CustomersPage* page = window.customers;
        page->search->setFocus();
        QTest::keyClicks(page->search, "Kunde");
        page->search->setCursorPosition(2);
        const QModelIndex row = page->list_model->index(40);
        page->list->setCurrentIndex(row);
        page->list->scrollTo(row, QAbstractItemView::PositionAtCenter);
        page->search->setFocus();
        const std::optional<db::Id> current = page->current_id;
        const int place = page->list->verticalScrollBar()->value();
        QVERIFY(place > 0);

        change_outside(insert_customer("Kunde 99").toStdString());
        QTRY_COMPARE(page->count_lbl->text(), QStringLiteral("61 Kunden"));
        QCOMPARE(page->search->text(), QStringLiteral("Kunde"));
        QVERIFY(page->search->hasFocus());
        QCOMPARE(page->search->cursorPosition(), 2);
        QVERIFY(!page->search->hasSelectedText());
        QCOMPARE(page->current_id, current);
        QCOMPARE(page->list->verticalScrollBar()->value(), place);
        QCOMPARE(window.nav->checkedId(), 0);

        // The focus on a button of the detail pane stays on that button of the pane built
        // anew with the changed customer.
        ui_test::button(page->detail->content(), "Bearbeiten")->setFocus();
        const QWidget* shown = page->detail->content();
        change_outside("UPDATE customers SET phone = '044 000 00 00' WHERE id = " +
                       std::to_string(*current));
        QTRY_VERIFY(page->detail->content() != shown);
        QCOMPARE(QApplication::focusWidget(),
                 ui_test::button(page->detail->content(), "Bearbeiten"));
    }

    void an_open_dialog_stays_as_it_is_and_the_list_reloads_once_it_closed() {
        db::save_customer(customer_named("Anna Aebi"));
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;
        bool checked = false;
        ui_test::on_dialog<CustomerDialog>("Kunde bearbeiten", [&](CustomerDialog& dialog) {
            dialog.name->setFocus();
            dialog.name->setText("Anna Aebi-");
            change_outside(insert_customer("Bruno Baumann").toStdString());
            QTest::qWait(600);
            QCOMPARE(QApplication::activeModalWidget(), &dialog);
            QCOMPARE(dialog.name->text(), QStringLiteral("Anna Aebi-"));
            QVERIFY(dialog.name->hasFocus());
            // The page behind it waits.
            QCOMPARE(page->list_model->rowCount(), 1);
            checked = true;
        });
        page->edit_customer();
        QVERIFY(checked);
        QTRY_COMPARE(page->list_model->rowCount(), 2);
        QCOMPARE(db::get_customer(*page->current_id)->name, std::string("Anna Aebi"));
    }

    void the_reports_keep_the_selected_sessions() {
        const db::Id cid = db::save_customer(customer_named("Anna Aebi"));
        const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
        auto session_at = [&](const std::string& hour) {
            return "INSERT INTO sessions (customer_id, conn_type, started, ended) VALUES (" +
                   std::to_string(cid) + ", 'anydesk', '" + today + "T" + hour + ":00:00', '" +
                   today + "T" + hour + ":30:00')";
        };
        for (const char* hour : {"08", "10", "12"}) {
            db::with_database([&](SQLite::Database& database) { database.exec(session_at(hour)); });
        }
        MainWindow window;
        window.show();
        window.nav->button(1)->setChecked(true);
        ReportsPage* page = window.reports();
        QCOMPARE(page->model->rowCount(), 3);
        page->table->selectRow(1);
        const db::Id chosen = page->rows().at(1).id;

        // A session that lists before the chosen one moves it a row down.
        change_outside(session_at("13"));
        QTRY_COMPARE(page->model->rowCount(), 4);
        const QModelIndexList selected = page->table->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(page->rows().at(static_cast<std::size_t>(selected.front().row())).id, chosen);
        QCOMPARE(page->rows().at(static_cast<std::size_t>(page->table->currentIndex().row())).id,
                 chosen);
    }
};

QTEST_MAIN(ExternalChangesTest)
#include "external_changes_test.moc"
