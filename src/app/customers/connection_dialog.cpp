/*
 * Builds the form for one remote connection and turns its fields back into the data to be saved.
 * The constructor fills the widgets from a copy of the record, and the handlers then keep the
 * address placeholder and the user name and password fields in step with the two combo boxes.
 * Accepting checks the address and closes the dialog; nothing is stored here, so the caller
 * fetches the result with values(). The password passes through StoredPasswordField, which gets
 * the loaded encrypted value and a callback to open it.
 */
#include "app/customers/connection_dialog.h"

#include "app/common/accessible_names.h"
#include "app/common/change_rights.h"
#include "app/common/dialog_helpers.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/customers/credentials_dialog.h"
#include "app/customers/stored_password_field.h"
#include "core/connectors/connection_kinds.h"
#include "core/constants.h"
#include "core/store/data_store.h"
#include "platform/platform.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
constexpr int MIN_WIDTH = 440;
} // namespace

// An existing record brings its own customer, and the customer_id argument counts only for a new
// connection. If that is 0 as well, no credential entries are listed.
ConnectionDialog::ConnectionDialog(QWidget* parent, const std::optional<db::Connection>& record,
                                   db::Id customer_id)
    : QDialog(parent), loaded_(record.value_or(db::Connection{})),
      customer_id_(record ? record->customer_id : customer_id) {
    setWindowTitle(record ? QStringLiteral("Verbindung bearbeiten")
                          : QStringLiteral("Neue Verbindung"));
    setMinimumWidth(MIN_WIDTH);
    const db::Connection& connection = loaded_;

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    layout->addLayout(form);

    type = dialogs::form_row(form, QStringLiteral("Typ"), new QComboBox);
    app::name_combo(type, QStringLiteral("Typ"));
    for (const connectors::ConnectionKind& kind : connectors::CONNECTION_KINDS) {
        // The label is only shown; the key travels as item data, and every later look-up and
        // values() go by that data.
        type->addItem(to_qstring(kind.label), to_qstring(kind.key));
    }
    const QString wanted =
        to_qstring(record ? std::string_view(connection.type) : connectors::DEFAULT_KIND);
    // A type from an import or the takeover that the catalogue lacks shows as itself and is
    // kept unless another is picked.
    if (type->findData(wanted) < 0) {
        type->addItem(to_qstring(constants::type_label(to_utf8(wanted))), wanted);
    }
    // This second search cannot miss: a type the catalogue lacks gave -1 above, was appended, and
    // is now found as the last item.
    type->setCurrentIndex(type->findData(wanted));
    address = dialogs::form_row(form, QStringLiteral("ID / Adresse *"),
                                new QLineEdit(to_qstring(connection.address)));
    label = dialogs::form_row(form, QStringLiteral("Bezeichnung"),
                              new QLineEdit(to_qstring(connection.label)));
    label->setPlaceholderText(QStringLiteral("z. B. Empfang-PC, Server, Laptop Chef"));

    auto* credentials = new QGroupBox(QStringLiteral("Zugangsdaten"));
    auto* credentials_form = new QFormLayout(credentials);
    auto* choice = new QHBoxLayout;
    credential = new QComboBox;
    app::name_combo(credential, QStringLiteral("Zugangsdaten"));
    choice->addWidget(credential, 1);
    manage_credentials = new QPushButton(QStringLiteral("Zugangsdaten verwalten …"));
    manage_credentials->setVisible(app::may_change());
    connect(manage_credentials, &QPushButton::clicked, this,
            &ConnectionDialog::_manage_credentials);
    choice->addWidget(manage_credentials);
    credentials_form->addRow(QStringLiteral("Verwenden"), choice);
    username = dialogs::form_row(credentials_form, QStringLiteral("Benutzer"),
                                 new QLineEdit(to_qstring(connection.username)));
    // The callback reads loaded_ through the dialog, so the password is opened from the record as
    // loaded, not from what is typed in the fields.
    password_field_ = new StoredPasswordField(this, credentials_form, loaded_.password_enc, [this] {
        return store::current().open_password(loaded_);
    });
    password = password_field_->edit;
    show_pw = password_field_->show;
    remove_pw = password_field_->remove;
    auto* hint = new QLabel(to_qstring(platform::protection_description()));
    hint->setObjectName("subtle");
    hint->setWordWrap(true);
    credentials_form->addRow(hint);
    layout->addWidget(credentials);

    QDialogButtonBox* buttons = dialogs::save_cancel_box();
    connect(buttons, &QDialogButtonBox::accepted, this, &ConnectionDialog::_accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected only now because adding the first item to the combo box already changes its index,
    // and the handler would then have used address before it was created. The direct call sets the
    // placeholder for the initial type.
    connect(type, &QComboBox::currentIndexChanged, this, &ConnectionDialog::_type_changed);
    _type_changed();
    connect(credential, &QComboBox::currentIndexChanged, this,
            &ConnectionDialog::_credential_chosen);
    // Comes last because it ends in _credential_chosen, which needs username and password_field_.
    _load_credentials(loaded_.credential_id);
}

void ConnectionDialog::_load_credentials(std::optional<db::Id> chosen) {
    std::vector<db::Credential> entries;
    // After a failed read, which is reported, entries stays empty and the list offers the own
    // details alone.
    if (customer_id_ != 0) {
        app::run_reported(this, QStringLiteral("Zugangsdaten"),
                          QStringLiteral("Die Zugangsdaten konnten nicht gelesen werden"),
                          [&] { entries = store::current().list_credentials(customer_id_); });
    }
    // Clearing and refilling would emit index changes and run _credential_chosen on a half-filled
    // list. With signals blocked, it runs once, by the call at the end.
    const QSignalBlocker quiet(credential);
    credential->clear();
    // This item carries no data, and that is what marks it: an invalid currentData() means the
    // connection's own details here, in _manage_credentials and in values().
    credential->addItem(QStringLiteral("Eigene Angaben"));
    for (const db::Credential& entry : entries) {
        credential->addItem(QStringLiteral("🔑 ") + to_qstring(entry.name),
                            QVariant::fromValue<qlonglong>(entry.id));
    }
    // With entries 3 and 7 and 7 chosen, the search gives index 2, as index 0 is the own details.
    // If 7 has been deleted it gives -1, and the choice falls back to index 0.
    const int found = chosen ? credential->findData(QVariant::fromValue<qlonglong>(*chosen)) : -1;
    credential->setCurrentIndex(found < 0 ? 0 : found);
    _credential_chosen();
}

void ConnectionDialog::_credential_chosen() {
    // Disabling leaves the text in place, so the own user name is back in use when the entry is
    // deselected.
    const bool own = !credential->currentData().isValid();
    username->setEnabled(own);
    password_field_->set_enabled(own);
}

void ConnectionDialog::_manage_credentials() {
    // The id is remembered rather than the row, since entries may be added or deleted meanwhile
    // and the rows move.
    const std::optional<db::Id> chosen =
        credential->currentData().isValid()
            ? std::optional<db::Id>(credential->currentData().toLongLong())
            : std::nullopt;
    CredentialsDialog manage(this, customer_id_, {});
    manage.exec();
    _load_credentials(chosen);
}

void ConnectionDialog::_type_changed() {
    address->setPlaceholderText(
        to_qstring(constants::type_placeholder(to_utf8(type->currentData().toString()))));
}

void ConnectionDialog::_accept() {
    // An address of spaces counts as empty; the dialog then stays open with the cursor in that
    // field.
    if (address->text().trimmed().isEmpty()) {
        address->setFocus();
        return;
    }
    accept();
}

db::ConnectionData ConnectionDialog::values(bool others_stored) const {
    db::ConnectionData fields;
    fields.type = to_utf8(type->currentData().toString());
    fields.address = to_utf8(address->text().trimmed());
    fields.label = to_utf8(label->text().trimmed());
    fields.username = to_utf8(username->text().trimmed());
    // Without an entry the id stays unset. User name and password are filled in either way, so a
    // connection using an entry keeps its own details beside it.
    if (credential->currentData().isValid()) {
        fields.credential_id = credential->currentData().toLongLong();
    }
    fields.password_enc = password_field_->sealed(others_stored);
    return fields;
}
