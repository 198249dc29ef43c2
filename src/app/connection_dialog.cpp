#include "app/connection_dialog.h"

#include "app/accessible_names.h"
#include "app/dialog_helpers.h"
#include "app/qt_text.h"
#include "core/constants.h"
#include "core/secret.h"
#include "core/vault.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int MIN_WIDTH = 440;
constexpr std::string_view DEFAULT_TYPE = "anydesk";
} // namespace

ConnectionDialog::ConnectionDialog(QWidget* parent, const std::optional<db::Connection>& record)
    : QDialog(parent), _old_pw_enc(record ? record->password_enc : std::string()) {
    setWindowTitle(record ? QStringLiteral("Verbindung bearbeiten")
                          : QStringLiteral("Neue Verbindung"));
    setMinimumWidth(MIN_WIDTH);
    const db::Connection connection = record.value_or(db::Connection{});

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    layout->addLayout(form);

    type = dialogs::_form_row(form, QStringLiteral("Typ"), new QComboBox);
    app::name_combo(type, QStringLiteral("Typ"));
    for (const constants::ConnectionType& kind : constants::CONNECTION_TYPES) {
        type->addItem(to_qstring(kind.label), to_qstring(kind.key));
    }
    const QString wanted = to_qstring(record ? std::string_view(connection.type) : DEFAULT_TYPE);
    type->setCurrentIndex(std::max(0, type->findData(wanted)));
    address = dialogs::_form_row(form, QStringLiteral("ID / Adresse *"),
                                 new QLineEdit(to_qstring(connection.address)));
    label = dialogs::_form_row(form, QStringLiteral("Bezeichnung"),
                               new QLineEdit(to_qstring(connection.label)));
    label->setPlaceholderText(QStringLiteral("z. B. Empfang-PC, Server, Laptop Chef"));

    auto* credentials = new QGroupBox(QStringLiteral("Zugangsdaten"));
    auto* credentials_form = new QFormLayout(credentials);
    username = dialogs::_form_row(credentials_form, QStringLiteral("Benutzer"),
                                  new QLineEdit(to_qstring(connection.username)));
    password = dialogs::_form_row(credentials_form, QStringLiteral("Passwort"), new QLineEdit);
    password->setEchoMode(QLineEdit::Password);
    if (!_old_pw_enc.empty()) {
        password->setPlaceholderText(QStringLiteral("unverändert"));
    }
    auto* hint = new QLabel(QStringLiteral("Wird mit Windows-DPAPI verschlüsselt und nur für "
                                           "deinen Windows-Benutzer lesbar gespeichert."));
    hint->setObjectName("subtle");
    hint->setWordWrap(true);
    credentials_form->addRow(hint);
    layout->addWidget(credentials);

    QDialogButtonBox* buttons = dialogs::save_cancel_box();
    connect(buttons, &QDialogButtonBox::accepted, this, &ConnectionDialog::_accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(type, &QComboBox::currentIndexChanged, this, &ConnectionDialog::_type_changed);
    _type_changed();
}

void ConnectionDialog::_type_changed() {
    address->setPlaceholderText(
        to_qstring(constants::type_placeholder(to_utf8(type->currentData().toString()))));
}

void ConnectionDialog::_accept() {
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
    if (password->text().isEmpty()) {
        fields.password_enc = _old_pw_enc;
    } else {
        std::string typed = to_utf8(password->text());
        const secret::WipedOnExit wiped(typed);
        fields.password_enc = vault::encrypt(typed, others_stored);
    }
    return fields;
}
