#include "app/customers/credential_form.h"

#include "app/common/dialog_helpers.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/vault_failure.h"
#include "core/secret.h"
#include "core/store/data_store.h"
#include "core/vault.h"
#include "platform/platform.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

CredentialForm::CredentialForm(QWidget* parent, db::Id customer_id,
                               const std::optional<db::Credential>& record)
    : QDialog(parent),
      customer_id_(record ? record->customer_id.value_or(customer_id) : customer_id),
      loaded_(record.value_or(db::Credential{})) {
    setWindowTitle(record ? QStringLiteral("Zugangsdaten bearbeiten")
                          : QStringLiteral("Neue Zugangsdaten"));
    setMinimumWidth(400);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    layout->addLayout(form);
    name =
        dialogs::form_row(form, QStringLiteral("Name *"), new QLineEdit(to_qstring(loaded_.name)));
    name->setPlaceholderText(QStringLiteral("z. B. Admin Praxis"));
    username = dialogs::form_row(form, QStringLiteral("Benutzername"),
                                 new QLineEdit(to_qstring(loaded_.username)));
    password = dialogs::form_row(form, QStringLiteral("Passwort"), new QLineEdit);
    password->setEchoMode(QLineEdit::Password);
    connect(password, &QLineEdit::textEdited, this, [this] { shows_stored_ = false; });
    auto* password_actions = new QHBoxLayout;
    show_pw = new QPushButton(QStringLiteral("anzeigen"));
    show_pw->setCheckable(true);
    show_pw->setAccessibleName(QStringLiteral("Passwort anzeigen"));
    connect(show_pw, &QPushButton::toggled, this, &CredentialForm::_toggle_shown);
    password_actions->addWidget(show_pw);
    if (!loaded_.password_enc.empty()) {
        password->setPlaceholderText(QStringLiteral("unverändert"));
        remove_pw = new QPushButton(QStringLiteral("Passwort entfernen"));
        connect(remove_pw, &QPushButton::clicked, this, &CredentialForm::_remove_password);
        password_actions->addWidget(remove_pw);
    }
    password_actions->addStretch();
    form->addRow(QString(), password_actions);
    for_everyone = new QCheckBox(QStringLiteral("Für alle Kunden"));
    for_everyone->setChecked(record ? !record->customer_id.has_value() : customer_id == 0);
    // Without a customer, an entry can only be for every customer.
    for_everyone->setEnabled(customer_id_ != 0);
    form->addRow(QString(), for_everyone);

    QDialogButtonBox* buttons = dialogs::save_cancel_box();
    connect(buttons, &QDialogButtonBox::accepted, this, &CredentialForm::_accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CredentialForm::_accept() {
    if (name->text().trimmed().isEmpty()) {
        name->setFocus();
        return;
    }
    accept();
}

void CredentialForm::_toggle_shown(bool shown) {
    show_pw->setText(shown ? QStringLiteral("verbergen") : QStringLiteral("anzeigen"));
    if (shown && password->text().isEmpty() && !pw_removed_ && !loaded_.password_enc.empty()) {
        try {
            std::string plain = store::current().open_password(loaded_);
            const secret::WipedOnExit wiped(plain);
            password->setText(to_qstring(plain));
            shows_stored_ = true;
        } catch (const platform::OsError& error) {
            const QSignalBlocker unchanged(show_pw);
            show_pw->setChecked(false);
            show_pw->setText(QStringLiteral("anzeigen"));
            prompts::warning(this, QStringLiteral("Tresor"), app::undecryptable_text(error));
            return;
        }
    }
    password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

void CredentialForm::_remove_password() {
    pw_removed_ = true;
    shows_stored_ = false;
    password->clear();
    password->setPlaceholderText(QStringLiteral("wird entfernt"));
    remove_pw->setEnabled(false);
}

db::CredentialData CredentialForm::values(bool others_stored) const {
    db::CredentialData fields;
    if (!for_everyone->isChecked() && customer_id_ != 0) {
        fields.customer_id = customer_id_;
    }
    fields.name = to_utf8(name->text().trimmed());
    fields.username = to_utf8(username->text().trimmed());
    if (loaded_.id != 0) {
        fields.version = loaded_.version;
    }
    if (password->text().isEmpty() || shows_stored_) {
        fields.password_enc = pw_removed_ ? std::string() : loaded_.password_enc;
    } else {
        std::string typed = to_utf8(password->text());
        const secret::WipedOnExit wiped(typed);
        fields.password_enc = vault::encrypt(typed, others_stored);
    }
    return fields;
}
