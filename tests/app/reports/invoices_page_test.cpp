// Invoices through the window: the sender and invoice settings, the customer's billing address,
// "Rechnung erstellen …" on the reports page, the register with its filters and actions, the PDF
// opened again from the kept data, and the customer that stays for its invoices.
#include "app/customers/customer_dialog.h"
#include "app/customers/customer_store.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/reports/invoices_page.h"
#include "app/reports/reports_page.h"
#include "app/settings/invoice_group.h"
#include "app/settings/settings_page.h"
#include "core/billing_settings.h"
#include "core/db/customers.h"
#include "core/db/invoices.h"
#include "core/db/sessions.h"
#include "core/invoice_sender.h"
#include "core/invoice_settings.h"
#include "recorder/recording.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using prompts::Kind;
using testing_support::customer_named;

namespace {

const std::string VALID_IBAN = "CH93 0076 2011 6238 5295 7";

// An ended session of the customer today, from `hour` for `minutes`.
db::Id add_session(db::Id cid, int hour, int minutes) {
    const QDateTime start(QDate::currentDate(), QTime(hour, 0));
    return db::with_database([&](SQLite::Database& database) {
        SQLite::Statement insert(database, "INSERT INTO sessions (customer_id, conn_type, started, "
                                           "ended) VALUES (?, 'anydesk', ?, ?)");
        insert.bind(1, cid);
        insert.bind(2, start.toString(Qt::ISODate).toStdString());
        insert.bind(3, start.addSecs(minutes * 60).toString(Qt::ISODate).toStdString());
        insert.exec();
        return database.getLastInsertRowid();
    });
}

void type_into(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    emit edit->editingFinished();
}

QStringList row_texts(const QTableWidget* table, int row) {
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column) {
        texts << table->item(row, column)->text();
    }
    return texts;
}

QString this_years(int sequence) {
    return QStringLiteral("%1-%2")
        .arg(QDate::currentDate().year())
        .arg(sequence, 4, 10, QLatin1Char('0'));
}

billing::Sender sender_named(const std::string& firm) {
    billing::Sender sender;
    sender.firm = firm;
    sender.street = "Bahnhofstrasse 1";
    sender.postal_code = "8001";
    sender.town = "Zürich";
    sender.iban = VALID_IBAN;
    return sender;
}

} // namespace

class InvoicesPageTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

    static ReportsPage* show_reports(MainWindow& window, db::Id cid) {
        window.show();
        window.nav->button(1)->click();
        ReportsPage* page = window.reports();
        page->customer->setCurrentIndex(page->customer->findData(QVariant::fromValue(cid)));
        return page;
    }

    static InvoicesPage* show_invoices(MainWindow& window) {
        window.nav->button(3)->click();
        return window.invoices();
    }

    static void choose(InvoicesPage* page, const QString& number) {
        for (int row = 0; row < page->table->rowCount(); ++row) {
            if (page->table->item(row, 0)->text() == number) {
                page->table->selectRow(row);
                return;
            }
        }
        QFAIL(qPrintable("no row " + number));
    }

private slots:
    void init() {
        env.reset();
        settings::set(billing::HOURLY_RATE, 120'00);
        settings::set(billing::STEP, 1);
        settings::set(billing::MINIMUM, 0);
        settings::set(billing::CALL_GAP, 0);
        settings::set(billing::VAT_RATE, settings::Value());
        settings::set(billing::SWISS_ROUNDING, false);
        settings::set(billing::NUMBER_PATTERN, settings::Value());
        settings::set(billing::SENDER, settings::Value());
    }

    void sender_and_invoice_settings_are_stored_and_a_bad_iban_is_refused() {
        MainWindow window;
        auto* group = window.settings_page()->findChild<InvoiceGroup*>();
        QVERIFY(group);
        type_into(group->firm, QStringLiteral(" Korvanel GmbH "));
        type_into(group->town, QStringLiteral("Zürich"));
        type_into(group->country, QStringLiteral("li"));
        type_into(group->iban, QString::fromStdString(VALID_IBAN));
        group->address_window->setCurrentIndex(group->address_window->findText("links"));
        emit group->address_window->activated(group->address_window->currentIndex());
        billing::Sender stored = billing::load_sender(settings::store());
        QCOMPARE(stored.firm, std::string("Korvanel GmbH"));
        QCOMPARE(stored.town, std::string("Zürich"));
        QCOMPARE(stored.country, std::string("LI"));
        QCOMPARE(stored.iban, VALID_IBAN);
        QCOMPARE(stored.address_window, billing::AddressWindow::left);

        type_into(group->iban, QStringLiteral("CH93 0076 2011 6238 5295 8"));
        QCOMPARE(env.boxes(Kind::Warning).size(), 1);
        QVERIFY(env.boxes(Kind::Warning).at(0).text.contains(QStringLiteral("Prüfziffer")));
        QCOMPARE(billing::load_sender(settings::store()), stored);
        QCOMPARE(group->iban->text(), QString::fromStdString(VALID_IBAN));

        // VAT is off until switched on, with the Swiss rate proposed.
        QVERIFY(!group->charge_vat->isChecked());
        QCOMPARE(group->vat_rate->text(), QStringLiteral("8.1"));
        group->charge_vat->setChecked(true);
        QCOMPARE(billing::load_invoice_settings(settings::store()).vat_rate, std::optional(810));
        type_into(group->vat_rate, QStringLiteral("7,7 %"));
        QCOMPARE(group->vat_rate->text(), QStringLiteral("7.7"));
        QCOMPARE(billing::load_invoice_settings(settings::store()).vat_rate, std::optional(770));
        group->swiss_rounding->setChecked(true);
        QVERIFY(billing::load_invoice_settings(settings::store()).swiss_rounding);
        type_into(group->number_pattern, QStringLiteral("{JJJJ}"));
        QCOMPARE(env.boxes(Kind::Warning).size(), 2);
        QCOMPARE(group->number_pattern->text(), QStringLiteral("{JJJJ}-{NNNN}"));
        type_into(group->number_pattern, QStringLiteral("RE-{JJJJ}-{NNN}"));
        QCOMPARE(billing::load_invoice_settings(settings::store()).number_pattern,
                 std::string("RE-{JJJJ}-{NNN}"));

        // A page built anew shows what was stored.
        InvoiceGroup again;
        QCOMPARE(again.firm->text(), QStringLiteral("Korvanel GmbH"));
        QCOMPARE(again.address_window->currentText(), QStringLiteral("links"));
        QVERIFY(again.charge_vat->isChecked());
        QCOMPARE(again.vat_rate->text(), QStringLiteral("7.7"));
        QVERIFY(again.swiss_rounding->isChecked());
    }

    void the_customer_dialog_saves_the_billing_address() {
        CustomerDialog dialog(nullptr);
        dialog.name->setText(QStringLiteral("Hans Muster"));
        dialog.street->setText(QStringLiteral(" Neuweg 2 "));
        dialog.postal_code->setText(QStringLiteral("3000"));
        dialog.town->setText(QStringLiteral("Bern"));
        dialog.country->setText(QStringLiteral("ch"));
        const db::Id cid = store_customer(dialog);
        const db::Customer stored = *db::get_customer(cid);
        QCOMPARE(stored.street, std::string("Neuweg 2"));
        QCOMPARE(stored.postal_code, std::string("3000"));
        QCOMPARE(stored.town, std::string("Bern"));
        QCOMPARE(stored.country, std::string("CH"));

        CustomerDialog edit(nullptr, stored);
        QCOMPARE(edit.street->text(), QStringLiteral("Neuweg 2"));
        QCOMPARE(edit.town->text(), QStringLiteral("Bern"));
        edit.town->setText(QStringLiteral("Thun"));
        store_customer(edit, cid);
        QCOMPARE(db::get_customer(cid)->town, std::string("Thun"));
        QCOMPARE(db::get_customer(cid)->name, std::string("Hans Muster"));
    }

    void an_invoice_is_made_listed_cancelled_and_its_number_stays_taken() {
        const db::Id cid = db::save_customer(customer_named("Huber"));
        const db::Id first = add_session(cid, 8, 30);
        const db::Id second = add_session(cid, 10, 45);
        billing::save_sender(settings::store(), sender_named("Korvanel GmbH"));
        MainWindow window;
        ReportsPage* reports = show_reports(window, cid);

        reports->create_invoice();
        const QList<prompts::Request> asked = env.boxes(Kind::Question);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].text.contains(this_years(1)), qPrintable(asked[0].text));
        QVERIFY2(asked[0].text.contains(QStringLiteral("2 Sitzungen")), qPrintable(asked[0].text));
        // 75 minutes at 120.00.
        QVERIFY2(asked[0].text.contains(QStringLiteral("Total: CHF 150.00")),
                 qPrintable(asked[0].text));
        QVERIFY(env.boxes(Kind::Critical).isEmpty());
        for (const db::Id sid : {first, second}) {
            QCOMPARE(db::get_session(sid)->invoice_number,
                     std::optional(this_years(1).toStdString()));
        }
        // The table names the invoice of each session.
        const QAbstractItemModel* sessions = reports->table->model();
        int number_column = -1;
        for (int column = 0; column < sessions->columnCount(); ++column) {
            if (sessions->headerData(column, Qt::Horizontal).toString() == "Rechnung") {
                number_column = column;
            }
        }
        QVERIFY(number_column >= 0);
        QCOMPARE(sessions->index(0, number_column).data().toString(), this_years(1));

        InvoicesPage* page = show_invoices(window);
        QCOMPARE(page->table->rowCount(), 1);
        QCOMPARE(row_texts(page->table, 0),
                 (QStringList{this_years(1), "Huber", QDate::currentDate().toString("dd.MM.yyyy"),
                              "CHF 150.00", "offen"}));

        choose(page, this_years(1));
        env.answer = QStringLiteral("no");
        page->cancel();
        QCOMPARE(row_texts(page->table, 0).last(), QStringLiteral("offen"));
        env.answer = QStringLiteral("yes");
        page->cancel();
        QCOMPARE(row_texts(page->table, 0).last(), QStringLiteral("storniert"));
        QVERIFY(!page->cancel_button->isEnabled());
        QVERIFY(!page->paid_button->isEnabled());
        for (const db::Id sid : {first, second}) {
            QVERIFY(!db::get_session(sid)->invoiced_at);
        }

        // Billed again, the sessions take the next number; the cancelled one stays taken.
        show_reports(window, cid)->create_invoice();
        QVERIFY(env.boxes(Kind::Critical).isEmpty());
        page = show_invoices(window);
        QCOMPARE(page->table->rowCount(), 2);
        choose(page, this_years(2));
        page->mark_paid();
        QCOMPARE(db::list_invoices({db::InvoiceState::Paid, cid, std::nullopt}).at(0).number,
                 this_years(2).toStdString());

        page->state->setCurrentIndex(page->state->findText("storniert"));
        QCOMPARE(page->table->rowCount(), 1);
        QCOMPARE(row_texts(page->table, 0).first(), this_years(1));
        page->state->setCurrentIndex(page->state->findText("bezahlt"));
        QCOMPARE(row_texts(page->table, 0).first(), this_years(2));
        page->state->setCurrentIndex(0);
        QCOMPARE(page->year->count(), 2); // "Alle Jahre" and this one
        page->year->setCurrentIndex(1);
        QCOMPARE(page->table->rowCount(), 2);
        page->customer->setCurrentIndex(page->customer->findText("Huber"));
        QCOMPARE(page->table->rowCount(), 2);
    }

    void making_an_invoice_needs_a_customer_a_good_iban_and_open_sessions() {
        const db::Id cid = db::save_customer(customer_named("Huber"));
        MainWindow window;
        ReportsPage* reports = show_reports(window, cid);
        reports->customer->setCurrentIndex(0);
        reports->create_invoice();
        QCOMPARE(env.boxes(Kind::Information).size(), 1);

        reports = show_reports(window, cid);
        reports->create_invoice();
        // No session to bill.
        QCOMPARE(env.boxes(Kind::Information).size(), 2);

        add_session(cid, 8, 30);
        // An IBAN that became unusable (stored by hand) is told before anything is made.
        settings::Value sender = billing::sender_object(sender_named("Korvanel GmbH"));
        sender["iban"] = "CH93 0076 2011 6238 5295 8";
        settings::set(billing::SENDER, sender);
        reports->refresh();
        reports->create_invoice();
        QCOMPARE(env.boxes(Kind::Warning).size(), 1);
        QVERIFY(env.boxes(Kind::Warning).at(0).text.contains(QStringLiteral("IBAN")));
        QVERIFY(env.boxes(Kind::Question).isEmpty());
        QVERIFY(db::list_invoices().empty());
    }

    void the_pdf_opened_again_shows_what_was_kept() {
        const db::Id cid = db::save_customer(customer_named("Huber"));
        db::set_address(cid, {"Neuweg 2", "3000", "Bern", "CH"});
        const db::Id sid = add_session(cid, 8, 30);
        const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
        const db::Invoice made =
            db::create_invoice(cid, today, today, {sid}, billing::load(settings::store()),
                               billing::load_invoice_settings(settings::store()), today,
                               sender_named("Korvanel GmbH"));
        // What changes afterwards leaves the invoice as it was made.
        billing::save_sender(settings::store(), sender_named("Andere AG"));
        db::set_address(cid, {"Seeweg 9", "6000", "Luzern", "CH"});
        settings::set(billing::HOURLY_RATE, 200'00);

        MainWindow window;
        window.show();
        InvoicesPage* page = show_invoices(window);
        std::vector<app::InvoiceSheet> written;
        page->write_sheet = [&](const QString& path, const app::InvoiceSheet& sheet) {
            written.push_back(sheet);
            app::write_invoice_sheet(path, sheet);
        };
        choose(page, QString::fromStdString(made.number));
        {
            testing_support::Recorders recorders;
            recorders.install_opener();
            page->open_pdf();
            const std::vector<testing_support::Record> opened = recorders.wait_for(1);
            QCOMPARE(opened.size(), std::size_t{1});
            QVERIFY(QFileInfo::exists(QString::fromStdString(opened[0].args.at(0))));
        }
        QVERIFY(env.boxes(Kind::Critical).isEmpty());
        QCOMPARE(written.size(), std::size_t{1});
        const app::InvoiceSheet& sheet = written[0];
        QCOMPARE(sheet.number, made.number);
        QCOMPARE(sheet.sender.firm, std::string("Korvanel GmbH"));
        QCOMPARE(sheet.recipient.town, std::string("Bern"));
        QCOMPARE(sheet.hourly_rate, std::optional<billing::Cents>(120'00));
        QCOMPARE(sheet.lines.size(), std::size_t{1});
        QCOMPARE(sheet.lines[0].amount, billing::Cents{60'00});
        QCOMPARE(sheet.total, made.total_cents);
        QVERIFY(!sheet.cancelled);
        QVERIFY(sheet.qr_bill);
        QCOMPARE(sheet.qr_bill->reference_type, payment::ReferenceType::scor);
        QCOMPARE(sheet.qr_bill->amount, std::optional(made.total_cents));

        db::cancel_invoice(made.id);
        page->refresh();
        choose(page, QString::fromStdString(made.number));
        {
            testing_support::Recorders recorders;
            recorders.install_opener();
            page->open_pdf();
            recorders.wait_for(1);
        }
        QCOMPARE(written.size(), std::size_t{2});
        QVERIFY(written[1].cancelled);
        QVERIFY2(!written[1].qr_bill, "nothing to pay");
        QCOMPARE(written[1].sender, written[0].sender);
    }

    void a_customer_with_invoices_is_not_deleted() {
        const db::Id cid = db::save_customer(customer_named("Huber"));
        const db::Id sid = add_session(cid, 8, 30);
        const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
        db::create_invoice(cid, today, today, {sid}, billing::load(settings::store()),
                           billing::load_invoice_settings(settings::store()), today);
        MainWindow window;
        window.customers->current_id = cid;
        window.customers->delete_customer();
        QVERIFY(env.boxes(Kind::Question).isEmpty());
        QCOMPARE(env.boxes(Kind::Warning).size(), 1);
        QCOMPARE(env.boxes(Kind::Warning).at(0).text,
                 QString::fromStdString(db::kept_for_invoices(1)));
        QVERIFY(db::get_customer(cid));
        QVERIFY(db::get_session(sid));
        QCOMPARE(db::list_invoices().size(), std::size_t{1});
    }
};

QTEST_MAIN(InvoicesPageTest)
#include "invoices_page_test.moc"
