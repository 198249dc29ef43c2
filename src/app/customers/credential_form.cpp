/*
 * Edits one credential entry and hands its fields back as data, without storing anything itself.
 * The constructor settles which customer the entry can belong to and fills the widgets from a copy
 * of the record. Accepting requires a name; the caller then calls values(), which reads the
 * widgets and has StoredPasswordField seal the password.
 */
#include "app/customers/credential_form.h"

#include "app/common/dialog_helpers.h"
#include "app/common/qt_text.h"
#include "app/customers/stored_password_field.h"
#include "core/store/data_store.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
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
    password_field_ = new StoredPasswordField(this, form, loaded_.password_enc, [this] {
        return store::current().open_password(loaded_);
    });
    password = password_field_->edit;
    show_pw = password_field_->show;
    remove_pw = password_field_->remove;
    for_everyone = new QCheckBox(QStringLiteral("Für alle Kunden"));
    // An existing entry is ticked when it has no customer, a new one only when the caller named
    // none.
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

db::CredentialData CredentialForm::values(bool others_stored) const {
    db::CredentialData fields;
    // A customer_id left unset is what makes the entry one for everyone.
    if (!for_everyone->isChecked() && customer_id_ != 0) {
        fields.customer_id = customer_id_;
    }
    fields.name = to_utf8(name->text().trimmed());
    fields.username = to_utf8(username->text().trimmed());
    // An id of 0 means loaded_ is the empty default of a new entry, which has no version to pass
    // on. An existing entry carries the version it was loaded with.
    if (loaded_.id != 0) {
        fields.version = loaded_.version;
    }
    fields.password_enc = password_field_->sealed(others_stored);
    return fields;
}
