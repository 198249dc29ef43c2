// The customers page: list, filters, count, current customer, editing flows, detail pane and the
// handling of a failing data store.
#include "app/common/time_stamps.h"
#include "app/customers/connection_dialog.h"
#include "app/customers/customer_detail_pane.h"
#include "app/customers/customer_dialog.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/sessions/session_timer_bar.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "core/vault.h"
#include "platform/platform.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTest>
#include <SQLiteCpp/Database.h>

using prompts::Kind;
using testing_support::connection_to;
using testing_support::customer_named;
using ui_test::button;
using ui_test::label_texts;

namespace {
db::Id add_customer(const std::string& name, const std::string& company = {},
                    const std::string& tags = {}, int favorite = 0) {
    db::CustomerData data = customer_named(name, tags, favorite);
    data.company = company;
    return db::save_customer(data);
}

QStringList list_lines(const CustomersPage* page) {
    QStringList lines;
    for (int row = 0; row < page->list->model()->rowCount(); ++row) {
        lines << page->list->model()->index(row, 0).data().toString();
    }
    return lines;
}

QWidget* pane(const CustomersPage* page) {
    return page->detail->content();
}

QString detail_name(const CustomersPage* page) {
    const QStringList names = label_texts(pane(page), "detailName");
    return names.isEmpty() ? QString() : names.first();
}

const QString EMPTY_STATE = QStringLiteral(
    "Noch keine Kunden.\n\nLege mit «＋ Neuer Kunde» den ersten an\noder übernimm dein altes "
    "Wartorium unter Einstellungen → Import.");

// Runs a statement on the database file directly, as another program or a repair would.
// Runs a statement through the data store, which counts the change as the program's own.
void sql(const std::string& statement) {
    db::with_database([&](SQLite::Database& database) { database.exec(statement); });
}
} // namespace

class CustomersPageTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    void init() { env.reset(); }

    void empty_database_shows_the_empty_state() {
        MainWindow window;
        CustomersPage* page = window.customers;
        QCOMPARE(page->count_lbl->text(), QStringLiteral("0 Kunden"));
        QCOMPARE(page->list->model()->rowCount(), 0);
        QVERIFY(!page->current_id);
        QCOMPARE(label_texts(pane(page), "subtle"), QStringList{EMPTY_STATE});
    }

    void count_follows_the_filters_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("favourites");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("listed");
        const QStringList all{"Anna Aebi", "Bruno Baumann", "Carla Caduff"};
        QTest::newRow("no filter") << "" << false << "3 Kunden" << all;
        QTest::newRow("blanks only") << "   " << false << "3 Kunden" << all;
        QTest::newRow("one hit") << " bau " << false << "1 von 3 Kunden"
                                 << QStringList{"Bruno Baumann"};
        QTest::newRow("no hit") << "zzz" << false << "0 von 3 Kunden" << QStringList();
        QTest::newRow("no favourite") << "" << true << "0 von 3 Kunden" << QStringList();
    }
    void count_follows_the_filters() {
        QFETCH(QString, search);
        QFETCH(bool, favourites);
        QFETCH(QString, count);
        QFETCH(QStringList, listed);
        for (const char* name : {"Carla Caduff", "Anna Aebi", "Bruno Baumann"}) {
            add_customer(name);
        }
        MainWindow window;
        CustomersPage* page = window.customers;
        page->search->setText(search);
        page->fav_only->setChecked(favourites);
        QCOMPARE(page->count_lbl->text(), count);
        QCOMPARE(list_lines(page), listed);
        if (listed.isEmpty()) {
            // Customers exist: the filter found none, the address book is not empty.
            QVERIFY(!page->current_id);
            QCOMPARE(label_texts(pane(page), "subtle"), QStringList{"Keine Treffer."});
        } else {
            QCOMPARE(detail_name(page), listed.first());
        }
    }

    void current_customer_is_kept_across_refreshes_and_after_delete() {
        add_customer("Anna Aebi");
        const db::Id bruno = add_customer("Bruno Baumann");
        const db::Id carla = add_customer("Carla Caduff");
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;
        QCOMPARE(detail_name(page), QStringLiteral("Anna Aebi"));

        page->list->setCurrentIndex(page->list->model()->index(1, 0));
        QCOMPARE(page->current_id, bruno);
        page->refresh();
        QCOMPARE(page->current_id, bruno);
        QCOMPARE(page->list->currentIndex().row(), 1);
        QCOMPARE(detail_name(page), QStringLiteral("Bruno Baumann"));

        page->search->setText("Carla");
        QCOMPARE(page->current_id, carla);
        page->search->clear();
        QCOMPARE(page->current_id, carla);
        QCOMPARE(page->list->currentIndex().row(), 2);

        env.answer = "no";
        button(pane(page), "Löschen")->click();
        QCOMPARE(env.boxes(Kind::Question).size(), 1);
        QCOMPARE(env.boxes(Kind::Question)[0].title, QStringLiteral("Löschen"));
        QCOMPARE(
            env.boxes(Kind::Question)[0].text,
            QStringLiteral("Kunde «Carla Caduff» mit allen Verbindungen und Sitzungen löschen?"));
        QVERIFY(env.boxes(Kind::Question)[0].destructive); // Enter answers "Nein"
        QCOMPARE(db::count_customers(), 3);

        env.answer = "yes";
        button(pane(page), "Löschen")->click();
        QCOMPARE(db::count_customers(), 2);
        QCOMPARE(list_lines(page), (QStringList{"Anna Aebi", "Bruno Baumann"}));
        QCOMPARE(page->list->currentIndex().row(), 0);
        QCOMPARE(detail_name(page), QStringLiteral("Anna Aebi"));
        QCOMPARE(page->count_lbl->text(), QStringLiteral("2 Kunden"));
    }

    void detail_pane_is_rebuilt_only_when_its_customer_or_the_data_changed() {
        const db::Id anna = add_customer("Anna Aebi");
        add_customer("Bruno Baumann");
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;
        const QPointer<QWidget> first = pane(page);

        // Narrowing the search keeps Anna current over unchanged data: the same pane.
        page->search->setText("Aebi");
        page->search->setText("Anna");
        QCOMPARE(page->current_id, std::optional(anna));
        QCOMPARE(pane(page), first.data());

        // Another customer, or a change of Anna's data, builds the pane anew.
        page->search->setText("Bruno");
        QVERIFY(pane(page) != first.data());
        QCOMPARE(detail_name(page), QStringLiteral("Bruno Baumann"));
        page->search->clear();
        page->list->setCurrentIndex(page->list->model()->index(0, 0));
        const QPointer<QWidget> anna_pane = pane(page);
        QCOMPARE(detail_name(page), QStringLiteral("Anna Aebi"));
        db::save_connection(anna, testing_support::connection_to("anydesk", "123 456 789"));
        page->refresh();
        QVERIFY(pane(page) != anna_pane.data());
        QCOMPARE(ui_test::widgets<QFrame>(pane(page), "connRow").size(), 1);
    }

    void customer_lines_put_favourites_first_and_cut_the_summary() {
        const db::Id zeta = add_customer("Zeta Zürcher", "Zürcher AG", {}, 1);
        db::save_connection(zeta, connection_to("anydesk", "123 456 789"));
        db::save_connection(zeta, connection_to("ssh", "srv01:22"));
        add_customer("alpha");
        db::save_connection(add_customer("Beta"), connection_to("telnet", "10.0.0.5"));
        const db::Id gamma = add_customer("Gamma", "Gamma & Co");
        for (int i = 0; i < 4; ++i) {
            db::save_connection(gamma, connection_to("web", "https://router-" + std::to_string(i) +
                                                                ".gamma-und-partner.example"));
        }
        MainWindow window;
        const QStringList lines = list_lines(window.customers);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(
            lines[0],
            QStringLiteral("★ Zeta Zürcher  –  Zürcher AG\nAnyDesk 123 456 789 · SSH srv01:22"));
        QCOMPARE(lines[1], QStringLiteral("alpha"));
        QCOMPARE(lines[2], QStringLiteral("Beta\ntelnet 10.0.0.5"));
        const QString full = QStringLiteral("Web-UI https://router-0.gamma-und-partner.example · "
                                            "Web-UI https://router-1.gamma-und-partner.example");
        QCOMPARE(lines[3], QStringLiteral("Gamma  –  Gamma & Co\n") + full.left(80));

        // Items that share the measured height of their shape are as high as their own text.
        QListView* list = window.customers->list;
        QStandardItemModel alone_model;
        QListView natural;
        natural.setModel(&alone_model);
        for (int row = 0; row < lines.size(); ++row) {
            alone_model.appendRow(new QStandardItem(lines[row]));
            QCOMPARE(list->sizeHintForIndex(list->model()->index(row, 0)).height(),
                     natural.sizeHintForIndex(alone_model.index(row, 0)).height());
        }
    }

    void favourite_star_moves_the_customer_and_keeps_it_current() {
        add_customer("Anna Aebi");
        const db::Id bruno = add_customer("Bruno Baumann");
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;
        page->list->setCurrentIndex(page->list->model()->index(1, 0));

        // The pane whose star was clicked is replaced, but deleted only once the click is over.
        QPointer<QWidget> clicked_pane = pane(page);
        button(pane(page), "☆")->click();
        QVERIFY(clicked_pane);
        QVERIFY(clicked_pane != pane(page));
        QVERIFY(!clicked_pane->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!clicked_pane);
        QCOMPARE(list_lines(page), (QStringList{"★ Bruno Baumann", "Anna Aebi"}));
        QCOMPARE(page->current_id, bruno);
        QCOMPARE(page->list->currentIndex().row(), 0);
        QVERIFY(button(pane(page), "★"));
        QCOMPARE(button(pane(page), "★")->toolTip(), QStringLiteral("Favorit"));

        page->fav_only->click();
        QCOMPARE(list_lines(page), QStringList{"★ Bruno Baumann"});
        button(pane(page), "★")->click();
        QCOMPARE(list_lines(page), QStringList());
        QVERIFY(!page->current_id);
        QCOMPARE(db::get_customer(bruno)->favorite, 0);
    }

    void tag_filter_falls_back_to_all_customers() {
        add_customer("Anna Aebi", {}, "Wartungsvertrag");
        add_customer("Bruno Baumann", {}, "Privat, wartungsvertrag");
        add_customer("Carla Caduff");
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;
        QStringList items;
        for (int i = 0; i < page->tag_filter->count(); ++i) {
            items << page->tag_filter->itemText(i);
        }
        QCOMPARE(items, (QStringList{"Alle Kunden", "# Privat", "# Wartungsvertrag",
                                     "# wartungsvertrag"}));

        page->tag_filter->setCurrentIndex(3);
        QCOMPARE(list_lines(page), (QStringList{"Anna Aebi", "Bruno Baumann"}));
        QCOMPARE(page->count_lbl->text(), QStringLiteral("2 von 3 Kunden"));

        // Editing Anna keeps the chosen tag while Bruno still has it.
        ui_test::on_dialog<CustomerDialog>("Kunde bearbeiten", [](CustomerDialog& dialog) {
            dialog.tags->setText("Privat");
            ui_test::button(&dialog, "Speichern")->click();
        });
        button(pane(page), "Bearbeiten")->click();
        QCOMPARE(page->tag_filter->currentText(), QStringLiteral("# wartungsvertrag"));
        QCOMPARE(list_lines(page), (QStringList{"Bruno Baumann"}));

        // Deleting the last customer with the tag falls back to every customer.
        button(pane(page), "Löschen")->click();
        QCOMPARE(page->tag_filter->currentText(), QStringLiteral("Alle Kunden"));
        QCOMPARE(list_lines(page), (QStringList{"Anna Aebi", "Carla Caduff"}));
        QCOMPARE(page->count_lbl->text(), QStringLiteral("2 Kunden"));
    }

    void new_customer_gets_its_first_connection_while_the_favourites_toggle_hides_it() {
        add_customer("Anna Aebi", {}, {}, 1);
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;
        page->fav_only->setChecked(true);
        page->search->setText("Anna");

        bool connection_dialog_shown = false;
        ui_test::on_dialog<CustomerDialog>("Neuer Kunde", [&](CustomerDialog& dialog) {
            dialog.name->setText("  Neu GmbH ");
            dialog.tags->setText("Neukunde");
            ui_test::on_dialog<ConnectionDialog>("Neue Verbindung", [&](ConnectionDialog& second) {
                connection_dialog_shown = true;
                second.address->setText("987 654 321");
                ui_test::button(&second, "Speichern")->click();
            });
            ui_test::button(&dialog, "Speichern")->click();
        });
        button(page, "＋  Neuer Kunde")->click();

        QVERIFY(connection_dialog_shown);
        QVERIFY(page->search->text().isEmpty());
        QVERIFY(page->fav_only->isChecked());
        QCOMPARE(list_lines(page), QStringList{"★ Anna Aebi"});
        QCOMPARE(page->count_lbl->text(), QStringLiteral("1 von 2 Kunden"));
        QCOMPARE(page->tag_filter->itemText(1), QStringLiteral("# Neukunde"));

        const std::vector<db::Customer> created = db::list_customers("Neu GmbH");
        QCOMPARE(created.size(), size_t(1));
        const std::vector<db::Connection> connections = db::list_connections(created[0].id);
        QCOMPARE(connections.size(), size_t(1));
        QCOMPARE(connections[0].type, std::string("anydesk"));
        QCOMPARE(connections[0].address, std::string("987 654 321"));
    }

    void cancelled_first_connection_leaves_the_new_customer_current() {
        add_customer("Anna Aebi");
        MainWindow window;
        window.resize(1180, 740); // room for the whole name in the header
        window.show();
        CustomersPage* page = window.customers;
        ui_test::on_dialog<CustomerDialog>("Neuer Kunde", [](CustomerDialog& dialog) {
            dialog.name->setText("Zora Zwicky");
            ui_test::on_dialog<ConnectionDialog>("Neue Verbindung", [](ConnectionDialog& second) {
                ui_test::button(&second, "Abbrechen")->click();
            });
            ui_test::button(&dialog, "Speichern")->click();
        });
        button(page, "＋  Neuer Kunde")->click();
        QCOMPARE(detail_name(page), QStringLiteral("Zora Zwicky"));
        QCOMPARE(page->list->currentIndex().row(), 1);
        QVERIFY(db::list_connections(*page->current_id).empty());
    }

    void detail_pane_shows_contact_tags_connections_notes_and_sessions() {
        db::CustomerData data = customer_named("Müller & Söhne", "Wartungsvertrag, , Privat,");
        data.company = "Müller & <Partner>";
        data.phone = "+41 44 123 45 67";
        data.email = "o'brien@mueller.ch";
        data.notes = "Zugang über <Empfang> & Hintertür";
        const db::Id cid = db::save_customer(data);
        db::ConnectionData first = connection_to("anydesk", "123 456 789", "Empfang-PC");
        first.username = "admin";
        first.password_enc = "token";
        const db::Id first_id = db::save_connection(cid, first);
        db::ConnectionData second = connection_to("rdp", "srv01:3390");
        second.username = "chef";
        db::save_connection(cid, second);
        db::save_connection(cid, connection_to("telnet", "10.0.0.5", "<Switch>"));
        sql("UPDATE customers SET created = '2024-03-05T14:07:59', updated = "
            "'2024-03-06T09:00:00'");
        const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
        const std::string id = std::to_string(cid);
        sql("INSERT INTO sessions (customer_id, connection_id, conn_type, started, ended, note) "
            "VALUES (" +
            id + ", " + std::to_string(first_id) +
            ", 'anydesk', '1999-12-31T10:00:00', "
            "'1999-12-31T11:00:00', 'zu alt'), (" +
            id +
            ", NULL, 'anydesk', '2999-01-01T10:00:00', "
            "NULL, 'Zukunft'), (" +
            id +
            ", NULL, 'telnet', '2024-01-02T08:00:00', "
            "'2024-01-02T08:45:00', 'Drucker & ''Scanner''')");
        for (int day = 10; day < 17; ++day) {
            const std::string started = "2024-02-" + std::to_string(day) + "T10:00:00";
            sql("INSERT INTO sessions (customer_id, conn_type, started, ended) VALUES (" + id +
                ", 'rdp', '" + started + "', '2024-02-" + std::to_string(day) + "T10:30:00')");
        }
        sql("INSERT INTO sessions (customer_id, conn_type, started) VALUES (" + id +
            ", 'anydesk', '" + today + "T00:00:01')");

        MainWindow window;
        window.show();
        QCoreApplication::processEvents(); // lays the pane out at its width
        QWidget* shown = pane(window.customers);
        QCOMPARE(detail_name(window.customers), QStringLiteral("Müller & Söhne"));
        QVERIFY(button(shown, "☆"));

        QStringList contact;
        for (QLabel* label : ui_test::widgets<QLabel>(shown, "")) {
            if (label->parentWidget() == shown && label->textFormat() == Qt::RichText) {
                contact << label->text();
            }
        }
        QCOMPARE(contact, QStringList{"Müller &amp; &lt;Partner&gt;   ☎ <a style='color:#9cc3f0' "
                                      "href='tel:+41 44 123 45 67'>+41 44 123 45 67</a>   ✉ <a "
                                      "style='color:#9cc3f0' href='mailto:o&#x27;brien@mueller.ch'>"
                                      "o&#x27;brien@mueller.ch</a>"});
        QCOMPARE(label_texts(shown, "badge"), (QStringList{"Wartungsvertrag", "Privat"}));
        QCOMPARE(label_texts(shown, "sectionTitle"),
                 (QStringList{"Verbindungen", "Notizen", "Letzte Sitzungen"}));
        QVERIFY(label_texts(shown, "").contains("Zugang über <Empfang> & Hintertür"));

        const QList<QFrame*> rows = ui_test::widgets<QFrame>(shown, "connRow");
        QCOMPARE(rows.size(), 3);
        const QStringList addresses{
            "<b>123 456 789</b><br><span style='color:#8d93a0'>Empfang-PC</span><span "
            "style='color:#8d93a0'>  · 👤 admin</span>",
            "<b>srv01:3390</b><span style='color:#8d93a0'><br>👤 chef</span>",
            "<b>10.0.0.5</b><br><span style='color:#8d93a0'>&lt;Switch&gt;</span>"};
        const QStringList badges{"AnyDesk", "RDP", "telnet"};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(label_texts(rows[i], "typeBadge"), QStringList{badges[i]});
            QCOMPARE(label_texts(rows[i], "").value(0), addresses[i]);
            QStringList buttons;
            for (QPushButton* push : ui_test::widgets<QPushButton>(rows[i])) {
                buttons << push->text();
            }
            const QStringList expected = i == 0 ? QStringList{"🔑", "ID", "✎", "✕", "Verbinden"}
                                                : QStringList{"ID", "✎", "✕", "Verbinden"};
            QCOMPARE(buttons, expected);
            QCOMPARE(ui_test::widgets<QPushButton>(rows[i], "connectBtn").size(), 1);
        }

        QCOMPARE(label_texts(shown, "subtle"),
                 (QStringList{
                     "läuft seit 00:00 · AnyDesk", "16.02.2024 10:00  ·  30 min  ·  RDP",
                     "15.02.2024 10:00  ·  30 min  ·  RDP", "14.02.2024 10:00  ·  30 min  ·  RDP",
                     "13.02.2024 10:00  ·  30 min  ·  RDP", "12.02.2024 10:00  ·  30 min  ·  RDP",
                     "11.02.2024 10:00  ·  30 min  ·  RDP", "10.02.2024 10:00  ·  30 min  ·  RDP",
                     "Erfasst 05.03.2024 14:07 · geändert 06.03.2024 09:00"}));

        // Only the last eight sessions are listed: without the running one, the note shows.
        sql("DELETE FROM sessions WHERE ended IS NULL");
        window.customers->refresh();
        QVERIFY(label_texts(pane(window.customers), "subtle")
                    .contains("02.01.2024 08:00  ·  45 min  ·  telnet – Drucker & 'Scanner'"));
    }

    void bare_customer_has_only_connections_and_sessions() {
        add_customer("Anna Aebi");
        MainWindow window;
        window.show();
        QWidget* shown = pane(window.customers);
        QCOMPARE(label_texts(shown, "sectionTitle"),
                 (QStringList{"Verbindungen", "Letzte Sitzungen"}));
        QCOMPARE(label_texts(shown, "badge"), QStringList());
        QVERIFY(ui_test::widgets<QFrame>(shown, "connRow").isEmpty());
        QVERIFY(button(shown, "＋ Verbindung hinzufügen"));
        QCOMPARE(label_texts(shown, "subtle").value(0),
                 QStringLiteral(
                     "Noch keine Sitzungen – «Verbinden» startet automatisch die Zeiterfassung."));
        QCOMPARE(label_texts(shown, ""), QStringList());
    }

    void stamp_text_data() {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << ""
                              << "–";
        QTest::newRow("seconds dropped") << "2024-03-05T14:07:59"
                                         << "05.03.2024 14:07";
        QTest::newRow("midnight") << "2024-12-31T00:00:00"
                                  << "31.12.2024 00:00";
        QTest::newRow("blank separator") << "2024-03-05 14:07:00"
                                         << "05.03.2024 14:07";
        QTest::newRow("no time stamp") << "gestern"
                                       << "gestern";
        QTest::newRow("impossible date") << "2024-02-30T10:00:00"
                                         << "2024-02-30T10:00:00";
    }
    void stamp_text() {
        QFETCH(QString, stamp);
        QFETCH(QString, shown);
        QCOMPARE(app::stamp_text(stamp.toStdString()), shown);
    }

    // Types that imports and the takeover bring, which the catalogue lacks.
    void foreign_type_is_shown_and_kept_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("CSV import") << "remote desktop";
        QTest::newRow("CSV import, a product") << "team viewer";
        QTest::newRow("takeover") << "fernwartung";
    }
    void foreign_type_is_shown_and_kept() {
        QFETCH(QString, stored);
        const db::Id cid = add_customer("Anna Aebi");
        const db::Id conn = db::save_connection(cid, connection_to(stored.toStdString(), "pc-7"));
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;

        QString shown;
        ui_test::on_dialog<ConnectionDialog>("Verbindung bearbeiten",
                                             [&](ConnectionDialog& dialog) {
                                                 shown = dialog.type->currentText();
                                                 dialog.label->setText("Empfang");
                                                 ui_test::button(&dialog, "Speichern")->click();
                                             });
        button(pane(page), "✎")->click();
        QCOMPARE(shown, stored);
        QCOMPARE(db::get_connection(conn)->type, stored.toStdString());
        QCOMPARE(db::get_connection(conn)->label, std::string("Empfang"));

        // Picking a type of the catalogue replaces it for good.
        QStringList offered;
        ui_test::on_dialog<ConnectionDialog>("Verbindung bearbeiten", [](ConnectionDialog& dialog) {
            dialog.type->setCurrentIndex(dialog.type->findText("RDP"));
            ui_test::button(&dialog, "Speichern")->click();
        });
        button(pane(page), "✎")->click();
        QCOMPARE(db::get_connection(conn)->type, std::string("rdp"));
        ui_test::on_dialog<ConnectionDialog>("Verbindung bearbeiten",
                                             [&](ConnectionDialog& dialog) {
                                                 for (int i = 0; i < dialog.type->count(); ++i) {
                                                     offered << dialog.type->itemText(i);
                                                 }
                                             });
        button(pane(page), "✎")->click();
        QVERIFY2(!offered.contains(stored) && offered.size() == 8, qPrintable(offered.join('|')));
    }

    // The stored password is opened only on request, kept when saved as shown, and can be
    // removed; a typed one wins over both.
    void stored_password_is_shown_on_request_and_can_be_removed() {
        const db::Id cid = add_customer("Anna Aebi");
        db::ConnectionData data = connection_to("anydesk", "123 456 789");
        data.password_enc = vault::encrypt("Geheim ä1", false);
        const db::Id conn = db::save_connection(cid, data);
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;
        const auto edit = [&](const std::function<void(ConnectionDialog&)>& steps) {
            ui_test::on_dialog<ConnectionDialog>("Verbindung bearbeiten",
                                                 [&](ConnectionDialog& dialog) {
                                                     steps(dialog);
                                                     ui_test::button(&dialog, "Speichern")->click();
                                                 });
            button(pane(page), "✎")->click();
            return db::get_connection(conn)->password_enc;
        };

        QString before, shown;
        QLineEdit::EchoMode echo = QLineEdit::Password;
        const std::string token = edit([&](ConnectionDialog& dialog) {
            before = dialog.password->text();
            ui_test::button(&dialog, "anzeigen")->click();
            shown = dialog.password->text();
            echo = dialog.password->echoMode();
        });
        QVERIFY(before.isEmpty());
        QCOMPARE(shown, QStringLiteral("Geheim ä1"));
        QCOMPARE(echo, QLineEdit::Normal);
        QCOMPARE(token, data.password_enc);

        // Shown, then changed: the change is stored.
        const std::string changed = edit([](ConnectionDialog& dialog) {
            ui_test::button(&dialog, "anzeigen")->click();
            QTest::keyClick(dialog.password, Qt::Key_X);
        });
        QCOMPARE(QString::fromStdString(vault::decrypt(changed)), QStringLiteral("Geheim ä1x"));

        // Return in the field saves, as before the buttons beside it came.
        bool saved_by_return = false;
        ui_test::on_dialog<ConnectionDialog>(
            "Verbindung bearbeiten", [&](ConnectionDialog& dialog) {
                dialog.password->setFocus();
                QTest::keyClicks(dialog.password, "Neu2");
                QTest::keyClick(dialog.password, Qt::Key_Return);
                saved_by_return = dialog.result() == QDialog::Accepted;
            });
        button(pane(page), "✎")->click();
        QVERIFY(saved_by_return);
        QCOMPARE(QString::fromStdString(vault::decrypt(db::get_connection(conn)->password_enc)),
                 QStringLiteral("Neu2"));

        QString placeholder;
        QVERIFY(edit([&](ConnectionDialog& dialog) {
                    ui_test::button(&dialog, "Passwort entfernen")->click();
                    placeholder = dialog.password->placeholderText();
                }).empty());
        QCOMPARE(placeholder, QStringLiteral("wird entfernt"));
        QVERIFY(!button(pane(page), "🔑"));

        // Without a stored password there is nothing to remove; "anzeigen" shows what is typed.
        bool removable = true;
        const std::string typed = edit([&](ConnectionDialog& dialog) {
            removable = ui_test::button(&dialog, "Passwort entfernen");
            dialog.password->setText("Neu");
            ui_test::button(&dialog, "anzeigen")->click();
            echo = dialog.password->echoMode();
        });
        QVERIFY(!removable);
        QCOMPARE(echo, QLineEdit::Normal);
        QCOMPARE(QString::fromStdString(vault::decrypt(typed)), QStringLiteral("Neu"));
        QVERIFY(env.boxes(Kind::Warning).isEmpty());
    }

    void password_that_cannot_be_opened_is_not_shown_and_stays() {
        const db::Id cid = add_customer("Anna Aebi");
        db::ConnectionData data = connection_to("anydesk", "123 456 789");
        data.password_enc = "AAAA"; // Base64, but no protected text
        const db::Id conn = db::save_connection(cid, data);
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;

        QString shown = "?";
        bool pressed = true;
        ui_test::on_dialog<ConnectionDialog>("Verbindung bearbeiten",
                                             [&](ConnectionDialog& dialog) {
                                                 ui_test::button(&dialog, "anzeigen")->click();
                                                 shown = dialog.password->text();
                                                 pressed = dialog.show_pw->isChecked();
                                                 ui_test::button(&dialog, "Speichern")->click();
                                             });
        button(pane(page), "✎")->click();
        QVERIFY(shown.isEmpty());
        QVERIFY(!pressed);
        QCOMPARE(env.boxes(Kind::Warning).size(), 1);
        QVERIFY(env.boxes(Kind::Warning)[0].text.startsWith(
            "Das Passwort kann auf diesem Windows-Konto nicht entschlüsselt werden."));
        QCOMPARE(db::get_connection(conn)->password_enc, std::string("AAAA"));
    }

    void connections_are_edited_and_deleted_from_their_row() {
        const db::Id cid = add_customer("Anna Aebi");
        const db::Id conn = db::save_connection(cid, connection_to("anydesk", "123 456 789"));
        const db::Id sid = db::start_session(cid, conn, "anydesk");
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;

        ui_test::on_dialog<ConnectionDialog>("Verbindung bearbeiten", [](ConnectionDialog& dialog) {
            dialog.address->setText("111 222 333");
            dialog.label->setText("Laptop Chef");
            ui_test::button(&dialog, "Speichern")->click();
        });
        button(pane(page), "✎")->click();
        QCOMPARE(db::get_connection(conn)->address, std::string("111 222 333"));
        QCOMPARE(list_lines(page), QStringList{"Anna Aebi\nAnyDesk 111 222 333"});

        env.answer = "no";
        button(pane(page), "✕")->click();
        QCOMPARE(env.boxes(Kind::Question).value(0).text,
                 QStringLiteral("Verbindung 111 222 333 löschen?"));
        QVERIFY(env.boxes(Kind::Question).value(0).destructive); // Enter answers "Nein"
        QVERIFY(db::get_connection(conn));

        env.answer = "yes";
        button(pane(page), "✕")->click();
        QVERIFY(!db::get_connection(conn));
        QVERIFY(ui_test::widgets<QFrame>(pane(page), "connRow").isEmpty());
        const std::vector<db::Session> kept = db::list_sessions("2000-01-01", "2999-12-31", cid);
        QCOMPARE(kept.size(), size_t(1));
        QCOMPARE(kept[0].id, sid);
        QCOMPARE(kept[0].conn_type, std::string("anydesk"));
    }

    void a_customer_whose_session_runs_is_not_deleted() {
        const db::Id anna = add_customer("Anna Aebi");
        const db::Id bruno = add_customer("Bruno Baumann");
        const db::Id sid = db::start_session(anna, std::nullopt, "anydesk");
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;
        window.timer_bar->start(sid, "Anna Aebi");

        page->delete_customer();
        QVERIFY(env.boxes(Kind::Question).isEmpty());
        const QList<prompts::Request> warnings = env.boxes(Kind::Warning);
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings[0].title, QStringLiteral("Löschen"));
        QVERIFY2(warnings[0].text.startsWith("Für «Anna Aebi» läuft gerade eine Sitzung."),
                 qPrintable(warnings[0].text));
        QVERIFY(db::get_customer(anna));
        QCOMPARE(db::list_sessions("2000-01-01", "2999-12-31").size(), std::size_t{1});

        // Another customer is deleted as before; once the session ended, so is Anna.
        page->list->setCurrentIndex(page->list->model()->index(1, 0));
        QCOMPARE(page->current_id, std::optional<db::Id>(bruno));
        page->delete_customer();
        QVERIFY(!db::get_customer(bruno));
        QVERIFY(window.timer_bar->running());
        window.timer_bar->stop();
        QCOMPARE(page->current_id, std::optional<db::Id>(anna));
        page->delete_customer();
        QVERIFY(!db::get_customer(anna));
        QCOMPARE(env.boxes(Kind::Question).size(), 2);
    }

    void failing_data_store_shows_a_box_and_the_page_stays_usable() {
        add_customer("Anna Aebi");
        add_customer("Bruno Baumann");
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;
        {
            ui_test::VanishedDatabase vanished;
            button(pane(page), "☆")->click();
            button(pane(page), "Bearbeiten")->click();
            page->search->setText("a");
            const QList<prompts::Request> boxes = env.boxes(Kind::Critical);
            QCOMPARE(boxes.size(), 3);
            for (const prompts::Request& box : boxes) {
                QCOMPARE(box.title, QStringLiteral("Datenbank"));
                QVERIFY2(box.text.startsWith("Die Kundendaten konnten nicht gelesen oder "
                                             "gespeichert werden:\nDie Datenbank hat nicht den "
                                             "Aufbau") &&
                             box.text.contains("\n\nMeldung des Systems: no such table"),
                         qPrintable(box.text));
            }
            QCOMPARE(list_lines(page), (QStringList{"Anna Aebi", "Bruno Baumann"}));
        }
        page->search->clear();
        button(pane(page), "☆")->click();
        QCOMPARE(list_lines(page), (QStringList{"★ Anna Aebi", "Bruno Baumann"}));
        QCOMPARE(env.boxes(Kind::Critical).size(), 3);
    }

    void save_into_a_locked_database_stores_nothing() {
        add_customer("Anna Aebi");
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;
        SQLite::Database other(paths::db_path().string(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN IMMEDIATE");
        ui_test::on_dialog<CustomerDialog>("Neuer Kunde", [](CustomerDialog& dialog) {
            dialog.name->setText("Bruno Baumann");
            ui_test::button(&dialog, "Speichern")->click();
        });
        button(page, "＋  Neuer Kunde")->click();
        other.exec("ROLLBACK");

        QCOMPARE(env.boxes(Kind::Critical).size(), 1);
        const QString told = env.boxes(Kind::Critical)[0].text;
        QVERIFY2(told.contains("Die Datei wird gerade von einem anderen Programm benutzt.") &&
                     told.endsWith("Meldung des Systems: database is locked"),
                 qPrintable(told));
        QCOMPARE(db::count_customers(), 1);
        QCOMPARE(list_lines(page), QStringList{"Anna Aebi"});
        QCOMPARE(detail_name(page), QStringLiteral("Anna Aebi"));
    }

    // Saving or deleting an RDP connection, or its customer, removes the credential that
    // connecting stored for it; the next connect writes it from what was saved.
    void rdp_credentials_are_forgotten_with_their_connection() {
        QStringList deleted;
        platform::set_credential_observer([&](platform::CredentialChange change,
                                              const std::string& target, const std::string&,
                                              const std::string&) {
            if (change == platform::CredentialChange::deleted) {
                deleted << QString::fromStdString(target);
            }
        });
        struct Unobserved {
            ~Unobserved() { platform::set_credential_observer(nullptr); }
        } unobserved;
        const db::Id anna = add_customer("Anna Aebi");
        db::save_connection(anna, connection_to("rdp", " srv01:3390 "));
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;

        ui_test::on_dialog<ConnectionDialog>("Verbindung bearbeiten", [](ConnectionDialog& dialog) {
            dialog.address->setText("srv09");
            dialog.password->setText("Neu");
            ui_test::button(&dialog, "Speichern")->click();
        });
        button(pane(page), "✎")->click();
        QCOMPARE(deleted, QStringList{"TERMSRV/srv01"});
        button(pane(page), "✕")->click();
        QCOMPARE(deleted, (QStringList{"TERMSRV/srv01", "TERMSRV/srv09"}));

        deleted.clear();
        const db::Id bruno = add_customer("Bruno Baumann");
        for (const char* address : {"srv02", "123 456 789", "srv03:3390"}) {
            db::save_connection(bruno,
                                connection_to(address[0] == 's' ? "rdp" : "anydesk", address));
        }
        page->current_id = bruno;
        page->refresh();
        button(pane(page), "Löschen")->click();
        QVERIFY(!db::get_customer(bruno));
        QCOMPARE(deleted, (QStringList{"TERMSRV/srv02", "TERMSRV/srv03"}));
    }

    void shortcuts_act_only_on_the_customers_page() {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        CustomersPage* page = window.customers;
        QTest::keySequence(&window, QKeySequence::Find);
        QVERIFY(page->search->hasFocus());

        int opened = 0;
        ui_test::on_dialog<CustomerDialog>("Neuer Kunde", [&](CustomerDialog&) { ++opened; });
        window.nav->button(1)->click();
        QTest::keySequence(&window, QKeySequence::New);
        QTest::qWait(50);
        QCOMPARE(opened, 0);
        window.nav->button(0)->click();
        QTest::keySequence(&window, QKeySequence::New);
        QTRY_COMPARE(opened, 1);
    }
};

QTEST_MAIN(CustomersPageTest)
#include "customers_page_test.moc"
