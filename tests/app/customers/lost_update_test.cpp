// Saves and deletes in a team that meet another technician's change: the question what to keep,
// and that only the chosen values end up stored, over the version named.
#include "app/customers/connection_dialog.h"
#include "app/customers/customer_detail_pane.h"
#include "app/customers/customer_dialog.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "core/db/customers.h"
#include "support/db_data.h"
#include "support/team_double.h"
#include "ui_test_support.h"

#include <QFrame>
#include <QLineEdit>
#include <QTest>

using prompts::Kind;
using testing_support::connection_to;
using testing_support::customer_named;
using testing_support::TeamDouble;
using ui_test::button;
using Versions = std::vector<std::optional<std::int64_t>>;

namespace {
QWidget* pane(const MainWindow& window) {
    return window.customers->detail->content();
}

// The customer as another technician leaves it.
void change_phone(db::Id cid, const std::string& phone) {
    db::Customer now = *db::get_customer(cid);
    db::CustomerData data = customer_named(now.name);
    data.phone = phone;
    db::save_customer(data, cid);
}

// The versions the saves or deletes named: the one loaded, then, when it went on over the other's
// change, the other's.
Versions named(bool again) {
    return again ? Versions{TeamDouble::LOADED_VERSION, TeamDouble::THEIR_VERSION}
                 : Versions{TeamDouble::LOADED_VERSION};
}

QAbstractButton* connection_button(const MainWindow& window, const QString& tooltip) {
    for (QAbstractButton* found : ui_test::widgets<QAbstractButton>(pane(window))) {
        if (found->toolTip() == tooltip) {
            return found;
        }
    }
    return nullptr;
}
} // namespace

class LostUpdateTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

    QList<prompts::Request> choices() const {
        QList<prompts::Request> found;
        for (const prompts::Request& request : env.boxes(Kind::Question)) {
            if (!request.buttons.isEmpty()) {
                found << request;
            }
        }
        return found;
    }

private slots:
    void init() { env.reset(); }

    void customer_changed_meanwhile_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("company");
        QTest::newRow("mine over his") << "yes"
                                       << "044 333"
                                       << "Neu AG";
        QTest::newRow("his kept") << "no"
                                  << "044 222"
                                  << "";
    }
    void customer_changed_meanwhile() {
        QFETCH(QString, answer);
        QFETCH(QString, phone);
        QFETCH(QString, company);
        db::CustomerData data = customer_named("Anna Aebi");
        data.phone = "044 111";
        const db::Id cid = db::save_customer(data);
        testing_support::TeamDoubleInUse team;
        MainWindow window;
        env.answer = answer;

        ui_test::on_dialog<CustomerDialog>("Kunde bearbeiten", [&](CustomerDialog& dialog) {
            change_phone(cid, "044 222");
            team->changes_met = 1;
            dialog.phone->setText("044 333");
            dialog.company->setText("Neu AG");
            button(&dialog, "Speichern")->click();
        });
        button(pane(window), "Bearbeiten")->click();

        QCOMPARE(choices().size(), 1);
        const prompts::Request asked = choices().first();
        QCOMPARE(asked.buttons, (QStringList{"Meine Änderung übernehmen", "Verwerfen"}));
        QCOMPARE(asked.text, QStringLiteral("„Anna Aebi“ wurde inzwischen von Anna geändert.\n\n"
                                            "Werte von Anna → deine:\n"
                                            "Firma: (leer) → Neu AG\n"
                                            "Telefon: 044 222 → 044 333"));
        const db::Customer stored = *db::get_customer(cid);
        QCOMPARE(QString::fromStdString(stored.phone), phone);
        QCOMPARE(QString::fromStdString(stored.company), company);
        QCOMPARE(team->versions_named, named(answer == "yes"));
        QVERIFY(env.boxes(Kind::Critical).isEmpty());
    }

    void customer_deleted_meanwhile_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("customers");
        QTest::newRow("saved as new") << "yes" << 1;
        QTest::newRow("dropped") << "no" << 0;
    }
    void customer_deleted_meanwhile() {
        QFETCH(QString, answer);
        QFETCH(int, customers);
        const db::Id cid = db::save_customer(customer_named("Anna Aebi"));
        testing_support::TeamDoubleInUse team;
        MainWindow window;
        env.answer = answer;

        ui_test::on_dialog<CustomerDialog>("Kunde bearbeiten", [&](CustomerDialog& dialog) {
            db::delete_customer(cid);
            team->changes_met = 1;
            dialog.email->setText("anna@example.ch");
            button(&dialog, "Speichern")->click();
        });
        button(pane(window), "Bearbeiten")->click();

        QCOMPARE(choices().size(), 1);
        QCOMPARE(choices().first().text,
                 QStringLiteral("„Anna Aebi“ wurde inzwischen von Anna gelöscht."));
        QCOMPARE(choices().first().buttons, (QStringList{"Als neu speichern", "Verwerfen"}));
        const std::vector<db::Customer> listed = db::list_customers();
        QCOMPARE(static_cast<int>(listed.size()), customers);
        if (customers == 1) {
            QCOMPARE(listed.front().email, std::string("anna@example.ch"));
            QVERIFY(listed.front().id != cid);
        }
    }

    // A password another technician set is named, never shown, and mine goes over it.
    void connection_changed_meanwhile() {
        const db::Id cid = db::save_customer(customer_named("Anna Aebi"));
        const db::Id conn = db::save_connection(cid, connection_to("anydesk", "111 222 333"));
        testing_support::TeamDoubleInUse team;
        MainWindow window;

        ui_test::on_dialog<ConnectionDialog>(
            "Verbindung bearbeiten", [&](ConnectionDialog& dialog) {
                db::ConnectionData theirs = connection_to("anydesk", "111 222 333", "Empfang");
                theirs.password_enc = "sealed-by-anna";
                db::save_connection(cid, theirs, conn);
                team->changes_met = 1;
                dialog.address->setText("999 888 777");
                button(&dialog, "Speichern")->click();
            });
        connection_button(window, "Bearbeiten")->click();

        QCOMPARE(choices().size(), 1);
        QCOMPARE(choices().first().text,
                 QStringLiteral("„111 222 333“ wurde inzwischen von Anna geändert.\n\n"
                                "Werte von Anna → deine:\n"
                                "ID / Adresse: 111 222 333 → 999 888 777\n"
                                "Bezeichnung: Empfang → (leer)\n"
                                "Passwort: geändert"));
        const db::Connection stored = *db::get_connection(conn);
        QCOMPARE(stored.address, std::string("999 888 777"));
        QCOMPARE(stored.label, std::string());
        QCOMPARE(team->versions_named, named(true));
    }

    void delete_of_a_changed_customer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted still") << "yes" << true;
        QTest::newRow("kept") << "no" << false;
    }
    void delete_of_a_changed_customer() {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        db::CustomerData data = customer_named("Anna Aebi");
        data.phone = "044 111";
        const db::Id cid = db::save_customer(data);
        testing_support::TeamDoubleInUse team;
        MainWindow window;
        change_phone(cid, "044 222");
        team->changes_met = 1;
        env.answers_by_text = {{QStringLiteral("inzwischen"), answer}};

        button(pane(window), "Löschen")->click();

        const QList<prompts::Request> asked = env.boxes(Kind::Question);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.last().text, QStringLiteral("„Anna Aebi“ wurde inzwischen von Anna geändert."
                                                   "\n\nVorher → jetzt:\n"
                                                   "Telefon: 044 111 → 044 222\n\n"
                                                   "Trotzdem löschen?"));
        QVERIFY(asked.last().destructive);
        QCOMPARE(!db::get_customer(cid), deleted);
        QCOMPARE(team->versions_named, named(deleted));
    }

    void delete_of_a_changed_connection_asks_first() {
        const db::Id cid = db::save_customer(customer_named("Anna Aebi"));
        const db::Id conn = db::save_connection(cid, connection_to("anydesk", "111 222 333"));
        testing_support::TeamDoubleInUse team;
        MainWindow window;
        db::save_connection(cid, connection_to("rdp", "111 222 333"), conn);
        team->changes_met = 1;
        env.answers_by_text = {{QStringLiteral("inzwischen"), QStringLiteral("no")}};

        connection_button(window, "Verbindung löschen")->click();

        QCOMPARE(env.boxes(Kind::Question).last().text,
                 QStringLiteral("„111 222 333“ wurde inzwischen von Anna geändert.\n\n"
                                "Vorher → jetzt:\nTyp: AnyDesk → RDP\n\nTrotzdem löschen?"));
        QVERIFY(db::get_connection(conn));
    }
};

QTEST_MAIN(LostUpdateTest)
#include "lost_update_test.moc"
