// Credential entries in the windows: the connection dialog's choice between its own fields and
// an entry, and the dialog that adds, edits and deletes entries, asking before an entry in use
// is deleted.
#include "app/customers/connection_dialog.h"
#include "app/customers/credential_form.h"
#include "app/customers/credentials_dialog.h"
#include "core/db/credentials.h"
#include "core/db/customers.h"
#include "core/store/data_store.h"
#include "core/vault.h"
#include "support/db_data.h"
#include "support/team_double.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using prompts::Kind;
using testing_support::connection_to;
using testing_support::customer_named;

namespace {
// Saves an entry without a password and returns its id. std::nullopt as customer makes it a global
// entry, offered to every customer.
db::Id add_entry(std::optional<db::Id> customer, const char* name, const char* user = "") {
    db::CredentialData data;
    data.customer_id = customer;
    data.name = name;
    data.username = user;
    return db::save_credential(data);
}

// Returns the texts in display order, so a comparison with a QStringList checks the sorting as
// well as the content.
QStringList items(const QComboBox* combo) {
    QStringList texts;
    for (int index = 0; index < combo->count(); ++index) {
        texts << combo->itemText(index);
    }
    return texts;
}

QStringList items(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        texts << list->item(row)->text();
    }
    return texts;
}
} // namespace

// The tests drive the dialogs through their widgets and then read the result back from the
// database. Prompts raised on the way are answered from env.answer and recorded in env.
class CredentialsDialogTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    // Qt Test calls init() before each test function and each data row. The tests count on
    // starting without entries: they select row 0 and expect exact lists.
    void init() { env.reset(); }

    // The choice offers the customer's entries and the global ones by name; an entry chosen
    // disables the own fields and is what the save takes, the own fields kept in the row.
    void the_connection_dialog_chooses_own_fields_or_an_entry() {
        const db::Id cid = db::save_customer(customer_named("Praxis"));
        const db::Id other = db::save_customer(customer_named("Andere"));
        const db::Id praxis = add_entry(cid, "Admin Praxis");
        add_entry(std::nullopt, "admin");
        add_entry(other, "Fremd");
        // The row carries both an own user name and an entry, so the checks below can tell which
        // of the two the dialog reports.
        db::ConnectionData data = connection_to("rdp", "server");
        data.username = "eigener";
        data.credential_id = praxis;
        const db::Id conn = db::save_connection(cid, data);

        // No customer is passed here, unlike for the new connection below; the entries offered
        // must follow from the stored connection.
        ConnectionDialog dialog(nullptr, db::get_connection(conn));
        // "admin" comes before "Admin Praxis" although it was saved later and a bytewise sort
        // would put the capital A (65) before a (97). "Fremd" belongs to the other customer and
        // must be absent.
        QCOMPARE(items(dialog.credential),
                 (QStringList{"Eigene Angaben", "🔑 admin", "🔑 Admin Praxis"}));
        QCOMPARE(dialog.credential->currentText(), QStringLiteral("🔑 Admin Praxis"));
        QVERIFY(!dialog.username->isEnabled() && !dialog.password->isEnabled());
        QCOMPARE(dialog.values(false).credential_id, praxis);
        QCOMPARE(dialog.values(false).username, std::string("eigener"));

        // Index 0 is the own fields. Going back to it must enable them again and report no entry,
        // not the one chosen before.
        dialog.credential->setCurrentIndex(0);
        QVERIFY(dialog.username->isEnabled() && dialog.password->isEnabled());
        QCOMPARE(dialog.values(false).credential_id, std::nullopt);

        ConnectionDialog fresh(nullptr, std::nullopt, other);
        QCOMPARE(items(fresh.credential), (QStringList{"Eigene Angaben", "🔑 admin", "🔑 Fremd"}));
        QCOMPARE(fresh.credential->currentIndex(), 0);
        // isVisibleTo() tells whether the button would show if the dialog did. The dialog is never
        // shown here, so isVisible() would be false in any case.
        QVERIFY(fresh.manage_credentials->isVisibleTo(&fresh));
    }

    // An entry added through the manager is offered at once, and chosen it stays chosen.
    void entries_added_in_the_manager_are_offered_at_once() {
        const db::Id cid = db::save_customer(customer_named("Praxis"));
        ConnectionDialog dialog(nullptr, std::nullopt, cid);
        // Each handler is set before the click that opens its dialog: this one before
        // manage_credentials, the inner one before add_button. The checks after a click rely on
        // its handler having run.
        ui_test::on_dialog<CredentialsDialog>("Zugangsdaten", [](CredentialsDialog& manager) {
            ui_test::on_dialog<CredentialForm>("Neue Zugangsdaten", [](CredentialForm& form) {
                // The blanks around the name are deliberate: the lists below expect "Admin Praxis"
                // without them.
                form.name->setText("  Admin Praxis ");
                form.username->setText("admin");
                form.password->setText("Geheim ä");
                // A new entry belongs to the customer by default, which the stored customer_id
                // confirms below. A check that fails in here returns from the lambda alone, not
                // from the test.
                QVERIFY(!form.for_everyone->isChecked());
                ui_test::button(&form, "Speichern")->click();
            });
            manager.add_button->click();
            QCOMPARE(items(manager.list), QStringList{"🔑 Admin Praxis"});
        });
        dialog.manage_credentials->click();
        QCOMPARE(items(dialog.credential), (QStringList{"Eigene Angaben", "🔑 Admin Praxis"}));
        const std::vector<db::Credential> stored = db::list_credentials(cid);
        QCOMPARE(stored.size(), size_t(1));
        QCOMPARE(stored[0].customer_id, cid);
        QCOMPARE(stored[0].username, std::string("admin"));
        // The umlaut checks that text beyond ASCII survives encryption and storage.
        QCOMPARE(store::current().open_password(stored[0]), std::string("Geheim ä"));
        QVERIFY(env.requests.isEmpty());
    }

    // Editing keeps the stored password unless removed, and moves an entry to every customer.
    void an_edit_keeps_or_removes_the_password_and_sets_the_scope() {
        const db::Id cid = db::save_customer(customer_named("Praxis"));
        db::CredentialData data;
        data.customer_id = cid;
        data.name = "Admin";
        data.password_enc = vault::encrypt("alt", false);
        const db::Id id = db::save_credential(data);
        CredentialsDialog manager(nullptr, cid, QStringLiteral("Praxis"));
        // The order matters: the first pass keeps the password, so the second still finds "alt" to
        // show and remove. The other way round, the later pass would have no stored password left.
        for (const bool remove : {false, true}) {
            manager.list->setCurrentRow(0);
            ui_test::on_dialog<CredentialForm>(
                "Zugangsdaten bearbeiten", [&](CredentialForm& form) {
                    QCOMPARE(form.password->placeholderText(), QStringLiteral("unverändert"));
                    form.show_pw->click();
                    QCOMPARE(form.password->text(), QStringLiteral("alt"));
                    if (remove) {
                        form.remove_pw->click();
                    }
                    // setChecked() rather than click(), because in the second pass the entry is
                    // already global and a click would switch it back to the customer.
                    form.for_everyone->setChecked(true);
                    ui_test::button(&form, "Speichern")->click();
                });
            manager.edit_button->click();
            const db::Credential saved = db::get_credential(id).value();
            QCOMPARE(saved.customer_id, std::nullopt);
            QCOMPARE(saved.password_enc.empty(), remove);
        }
        // Now global, the entry stays in this customer's list and gains the suffix that tells it
        // from the customer's own.
        QCOMPARE(items(manager.list), QStringList{"🔑 Admin (für alle Kunden)"});
    }

    // Qt Test feeds these rows to the function of the same name without "_data"; the column names
    // must match its QFETCH calls.
    void the_delete_question_names_the_connections_data() {
        QTest::addColumn<int>("uses");
        QTest::addColumn<QString>("question");
        QTest::newRow("none") << 0 << "Zugangsdaten „Admin Praxis“ löschen?";
        QTest::newRow("one") << 1
                             << "„Admin Praxis“ wird von 1 Verbindung benutzt: Muster AG · PC-1. "
                                "Trotzdem löschen? Die Verbindungen behalten dann ihre eigenen "
                                "Angaben.";
        QTest::newRow("three")
            << 3
            << "„Admin Praxis“ wird von 3 Verbindungen benutzt: Muster AG · PC-1, Muster AG · "
               "PC-2, Muster AG · PC-3. Trotzdem löschen? Die Verbindungen behalten dann ihre "
               "eigenen Angaben.";
        // Five connections are named and "…" stands for the rest, while the number still gives all
        // 7.
        QTest::newRow("more than named")
            << 7
            << "„Admin Praxis“ wird von 7 Verbindungen benutzt: Muster AG · PC-1, Muster AG · "
               "PC-2, Muster AG · PC-3, Muster AG · PC-4, Muster AG · PC-5, … Trotzdem löschen? "
               "Die Verbindungen behalten dann ihre eigenen Angaben.";
    }
    void the_delete_question_names_the_connections() {
        QFETCH(int, uses);
        QFETCH(QString, question);
        db::Credential credential;
        credential.name = "Admin Praxis";
        std::vector<db::CredentialUse> listed;
        // Counts from 1 so that the names run from PC-1; with 0 uses the list stays empty and the
        // plain question is expected.
        for (int use = 1; use <= uses; ++use) {
            listed.push_back({use, "Muster AG", "PC-" + std::to_string(use)});
        }
        QCOMPARE(credential_delete_question(credential, listed), question);
    }

    // The delete of an entry in use asks first with "Nein" as the default; deleted, its
    // connections keep their own fields.
    void deleting_an_entry_in_use_asks_and_leaves_the_own_fields() {
        const db::Id cid = db::save_customer(customer_named("Muster AG"));
        const db::Id id = add_entry(cid, "Admin Praxis");
        // The third argument is the name the question shows; the address does not appear in it.
        db::ConnectionData data = connection_to("rdp", "10.0.0.1", "Empfang-PC");
        data.username = "eigener";
        data.credential_id = id;
        const db::Id conn = db::save_connection(cid, data);
        CredentialsDialog manager(nullptr, cid, QStringLiteral("Muster AG"));

        // Set before the click, since the question is answered while the click is being handled.
        env.answer = QStringLiteral("no");
        manager.list->setCurrentRow(0);
        manager.delete_button->click();
        QVERIFY(db::get_credential(id));
        const QList<prompts::Request> asked = env.boxes(Kind::Question);
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].destructive);
        QCOMPARE(asked[0].text, QStringLiteral("„Admin Praxis“ wird von 1 Verbindung benutzt: "
                                               "Muster AG · Empfang-PC. Trotzdem löschen? Die "
                                               "Verbindungen behalten dann ihre eigenen Angaben."));

        env.answer = QStringLiteral("yes");
        manager.list->setCurrentRow(0);
        manager.delete_button->click();
        QCOMPARE(db::get_credential(id), std::nullopt);
        // The connection's reference must be cleared along with the entry, or it would point to an
        // id that no longer exists.
        QCOMPARE(db::get_connection(conn)->credential_id, std::nullopt);
        QCOMPARE(db::get_connection(conn)->username, std::string("eigener"));
        QVERIFY(items(manager.list).isEmpty());
    }

    // A login that may not change data sees the entries, but no button that changes them.
    void a_reader_sees_no_change_buttons() {
        const db::Id cid = db::save_customer(customer_named("Praxis"));
        add_entry(cid, "Admin Praxis");
        testing_support::TeamDoubleInUse team;
        // Set before either dialog is built, so both are constructed for a login without the right
        // to change; the customer and entry were saved beforehand.
        team->may_change = false;
        CredentialsDialog manager(nullptr, cid, QStringLiteral("Praxis"));
        QCOMPARE(items(manager.list), QStringList{"🔑 Admin Praxis"});
        for (QPushButton* change :
             {manager.add_button, manager.edit_button, manager.delete_button}) {
            // isVisible() would prove nothing here, being false for every button of a dialog that
            // was never shown.
            QVERIFY(!change->isVisibleTo(&manager));
        }
        ConnectionDialog dialog(nullptr, std::nullopt, cid);
        QVERIFY(!dialog.manage_credentials->isVisibleTo(&dialog));
    }
};

// The class is declared in this source file, so its moc output has to be included after it for
// Q_OBJECT to link.
QTEST_MAIN(CredentialsDialogTest)
#include "credentials_dialog_test.moc"
