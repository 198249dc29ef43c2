// The vault's key file of the Linux stand-in for the Data Protection API, as the windows meet
// it: a damaged key stores no connection, a lost one is named instead of replaced, and a
// password it can no longer open is not copied. Windows has no key file to damage or lose.
#include "app/customers/connection_dialog.h"
#include "app/customers/customer_detail_pane.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "core/db/customers.h"
#include "core/vault.h"
#include "support/db_data.h"
#include "ui_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

using prompts::Kind;
using testing_support::connection_to;
using testing_support::customer_named;
using ui_test::button;

namespace {
QWidget* pane(const CustomersPage* page) {
    return page->detail->content();
}
} // namespace

class PosixVaultKeyTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    void init() { env.reset(); }

    void password_that_cannot_be_encrypted_stores_no_connection() {
        db::save_customer(customer_named("Anna Aebi"));
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;
        std::filesystem::create_directories(env.vault_key().parent_path());
        testing_support::write_file(env.vault_key(), "kaputt");
        ui_test::on_dialog<ConnectionDialog>("Neue Verbindung", [](ConnectionDialog& dialog) {
            dialog.address->setText("123 456 789");
            dialog.password->setText("Geheim");
            ui_test::button(&dialog, "Speichern")->click();
        });
        button(pane(page), "＋ Verbindung hinzufügen")->click();
        std::filesystem::remove(env.vault_key());

        QCOMPARE(env.boxes(Kind::Critical).size(), 1);
        QCOMPARE(env.boxes(Kind::Critical)[0].title, QStringLiteral("Tresor"));
        QVERIFY(db::list_connections(*page->current_id).empty());
        QVERIFY(button(pane(page), "＋ Verbindung hinzufügen"));
    }

    void a_lost_vault_key_is_reported_instead_of_replaced() {
        const db::Id cid = db::save_customer(customer_named("Anna Aebi"));
        db::ConnectionData data = connection_to("rdp", "srv01");
        data.password_enc = vault::encrypt("Alt", false);
        const db::Id stored = db::save_connection(cid, data);
        std::filesystem::remove(env.vault_key());
        MainWindow window;
        window.show();
        CustomersPage* page = window.customers;

        ui_test::on_dialog<ConnectionDialog>("Neue Verbindung", [](ConnectionDialog& dialog) {
            dialog.address->setText("123 456 789");
            dialog.password->setText("Neu");
            ui_test::button(&dialog, "Speichern")->click();
        });
        button(pane(page), "＋ Verbindung hinzufügen")->click();
        const QList<prompts::Request> boxes = env.boxes(Kind::Critical);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Tresor"));
        QVERIFY2(boxes[0].text.contains("Der Schlüssel des Tresors fehlt: "),
                 qPrintable(boxes[0].text));
        QCOMPARE(db::list_connections(cid).size(), size_t(1));
        QVERIFY(!std::filesystem::exists(env.vault_key()));

        // The only stored password typed anew: nothing is left for the lost key to open.
        ui_test::on_dialog<ConnectionDialog>("Verbindung bearbeiten", [](ConnectionDialog& dialog) {
            dialog.password->setText("Neu");
            ui_test::button(&dialog, "Speichern")->click();
        });
        button(pane(page), "✎")->click();
        QCOMPARE(env.boxes(Kind::Critical).size(), 1);
        QCOMPARE(vault::decrypt(db::get_connection(stored)->password_enc), std::string("Neu"));
    }

    // The lost key is named, so that the user can bring it back.
    void password_of_a_lost_key_is_not_copied() {
        db::ConnectionData data = connection_to("anydesk", "123 456 789");
        data.password_enc = vault::encrypt("Geheim 1", false);
        db::save_connection(db::save_customer(customer_named("Anna Aebi")), data);
        std::filesystem::remove(env.vault_key());
        QGuiApplication::clipboard()->setText("vorher");
        MainWindow window;
        window.show();
        button(pane(window.customers), "🔑")->click();
        const QList<prompts::Request> boxes = env.boxes(Kind::Warning);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Tresor"));
        const QString expected =
            "Das Passwort kann auf diesem Windows-Konto nicht entschlüsselt werden.\n\n"
            "[WinError 2] Der Schlüssel des Tresors fehlt: " +
            QString::fromStdString(env.vault_key().string());
        QVERIFY2(boxes[0].text.startsWith(expected), qPrintable(boxes[0].text));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
    }
};

QTEST_MAIN(PosixVaultKeyTest)
#include "posix_vault_key_test.moc"
