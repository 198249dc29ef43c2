// A customer's prepaid hour blocks in the window: the balance in the detail pane, red below one
// hour, and the dialog that adds, edits and deletes blocks.
#include "app/customers/customer_detail_pane.h"
#include "app/customers/customers_page.h"
#include "app/customers/hour_block_form.h"
#include "app/customers/hour_blocks_dialog.h"
#include "app/main_window.h"
#include "app/widgets/date_field.h"
#include "core/db/customers.h"
#include "core/db/hour_blocks.h"
#include "core/db/sessions.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTextDocumentFragment>

using prompts::Kind;
using testing_support::customer_named;

namespace {
const QString RED = QStringLiteral("color:#f06a5a");

db::HourBlockData hours_from(std::int64_t minutes, const std::string& start) {
    db::HourBlockData data;
    data.minutes = minutes;
    data.start = start;
    data.price_cents = 1000'00;
    return data;
}

// An ended session of that many minutes, started hours ago.
void worked(db::Id cid, int minutes, int hours_ago) {
    const time_stamp::Moment start = time_stamp::Stamp::now().moment() - hours_ago * 3600;
    db::record_session(cid, "rdp", time_stamp::Stamp::at(start),
                       time_stamp::Stamp::at(start + minutes * 60), "");
}

// The balance the pane shows as rich text, or nothing when it shows none.
std::optional<QString> balance_html(const CustomersPage* page) {
    const QStringList shown = ui_test::label_texts(page->detail->content(), "blockBalance");
    return shown.isEmpty() ? std::nullopt : std::optional(shown.first());
}

QString plain(const QString& html) {
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

QString cell(const QTableWidget* table, int row, int column) {
    return table->item(row, column)->text();
}
} // namespace

class HourBlockWindowTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;
    db::Id cid = 0;

private slots:
    void init() {
        env.reset();
        cid = db::save_customer(customer_named("Anna Aebi"));
    }

    void the_pane_shows_what_is_left_red_below_one_hour_data() {
        QTest::addColumn<int>("block_minutes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("red");
        // 65 minutes were worked already.
        QTest::newRow("hours left") << 260 << "Kontingent: 3 h 15 min übrig" << false;
        QTest::newRow("one hour left") << 125 << "Kontingent: 1 h 00 min übrig" << false;
        QTest::newRow("below one hour") << 124 << "Kontingent: 0 h 59 min übrig" << true;
        QTest::newRow("used up") << 30 << "Kontingent aufgebraucht" << true;
    }
    void the_pane_shows_what_is_left_red_below_one_hour() {
        QFETCH(int, block_minutes);
        QFETCH(QString, shown);
        QFETCH(bool, red);
        worked(cid, 65, 5);
        db::save_hour_block(cid, hours_from(block_minutes, "2000-01-01"));
        MainWindow window;
        const std::optional<QString> html = balance_html(window.customers);
        QVERIFY(html);
        QCOMPARE(plain(*html), shown);
        QCOMPARE(html->contains(RED), red);
    }

    void the_pane_shows_no_balance_without_a_block_or_once_every_block_is_over() {
        worked(cid, 65, 5);
        MainWindow window;
        CustomersPage* page = window.customers;
        QVERIFY(!balance_html(page));
        QVERIFY(ui_test::button(page->detail->content(), "Kontingent …"));

        db::HourBlockData over = hours_from(600, "2000-01-01");
        over.end = "2000-12-31";
        db::save_hour_block(cid, over);
        page->refresh();
        QVERIFY(!balance_html(page));
    }

    void blocks_are_added_edited_and_deleted_in_their_dialog() {
        worked(cid, 30, 5);
        MainWindow window;
        CustomersPage* page = window.customers;
        bool checked = false;
        ui_test::on_dialog<HourBlocksDialog>(
            QStringLiteral("Kontingent – Anna Aebi"), [&](HourBlocksDialog& dialog) {
                QCOMPARE(dialog.table->rowCount(), 0);
                ui_test::on_dialog<HourBlockForm>(QStringLiteral("Kontingent hinzufügen"),
                                                  [](HourBlockForm& form) {
                                                      form.hours->setText(QStringLiteral("4.5"));
                                                      form.start->setDate(QDate(2001, 2, 3));
                                                      form.price->setText(QStringLiteral("450"));
                                                      ui_test::button(&form, "Speichern")->click();
                                                  });
                dialog.add_block();
                QCOMPARE(dialog.table->rowCount(), 1);
                QCOMPARE(cell(dialog.table, 0, 0), QStringLiteral("4.5"));
                QCOMPARE(cell(dialog.table, 0, 1), QStringLiteral("03.02.2001"));
                QCOMPARE(cell(dialog.table, 0, 2), QStringLiteral("offen"));
                QCOMPARE(cell(dialog.table, 0, 3), QStringLiteral("450.00"));
                QCOMPARE(cell(dialog.table, 0, 4), QStringLiteral("4 h 00 min"));

                dialog.table->selectRow(0);
                ui_test::on_dialog<HourBlockForm>(
                    QStringLiteral("Kontingent bearbeiten"), [](HourBlockForm& form) {
                        QCOMPARE(form.hours->text(), QStringLiteral("4.5"));
                        QCOMPARE(form.price->text(), QStringLiteral("450.00"));
                        form.hours->setText(QStringLiteral("1:20"));
                        form.has_end->setChecked(true);
                        form.end->setDate(QDate(2999, 12, 31));
                        ui_test::button(&form, "Speichern")->click();
                    });
                dialog.edit_block();
                QCOMPARE(cell(dialog.table, 0, 0), QStringLiteral("1:20"));
                QCOMPARE(cell(dialog.table, 0, 2), QStringLiteral("31.12.2999"));
                QCOMPARE(cell(dialog.table, 0, 4), QStringLiteral("0 h 50 min"));
                checked = true;
            });
        ui_test::button(page->detail->content(), "Kontingent …")->click();
        QVERIFY(checked);
        const std::vector<db::HourBlock> blocks = db::list_hour_blocks(cid);
        QCOMPARE(blocks.size(), std::size_t{1});
        QCOMPARE(blocks[0].minutes, std::int64_t{80});
        QCOMPARE(blocks[0].start, std::string("2001-02-03"));
        QCOMPARE(blocks[0].end, std::optional<std::string>("2999-12-31"));
        QCOMPARE(blocks[0].price_cents, std::int64_t{450'00});
        // The pane follows once the dialog is closed.
        QCOMPARE(plain(balance_html(page).value_or(QString())),
                 QStringLiteral("Kontingent: 0 h 50 min übrig"));

        checked = false;
        ui_test::on_dialog<HourBlocksDialog>(QStringLiteral("Kontingent – Anna Aebi"),
                                             [&](HourBlocksDialog& dialog) {
                                                 dialog.table->selectRow(0);
                                                 dialog.delete_block();
                                                 QCOMPARE(dialog.table->rowCount(), 0);
                                                 checked = true;
                                             });
        ui_test::button(page->detail->content(), "Kontingent …")->click();
        QVERIFY(checked);
        QCOMPARE(env.boxes(Kind::Question).size(), 1);
        QVERIFY(db::list_hour_blocks(cid).empty());
        QVERIFY(!balance_html(page));
    }

    void unusable_fields_are_refused_with_a_message_and_save_nothing_data() {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("ends_before_start");
        QTest::newRow("no hours") << ""
                                  << "100" << false;
        QTest::newRow("hours as words") << "zehn"
                                        << "100" << false;
        QTest::newRow("part of a minute") << "0.01"
                                          << "100" << false;
        QTest::newRow("no price") << "10"
                                  << "" << false;
        QTest::newRow("three decimals") << "10"
                                        << "1.005" << false;
        QTest::newRow("end before start") << "10"
                                          << "100" << true;
    }
    void unusable_fields_are_refused_with_a_message_and_save_nothing() {
        QFETCH(QString, hours);
        QFETCH(QString, price);
        QFETCH(bool, ends_before_start);
        bool stayed_open = false;
        HourBlocksDialog dialog(nullptr, cid, QStringLiteral("Anna Aebi"));
        ui_test::on_dialog<HourBlockForm>(QStringLiteral("Kontingent hinzufügen"),
                                          [&](HourBlockForm& form) {
                                              form.hours->setText(hours);
                                              form.price->setText(price);
                                              form.start->setDate(QDate(2026, 3, 1));
                                              form.has_end->setChecked(ends_before_start);
                                              form.end->setDate(QDate(2026, 2, 28));
                                              ui_test::button(&form, "Speichern")->click();
                                              stayed_open = form.isVisible();
                                          });
        dialog.add_block();
        QVERIFY(stayed_open);
        QCOMPARE(env.boxes(Kind::Warning).size(), 1);
        QVERIFY(!env.boxes(Kind::Warning).first().text.isEmpty());
        QVERIFY(db::list_hour_blocks(cid).empty());
        QCOMPARE(dialog.table->rowCount(), 0);
    }
};

QTEST_MAIN(HourBlockWindowTest)
#include "hour_block_window_test.moc"
