// The customer and the connection dialog: layout, validation, values and the password rules.
#include "app/common/dialog_helpers.h"
#include "app/customers/connection_dialog.h"
#include "app/customers/customer_dialog.h"
#include "core/vault.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using ui_test::field;

namespace {
QPushButton* save_button(const QDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
}

// Presses "Speichern" on a shown dialog; true when that accepted it.
bool press_save(QDialog& dialog) {
    QPushButton* save = save_button(dialog);
    if (!save || save->text() != QStringLiteral("Speichern")) {
        return false;
    }
    save->click();
    return dialog.result() == QDialog::Accepted && !dialog.isVisible();
}

QStringList completions(QLineEdit* line, const QString& prefix) {
    QCompleter* completer = line->completer();
    if (!completer) {
        return {};
    }
    completer->setCompletionPrefix(prefix);
    QStringList offered;
    for (int row = 0; completer->setCurrentRow(row); ++row) {
        offered << completer->currentCompletion();
    }
    return offered;
}
} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    void init() { env.reset(); }

    void new_customer_dialog_is_empty() {
        CustomerDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Neuer Kunde"));
        for (const char* label : {"Name *", "Firma", "Telefon", "E-Mail", "Tags"}) {
            QVERIFY2(field<QLineEdit>(&dialog, label)->text().isEmpty(), label);
        }
        QCOMPARE(field<QLineEdit>(&dialog, "Tags")->placeholderText(),
                 QStringLiteral("z. B. Wartungsvertrag, Privat"));
        QVERIFY(!dialog.findChild<QCheckBox*>()->isChecked());
        QCOMPARE(dialog.findChild<QCheckBox*>()->text(),
                 QStringLiteral("Als Favorit oben anzeigen"));
        QCOMPARE(field<QPlainTextEdit>(&dialog, "Notizen")->placeholderText(),
                 QStringLiteral("Notizen, Besonderheiten, Ansprechpartner …"));
        QVERIFY(!field<QLineEdit>(&dialog, "Tags")->completer());
    }

    void customer_dialog_round_trips_a_customer() {
        db::Customer customer;
        customer.name = "Müller & Söhne";
        customer.company = "Bäckerei Müller";
        customer.phone = "+41 44 123 45 67";
        customer.email = "info@mueller.ch";
        customer.tags = "Privat";
        customer.notes = "Zweite Zeile\nfolgt";
        customer.favorite = 1;
        CustomerDialog dialog(nullptr, customer, {"Privat"});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Kunde bearbeiten"));
        QVERIFY(dialog.findChild<QCheckBox*>()->isChecked());
        field<QLineEdit>(&dialog, "Firma")->setText("  Bäckerei Müller AG  ");
        field<QPlainTextEdit>(&dialog, "Notizen")->setPlainText("\n  Zweite Zeile\nfolgt  \n");
        dialog.show();
        QVERIFY(press_save(dialog));

        const db::CustomerData values = dialog.values();
        QCOMPARE(*values.name, std::string("Müller & Söhne"));
        QCOMPARE(values.company, std::string("Bäckerei Müller AG"));
        QCOMPARE(values.phone, std::string("+41 44 123 45 67"));
        QCOMPARE(values.email, std::string("info@mueller.ch"));
        QCOMPARE(values.notes, std::string("Zweite Zeile\nfolgt"));
        QCOMPARE(values.favorite, 1);
    }

    void customer_dialog_takes_an_own_rate_or_none() {
        db::Customer customer;
        customer.name = "Hans";
        customer.hourly_rate = 95'50;
        CustomerDialog edit(nullptr, customer);
        QCOMPARE(edit.rate->text(), QStringLiteral("95.50"));
        QCOMPARE(edit.hourly_rate(), std::optional<billing::Cents>(95'50));
        edit.rate->clear();
        QCOMPARE(edit.hourly_rate(), std::nullopt);

        CustomerDialog fresh(nullptr);
        fresh.name->setText(QStringLiteral("Erna"));
        fresh.rate->setText(QStringLiteral("zwölf"));
        fresh.show();
        QVERIFY(!press_save(fresh));
        QCOMPARE(env.boxes(prompts::Kind::Warning).size(), 1);
        fresh.rate->setText(QStringLiteral(" 120 "));
        QVERIFY(press_save(fresh));
        QCOMPARE(fresh.hourly_rate(), std::optional<billing::Cents>(120'00));
    }

    void customer_dialog_refuses_an_empty_name_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
    }
    void customer_dialog_refuses_an_empty_name() {
        QFETCH(QString, typed);
        CustomerDialog dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* name = field<QLineEdit>(&dialog, "Name *");
        name->setText(typed);
        field<QLineEdit>(&dialog, "Firma")->setFocus();
        QVERIFY(!press_save(dialog));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QTRY_VERIFY(name->hasFocus());
        QCOMPARE(name->placeholderText(), QStringLiteral("Bitte einen Namen eingeben"));
        QCOMPARE(name->text(), typed);
    }

    void tags_are_normalised_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blanks, empty pieces, trailing comma")
            << QStringLiteral("  Wartungsvertrag ,, Privat ,")
            << QStringLiteral("Wartungsvertrag, Privat");
        QTest::newRow("order, case and repeats stay")
            << QStringLiteral("privat,Privat,privat") << QStringLiteral("privat, Privat, privat");
        QTest::newRow("only commas") << QStringLiteral(" , ,") << QString();
    }
    void tags_are_normalised() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        CustomerDialog dialog(nullptr);
        field<QLineEdit>(&dialog, "Name *")->setText("Kunde");
        field<QLineEdit>(&dialog, "Tags")->setText(typed);
        QCOMPARE(QString::fromStdString(dialog.values().tags), stored);
    }

    void tag_completer_offers_known_tags_ignoring_case() {
        CustomerDialog dialog(nullptr, std::nullopt, {"Privat", "Wartungsvertrag", "Warenlager"});
        auto* tags = field<QLineEdit>(&dialog, "Tags");
        QCOMPARE(completions(tags, "war"), (QStringList{"Wartungsvertrag", "Warenlager"}));
        QCOMPARE(completions(tags, "wart"), QStringList{"Wartungsvertrag"});
        QCOMPARE(completions(tags, "Privat, war"), QStringList());
    }

    void tab_leaves_the_notes_and_reaches_save() {
        CustomerDialog dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.notes->setFocus();
        for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ControlModifier}) {
            dialog.notes->setFocus();
            QTest::keyClick(dialog.notes, Qt::Key_Tab, modifiers);
            QVERIFY(!dialog.notes->toPlainText().contains('\t'));
            QVERIFY2(QApplication::focusWidget() != dialog.notes, "focus stayed in the notes");
        }
        // From the notes, Tab goes on through the four address fields to the buttons:
        // "Speichern" is reached by keyboard.
        dialog.notes->setFocus();
        const QWidget* next = dialog.notes;
        const QWidget* save = save_button(dialog);
        for (int step = 0; step < 7 && next != save; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            next = QApplication::focusWidget();
        }
        QCOMPARE(next, save);
    }

    void new_connection_dialog_lists_the_catalogue() {
        ConnectionDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Neue Verbindung"));
        auto* type = field<QComboBox>(&dialog, "Typ");
        QStringList labels;
        for (int i = 0; i < type->count(); ++i) {
            labels << type->itemText(i);
        }
        QCOMPARE(labels, (QStringList{"AnyDesk", "TeamViewer", "RustDesk", "HopToDesk", "RDP",
                                      "SSH", "VNC", "Web-UI"}));
        QCOMPARE(type->currentText(), QStringLiteral("AnyDesk"));
        auto* address = field<QLineEdit>(&dialog, "ID / Adresse *");
        QCOMPARE(address->placeholderText(), QStringLiteral("z. B. 123 456 789"));
        QCOMPARE(field<QLineEdit>(&dialog, "Bezeichnung")->placeholderText(),
                 QStringLiteral("z. B. Empfang-PC, Server, Laptop Chef"));
        QCOMPARE(field<QLineEdit>(&dialog, "Passwort")->echoMode(), QLineEdit::Password);
        QVERIFY(field<QLineEdit>(&dialog, "Passwort")->placeholderText().isEmpty());

        address->setText("srv01");
        type->setCurrentIndex(type->findText("SSH"));
        QCOMPARE(address->placeholderText(), QStringLiteral("host[:port]"));
        QCOMPARE(address->text(), QStringLiteral("srv01"));
        QCOMPARE(dialog.values(false).type, std::string("ssh"));
    }

    void connection_dialog_refuses_an_empty_address_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("  ");
    }
    void connection_dialog_refuses_an_empty_address() {
        QFETCH(QString, typed);
        ConnectionDialog dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* address = field<QLineEdit>(&dialog, "ID / Adresse *");
        address->setText(typed);
        field<QLineEdit>(&dialog, "Bezeichnung")->setFocus();
        QVERIFY(!press_save(dialog));
        QVERIFY(dialog.isVisible());
        QTRY_VERIFY(address->hasFocus());
        QCOMPARE(address->placeholderText(), QStringLiteral("z. B. 123 456 789"));

        address->setText(" 123 456 789 ");
        QVERIFY(press_save(dialog));
        QCOMPARE(*dialog.values(false).address, std::string("123 456 789"));
    }

    void unknown_stored_type_stays() {
        db::Connection stored;
        stored.type = "telnet";
        stored.address = "10.0.0.5";
        ConnectionDialog dialog(nullptr, stored);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Verbindung bearbeiten"));
        QCOMPARE(field<QComboBox>(&dialog, "Typ")->currentText(), QStringLiteral("telnet"));
        QVERIFY(field<QLineEdit>(&dialog, "ID / Adresse *")->placeholderText().isEmpty());
        QCOMPARE(dialog.values(false).type, std::string("telnet"));
        QCOMPARE(*dialog.values(false).address, std::string("10.0.0.5"));
    }

    // The stored token is kept when nothing is typed; a typed password, blanks included,
    // replaces it and opens to exactly what was typed.
    void password_rules_data() {
        QTest::addColumn<QString>("stored_plain");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("expected_plain");
        QTest::newRow("stored, nothing typed") << "Geheim1"
                                               << ""
                                               << "unverändert"
                                               << "Geheim1";
        QTest::newRow("stored, new typed") << "Geheim1"
                                           << " Neu ä "
                                           << "unverändert"
                                           << " Neu ä ";
        QTest::newRow("none, blanks typed") << ""
                                            << "   "
                                            << ""
                                            << "   ";
        QTest::newRow("none, nothing typed") << ""
                                             << ""
                                             << ""
                                             << "";
    }
    void password_rules() {
        QFETCH(QString, stored_plain);
        QFETCH(QString, typed);
        QFETCH(QString, placeholder);
        QFETCH(QString, expected_plain);
        db::Connection stored;
        stored.type = "anydesk";
        stored.address = "123 456 789";
        stored.password_enc = vault::encrypt(stored_plain.toStdString(), false);
        ConnectionDialog dialog(nullptr, stored);
        auto* password = field<QLineEdit>(&dialog, "Passwort");
        QVERIFY(password->text().isEmpty());
        QCOMPARE(password->placeholderText(), placeholder);
        password->setText(typed);

        const std::string token = dialog.values(false).password_enc;
        if (typed.isEmpty()) {
            QCOMPARE(token, stored.password_enc);
        } else {
            QVERIFY(token != stored.password_enc);
        }
        QCOMPARE(QString::fromStdString(vault::decrypt(token)), expected_plain);
        if (!typed.trimmed().isEmpty()) {
            QVERIFY(!QString::fromStdString(token).contains(typed));
        }
    }

    void save_button_has_the_primary_look_at_first_show() {
        qApp->setStyleSheet("QPushButton#primary { color: rgb(1, 2, 3); }");
        CustomerDialog customer(nullptr);
        ConnectionDialog connection(nullptr);
        for (QDialog* dialog :
             {static_cast<QDialog*>(&customer), static_cast<QDialog*>(&connection)}) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QPushButton* save = save_button(*dialog);
            QCOMPARE(save->objectName(), QStringLiteral("primary"));
            QCOMPARE(save->palette().color(QPalette::ButtonText), QColor(1, 2, 3));
            QCOMPARE(
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text(),
                QStringLiteral("Abbrechen"));
        }
        qApp->setStyleSheet({});
    }

    void repolish_applies_a_name_given_after_the_first_styling() {
        qApp->setStyleSheet("QPushButton#primary { color: rgb(1, 2, 3); }");
        QDialogButtonBox box(QDialogButtonBox::Save);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QPushButton* save = box.button(QDialogButtonBox::Save);
        save->setObjectName("primary");
        QVERIFY(save->palette().color(QPalette::ButtonText) != QColor(1, 2, 3));
        dialogs::repolish(&box);
        QCOMPARE(save->palette().color(QPalette::ButtonText), QColor(1, 2, 3));
        qApp->setStyleSheet({});
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
